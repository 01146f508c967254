#pragma once
// The battle scene's level: built from the chosen level's template when the scene starts, and
// the level start told to the analytics service.
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Template.h"

namespace vd {

class LevelsManager : public rt::Behaviour {
 public:
  std::vector<rt::Template> levelTemplates;  // element i is level i + 1
  std::string value;                         // sent as "Level No"

  // When the battle scene's objects are created, so the level's own objects start with them.
  void Awake() override;
};

}  // namespace vd
