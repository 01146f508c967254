#include "scenes/LevelTemplates.h"

#include "battle/BattleState.h"
#include "battle/EnemySpawner.h"
#include "scenes/EnemyTemplates.h"

namespace vd {

std::string LevelTemplateName(int level) {
  std::string name = "Level";
  name += std::to_string(level);
  return name;
}

std::vector<rt::Template> MakeLevelTemplates(const Content& content) {
  const EnemyTemplates enemies = MakeEnemyTemplates(content.enemies);
  std::vector<rt::Template> out;
  for (const LevelDef& level : content.levels)
    out.emplace_back(LevelTemplateName(level.level), [enemies, level](rt::SceneObject& root) {
      BattleState::Of(root.engine()).starLines = level.stars;
      auto& o = root.engine().CreateObject("EnemySpawner", &root);
      SetUpSpawner(o.AddComponent<EnemySpawner>(), enemies, level);
    });
  return out;
}

void RegisterLevelTemplates(rt::Engine& engine, const Content& content) {
  for (const rt::Template& t : MakeLevelTemplates(content))
    engine.resources().Register(t);
}

}  // namespace vd
