#pragma once
// Beside the tutorial overlay: turns its arrow to point at each step's target from the side
// the arrow stands on. It only changes the arrow's picture.
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/UI.h"
#include "screens/Tutorial.h"

namespace vd {

class TutorialArrow : public rt::Behaviour {
 public:
  rt::Ref<Tutorial> tutorial;
  rt::Ref<rt::Image> image;
  std::vector<std::string> sprites;  // the arrow's picture per step, indexed like the texts

  void Update() override;
};

}  // namespace vd
