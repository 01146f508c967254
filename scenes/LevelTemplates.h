#pragma once
// The 30 level templates the battle scene's LevelsManager builds its level from: each is the
// level's own part of the battle, its wave driver with the level's wave table.
#include <string>
#include <vector>

#include "config/Content.h"
#include "platform/Engine.h"
#include "platform/Scenery.h"

namespace vd {

// "Level1" to "Level30", the names among the engine's resources.
std::string LevelTemplateName(int level);

// The field's look and music of a place, as the front end and the music read them.
void SetUpScenery(rt::Scenery& scenery, const PlaceDef& place);

// One per level of the content, in level order. A copy holds "EnemySpawner" (the EnemySpawner
// with the ten enemy templates and the level's waves, and the scenery of the level's place) at the
// copy's own position and rotation.
std::vector<rt::Template> MakeLevelTemplates(const Content& content);

// Registers them among the engine's resources; once per engine, before the battle scene loads.
void RegisterLevelTemplates(rt::Engine& engine, const Content& content);

}  // namespace vd
