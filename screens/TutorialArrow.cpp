#include "screens/TutorialArrow.h"

namespace vd {

void TutorialArrow::Update() {
  const Tutorial* t = tutorial.get();
  rt::Image* picture = image.get();
  if (!t || !picture || t->currentIndex < 0) return;
  const auto step = static_cast<size_t>(t->currentIndex);
  if (step < sprites.size()) picture->sprite = sprites[step];
  Follow(*t, step);
}

void TutorialArrow::Follow(const Tutorial& t, size_t step) {
  if (step >= targets.size() || step >= aims.size() || step >= t.positions.size()) return;
  const rt::RectTransform* target = targets[step].get();
  rt::RectTransform* arrow = t.arrow.get();
  const rt::SceneObject* parent = arrow ? arrow->gameObject().parent() : nullptr;
  const rt::RectTransform* frame = parent ? parent->GetComponent<rt::RectTransform>() : nullptr;
  if (!target || !frame) return;
  // The point aimed at, from the middle of what the arrow is placed in: now, and on the
  // reference screen the step's place was chosen for. The arrow moves as that point moved.
  const rt::Vec2 aim = aims[step];
  auto aimed = [aim](const rt::Rect& r, const rt::Rect& f) {
    return rt::Vec2{r.x + r.width * aim.x - (f.x + f.width / 2),
                    r.y + r.height * aim.y - (f.y + f.height / 2)};
  };
  const rt::Vec2 now = aimed(target->CanvasRect(), frame->CanvasRect());
  const rt::Vec2 laidOut = aimed(target->ReferenceRect(), frame->ReferenceRect());
  const rt::Vec2 place = t.positions[step];
  arrow->anchoredPosition = {place.x + now.x - laidOut.x, place.y + now.y - laidOut.y};
}

}  // namespace vd
