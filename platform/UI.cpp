/*
 * Turns anchored layout into rectangles and pointer input into callbacks. An element's rectangle
 * is worked out recursively from its parent's, starting at a canvas that spans the screen in units
 * of that canvas's scale, then multiplied back to pixels. Hit testing walks the same visible
 * graphics that drawing uses, back to front, and takes the last match. From the hit object, each
 * kind of event climbs to the nearest ancestor that handles it. A press remembers its targets, and
 * the moves and release that follow act on those until the release clears them.
 */
#include "platform/UI.h"

#include <algorithm>

#include "platform/Engine.h"

namespace rt {
namespace {

// The tighter side decides, so the whole reference area fits: a 2400x1080 screen gives min(1.25,
// 1) = 1.
float PlainFit(float w, float h) {
  return std::min(w / Canvas::kReferenceWidth, h / Canvas::kReferenceHeight);
}

Canvas* OwnCanvas(const SceneObject& o) {
  return o.GetComponent<Canvas>();
}

// A control grown to at least `least` canvas units each way about its middle, moved back onto
// the canvas where growing pushed it past an edge.
Rect AtLeast(const SceneObject& o, Rect r, const Rect& canvas, float least) {
  const bool control = std::any_of(o.behaviours().begin(), o.behaviours().end(), [](auto& b) {
    return b->Handles(kPointerClick) || b->Handles(kPointerDown);
  });
  if (!control) return r;
  // For example, at 5 with size 40 and least 60 becomes -5 with size 60, then is moved to 0 when
  // lo is 0. If the size exceeds the canvas, lo wins and the overflow falls at the far edge.
  auto grow = [least](float& at, float& size, float lo, float hi) {
    if (size >= least) return;
    at -= (least - size) / 2;
    size = least;
    at = std::max(lo, std::min(at, hi - size));
  };
  grow(r.x, r.width, canvas.x, canvas.x + canvas.width);
  grow(r.y, r.height, canvas.y, canvas.y + canvas.height);
  return r;
}

}  // namespace

// Example: 960x540 fits at 0.5. With leastScale 0.8 and leastSize.x 1600, s drops to 960 / 1600 =
// 0.6, which is returned. The last max keeps a large leastSize from pushing the scale below the
// plain fit.
float Canvas::Scale(float w, float h) const {
  const float fit = PlainFit(w, h);
  if (leastScale <= fit) return fit;
  float s = leastScale;
  if (leastSize.x > 0) s = std::min(s, w / leastSize.x);
  if (leastSize.y > 0) s = std::min(s, h / leastSize.y);
  return std::max(fit, s);
}

float UiScale(const SceneObject& o) {
  const float w = static_cast<float>(o.engine().screenWidth());
  const float h = static_cast<float>(o.engine().screenHeight());
  for (const SceneObject* p = &o; p; p = p->parent())
    if (const Canvas* c = OwnCanvas(*p)) return c->Scale(w, h);
  return PlainFit(w, h);
}

Rect RectTransform::CanvasRect() const {
  const float scale = UiScale(gameObject());
  // The canvas takes the screen's shape, not the reference's: 2400x1080 at scale 1 is 2400 units
  // wide, so edge anchors reach the real edges. minControlSize is in pixels, hence its division by
  // the scale.
  const Rect canvas{0, 0, engine().screenWidth() / scale, engine().screenHeight() / scale};
  return RectIn(canvas, engine().minControlSize / scale);
}

Rect RectTransform::ReferenceRect() const {
  return RectIn({0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight}, 0);
}

Rect RectTransform::RectIn(const Rect& canvas, float leastControl) const {
  if (OwnCanvas(gameObject())) return canvas;  // a canvas covers the whole screen
  const SceneObject* parentObject = gameObject().parent();
  const RectTransform* parentRect =
      parentObject ? parentObject->GetComponent<RectTransform>() : nullptr;
  // The parent is measured with the same leastControl, so children follow a parent that has grown.
  // A parent without a RectTransform counts as the whole canvas, whatever lies above it.
  const Rect p = parentRect ? parentRect->RectIn(canvas, leastControl) : canvas;
  const Vec2 lo{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
  const Vec2 hi{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
  // sizeDelta adds to the span between the anchors. With anchors 0 and 1 in a parent 1000 wide at
  // 0, sizeDelta -40, pivot 0.5 and no offset, the width is 960, the pivot lands at 500 and the
  // left edge at 20.
  const Vec2 size{hi.x - lo.x + sizeDelta.x, hi.y - lo.y + sizeDelta.y};
  const Vec2 pivotAt{lo.x + (hi.x - lo.x) * pivot.x + anchoredPosition.x,
                     lo.y + (hi.y - lo.y) * pivot.y + anchoredPosition.y};
  const Rect r{pivotAt.x - pivot.x * size.x, pivotAt.y - pivot.y * size.y, size.x, size.y};
  if (leastControl <= 0) return r;
  return AtLeast(gameObject(), r, canvas, leastControl);
}

Rect RectTransform::ScreenRect() const {
  const Rect r = CanvasRect();
  const float s = UiScale(gameObject());
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

void Button::OnPointerClick(PointerEvent&) {
  if (!interactable) return;
  auto listeners = onClick;  // a listener may change the list
  for (auto& listener : listeners)
    listener();
}

// Setting the current value notifies nobody. The state changes before the listeners run, so they
// read the new value, and one that sets it again returns at once. interactable limits clicks, not
// calls from code.
void Toggle::SetIsOn(bool on) {
  if (isOn == on) return;
  isOn = on;
  auto listeners = onValueChanged;
  for (auto& listener : listeners)
    listener(on);
}

void Toggle::OnPointerClick(PointerEvent&) {
  if (interactable) SetIsOn(!isOn);
}

// ---- Event system ----

std::vector<Graphic*> EventSystem::VisibleGraphics() const {
  struct Root {
    Canvas* canvas;
    SceneObject* object;
  };
  std::vector<Root> roots;
  for (const auto& owned : engine_.objects()) {
    SceneObject* o = owned.get();
    if (!o->activeInHierarchy() || o->removalMarked()) continue;
    Canvas* c = OwnCanvas(*o);
    if (!c) continue;
    bool nested = false;
    // A nested canvas is no root: it is drawn at its place in the outer tree, and its sortingOrder
    // has no effect here.
    for (SceneObject* p = o->parent(); p && !nested; p = p->parent())
      nested = OwnCanvas(*p);
    if (!nested) roots.push_back({c, o});
  }
  // Stable, so canvases of equal order keep the engine's object order and don't swap between
  // calls.
  std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
    return a.canvas->sortingOrder < b.canvas->sortingOrder;
  });
  std::vector<Graphic*> out;
  std::vector<SceneObject*> stack;
  for (const Root& root : roots) {
    stack.assign(1, root.object);
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      if (!o->activeInHierarchy() || o->removalMarked()) continue;
      // Skipping before the children are pushed hides the whole subtree, nested canvases included.
      if (Canvas* c = OwnCanvas(*o); c && !c->enabled()) continue;
      for (const auto& b : o->behaviours())
        if (auto* g = b->As<Graphic>(); g && g->enabled() && !g->removalMarked()) out.push_back(g);
      // Children in order: push them reversed so the first is drawn first.
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
        stack.push_back(*it);
    }
  }
  return out;
}

// The topmost raycast target wins even if nothing handles it, so a plain image blocks the controls
// behind it.
SceneObject* EventSystem::Hit(Vec2 p) const {
  const auto graphics = VisibleGraphics();
  for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycastTarget) continue;
    auto* rect = g->gameObject().GetComponent<RectTransform>();
    if (rect && rect->ScreenRect().Contains(p)) return &g->gameObject();
  }
  return nullptr;
}

SceneObject* EventSystem::ClickTarget(Vec2 p) const {
  return HandlerFor(Hit(p), kPointerClick);
}

SceneObject* EventSystem::PressableControl(std::string_view name) const {
  SceneObject* o = engine_.Find(name);
  auto* rect = o ? o->GetComponent<RectTransform>() : nullptr;
  // Comparing click targets rather than hits lets a label inside a button count as the button,
  // while a covering element gives another target or none.
  if (!rect || ClickTarget(rect->ScreenRect().center()) != o) return nullptr;
  if (auto* b = o->GetComponent<Button>(); b && !b->interactable) return nullptr;
  if (auto* t = o->GetComponent<Toggle>(); t && !t->interactable) return nullptr;
  return o;
}

bool EventSystem::PressControl(std::string_view name) {
  SceneObject* o = PressableControl(name);
  if (!o) return false;
  const Vec2 at = o->GetComponent<RectTransform>()->ScreenRect().center();
  // Only the click is sent, without down or up, so the press, drag and hover state stays as it
  // was.
  PointerEvent e{at, {}, at};
  Send(o, kPointerClick, [&](Behaviour& b) { b.OnPointerClick(e); });
  return true;
}

// A disabled handler is passed over, and the search goes on to the parents.
SceneObject* EventSystem::HandlerFor(SceneObject* hit, Callback c) const {
  for (SceneObject* o = hit; o; o = o->parent()) {
    for (const auto& b : o->behaviours())
      if (b->Handles(c) && b->isActiveAndEnabled() && !b->removalMarked()) return o;
  }
  return nullptr;
}

template <class F>
void EventSystem::Send(SceneObject* target, Callback c, F&& f) {
  if (!target) return;
  Ref<SceneObject> alive(target);
  // A callback may destroy the target or change its behaviours, so both the reference and the size
  // are read again on each pass.
  for (size_t i = 0; alive && i < target->behaviours().size(); ++i) {
    Behaviour* b = target->behaviours()[i].get();
    if (b->Handles(c) && b->isActiveAndEnabled() && !b->removalMarked()) f(*b);
  }
}

void EventSystem::PointerDown(Vec2 p) {
  SceneObject* hit = Hit(p);
  pressPosition_ = last_ = p;
  dragging_ = false;
  PointerEvent e{p, {}, p};
  press_ = HandlerFor(hit, kPointerDown);
  click_ = HandlerFor(hit, kPointerClick);
  drag_ = HandlerFor(hit, kDrag);
  hover_ = hit;
  // A hit with no handler at all still takes the press; one whose sole handler is for drags
  // doesn't.
  pressTaken_ = hit && (press_ || click_ || !drag_);
  Send(press_.get(), kPointerDown, [&](Behaviour& b) { b.OnPointerDown(e); });
}

void EventSystem::PointerMove(Vec2 p) {
  PointerEvent e{p, p - last_, pressPosition_};
  last_ = p;
  hover_ = Hit(p);
  SceneObject* drag = drag_.get();
  if (!drag) return;
  if (!dragging_) {
    const Vec2 moved = p - pressPosition_;
    // Compares squares to avoid a root: with threshold 10, a move of (6, 8) gives 100 and starts
    // the drag.
    if (moved.x * moved.x + moved.y * moved.y < dragThreshold * dragThreshold) return;
    dragging_ = true;
    click_ = nullptr;  // a drag is not a click
    Send(drag, kDrag, [&](Behaviour& b) { b.OnBeginDrag(e); });
  }
  Send(drag, kDrag, [&](Behaviour& b) { b.OnDrag(e); });
}

void EventSystem::PointerUp(Vec2 p) {
  // A release away from the last position is first treated as a move, so a jump past the threshold
  // ends as a drag instead of a click.
  if (p.x != last_.x || p.y != last_.y) PointerMove(p);
  PointerEvent e{p, {}, pressPosition_};
  SceneObject* hit = Hit(p);
  Send(press_.get(), kPointerUp, [&](Behaviour& b) { b.OnPointerUp(e); });
  // The click needs the release to lead to the same handler as the press; the graphics hit may
  // differ, such as a button's label and its background.
  if (SceneObject* click = click_.get(); click && HandlerFor(hit, kPointerClick) == click)
    Send(click, kPointerClick, [&](Behaviour& b) { b.OnPointerClick(e); });
  if (dragging_) Send(drag_.get(), kDrag, [&](Behaviour& b) { b.OnEndDrag(e); });
  press_ = click_ = drag_ = nullptr;
  dragging_ = false;
}

}  // namespace rt
