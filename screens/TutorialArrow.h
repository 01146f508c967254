#pragma once
// Beside the tutorial overlay: turns its arrow to point at each step's target from the side
// the arrow stands on, and keeps it beside that control where the screen's shape or a touch
// screen's larger controls move the control away from the place the step was laid out for.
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
  // Per step, the control the arrow points at (none: it stays where the step puts it) and the
  // point of the control it points at, as fractions of its rectangle (the top's middle for an
  // arrow pointing down).
  std::vector<rt::Ref<rt::RectTransform>> targets;
  std::vector<rt::Vec2> aims;

  void Update() override;

 private:
  void Follow(const Tutorial& tutorial, size_t step);
};

}  // namespace vd
