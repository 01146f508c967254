#pragma once
// Builders of the game's scenes and templates from the authored content.
#include "config/Content.h"
#include "platform/Engine.h"

namespace vd {

// Adds every scene of the game to the engine's build list, in build order.
void RegisterScenes(rt::Engine& engine, const Content& content);

// The start scene: the privacy consent, the loading panel and the ads' start-up.
void BuildStartScene(rt::Engine& engine, const Content& content);

// The battle scene of GameStats::currentLevel.
void BuildPlayScene(rt::Engine& engine, const Content& content);

}  // namespace vd
