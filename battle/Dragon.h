#pragma once
// The dragon: caged from level 11, unlocked once, launched on a curved flight that fires at
// enemies in its zone.
#include <vector>

#include "platform/Object.h"

namespace vd {

class Dragon : public rt::Behaviour {
 public:
  // The enemy objects inside the dragon's zone; one list for the whole process.
  static inline std::vector<rt::Ref<rt::SceneObject>> emnies;
};

}  // namespace vd
