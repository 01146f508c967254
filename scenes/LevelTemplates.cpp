/*
 * Builds a template for each level and registers it by name. The enemy templates are made once and
 * copied into every level's build step, with the level's definition and place. When a level is
 * copied into the battle, that step sets the star lines on the shared battle state and creates the
 * spawner under the copy.
 */
#include "scenes/LevelTemplates.h"

#include <optional>

#include "battle/BattleState.h"
#include "battle/EnemySpawner.h"
#include "platform/Look.h"
#include "platform/Scenery.h"
#include "scenes/EnemyTemplates.h"

namespace vd {

std::string LevelTemplateName(int level) {
  std::string name = "Level";
  name += std::to_string(level);
  return name;
}

void SetUpScenery(rt::Scenery& s, const PlaceDef& place) {
  s.place = place.name;
  s.skyTop = place.skyTop;
  s.skyLow = place.skyLow;
  s.sun = place.sun;
  s.shade = place.shade;
  s.ground = place.ground;
  s.lane = place.lane;
  // Just the exact word "leafy" gives leafy trees; a misspelt one gives pines.
  s.trees = place.trees == "leafy" ? rt::Scenery::Trees::Leafy : rt::Scenery::Trees::Pines;
  s.leaves = place.leaves;
  s.leavesOther = place.leavesOther;
  s.trunk = place.trunk;
  s.rocks = place.rocks;
  // Without a snow colour in the content the Scenery keeps its own default.
  if (place.snow) s.snow = *place.snow;
  s.music = BattleLoopName(place.music);
}

std::vector<rt::Template> MakeLevelTemplates(const Content& content) {
  const EnemyTemplates enemies = MakeEnemyTemplates(content.enemies);
  std::vector<rt::Template> out;
  for (const LevelDef& level : content.levels) {
    const PlaceDef* found = content.places.Find(level.place);
    // Holds a copy, so the build step doesn't point into the content. An unknown place leaves it
    // empty, and the level gets no Scenery.
    std::optional<PlaceDef> place;
    if (found) place = *found;
    out.emplace_back(LevelTemplateName(level.level),
                     [enemies, level, place](rt::SceneObject& root) {
                       BattleState::Of(root.engine()).starLines = level.stars;
                       auto& o = root.engine().CreateObject("EnemySpawner", &root);
                       SetUpSpawner(o.AddComponent<EnemySpawner>(), enemies, level);
                       o.AddComponent<rt::Look>().lane = rt::Look::Lane::Start;
                       // The field's look and music where the level stands.
                       if (place) SetUpScenery(o.AddComponent<rt::Scenery>(), *place);
                     });
  }
  return out;
}

void RegisterLevelTemplates(rt::Engine& engine, const Content& content) {
  for (const rt::Template& t : MakeLevelTemplates(content))
    engine.resources().Register(t);
}

}  // namespace vd
