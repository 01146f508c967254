/*
 * Each frame gives the image the sprite of the tutorial's current step, and leaves it alone when
 * none matches.
 */
#include "screens/TutorialArrow.h"

namespace vd {

void TutorialArrow::Update() {
  const Tutorial* t = tutorial.get();
  rt::Image* picture = image.get();
  if (!t || !picture || t->currentIndex < 0) return;
  const auto step = static_cast<size_t>(t->currentIndex);
  if (step < sprites.size()) picture->sprite = sprites[step];
}

}  // namespace vd
