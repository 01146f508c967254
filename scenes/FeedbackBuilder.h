#pragma once
// The battle's feedback: the board of cues the screen shows, the listener that fills it from
// the battle's events with its sounds, the "next wave" control's bonus, and the first battle's
// word on how a battle is lost.
#include "config/FeedbackContent.h"
#include "platform/Engine.h"

namespace vd {

// After the HUD, its controls and the tutorial are built.
void BuildBattleFeedback(rt::Engine& engine, const FeedbackContent& content);

}  // namespace vd
