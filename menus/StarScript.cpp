/*
 * Paints a rating onto a row of buttons by swapping their images' sprites, and opens the store
 * page on request.
 */
#include "menus/StarScript.h"

#include "platform/Engine.h"
#include "platform/System.h"

namespace vd {

void StarScript::SetStars(int stars) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    rt::Button* button = buttons[i].get();
    rt::Image* image = button ? button->gameObject().GetComponent<rt::Image>() : nullptr;
    if (!image) continue;
    image->sprite = starOff;
    // The index counts from 0, so 3 stars light buttons 0, 1 and 2.
    if (static_cast<int>(i) < stars) image->sprite = starOn;
  }
  currentStars = stars;
}

void StarScript::Rate() {
  if (rt::System* system = engine().system()) system->OpenURL(storePageAddress);
}

std::span<const rt::Operation> StarScript::Operations() const {
  static constexpr rt::Operation kOps[] = {rt::Op<&StarScript::Rate>("Rate")};
  return kOps;
}

}  // namespace vd
