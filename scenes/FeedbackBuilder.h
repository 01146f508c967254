#pragma once
// The battle's feedback: the board of cues the screen shows, the listener that fills it from
// the battle's events with its sounds, the "next wave" control's bonus, and the first battle's
// word on how a battle is lost.
#include <initializer_list>

#include "config/FeedbackContent.h"
#include "platform/Engine.h"
#include "scenes/BattlePanels.h"

namespace vd {

// After the HUD, its controls, the dragon, the animals' banner and the tutorial are built. The
// battle's panels, the workers' and the dragon's and the tutorial's dialog are the windows the
// passing cues give way to.
void BuildBattleFeedback(rt::Engine& engine, const FeedbackContent& content,
                         const BattlePanels& panels);
// More windows that open over the battle, built later (those the pause panel opens).
void AddWindowsOverBattle(rt::Engine& engine, std::initializer_list<rt::SceneObject*> windows);

}  // namespace vd
