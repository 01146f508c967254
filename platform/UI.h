#pragma once
// The user interface: canvases of anchored rectangles with texts, images, buttons and toggles,
// and the event system that sends pointer events to the topmost element under the pointer.
//
// Layout is done on a reference canvas of 1920x1080 that is scaled, without stretching, to the
// screen. Coordinates are y-down: anchor (0,0) is the top left of the parent, (1,1) its bottom
// right, and a positive anchored y moves an element down.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace rt {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // top left corner and size
  bool Contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  Vec2 center() const { return {x + width / 2, y + height / 2}; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

struct PointerEvent {
  Vec2 position{};
  Vec2 delta{};
  Vec2 pressPosition{};
};

class Canvas : public Behaviour {
 public:
  int sortingOrder = 0;
  // On a small screen the canvas may stand larger than the plain fit, so that its texts stay
  // readable: up to `leastScale` screen pixels a reference unit, as far as it still spans
  // `leastSize` reference units (0: no bound that way). 0: the plain fit on every screen. A
  // canvas inside another one lays out its own elements at its own scale.
  float leastScale = 0;
  Vec2 leastSize{};
  static constexpr float kReferenceWidth = 1920;
  static constexpr float kReferenceHeight = 1080;

  // Screen pixels a reference unit on a screen of that size.
  float Scale(float screenWidth, float screenHeight) const;
};

// Screen pixels a reference unit where an element stands: its nearest canvas's scale (the plain
// fit outside any canvas).
float UiScale(const SceneObject& element);

class RectTransform : public Behaviour {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};

  // Places the element at a fixed size, anchored at one point of its parent.
  void Place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
  }
  // Stretches the element over its parent, less the insets.
  void Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {(left - right) / 2, (top - bottom) / 2};
    sizeDelta = {-(left + right), -(top + bottom)};
  }

  // The rectangle in canvas units (reference pixels) and on the screen.
  Rect CanvasRect() const;
  Rect ScreenRect() const;
  // Where the layout puts it on a screen of the reference size, where no control grows: the
  // place its authored numbers were chosen for.
  Rect ReferenceRect() const;

 private:
  Rect RectIn(const Rect& canvas, float leastControl) const;
};

// Anything drawn: texts and images. Only graphics catch the pointer.
class Graphic : public Behaviour {
 public:
  Color color{};
  bool raycastTarget = true;
};

class Text : public Graphic {
 public:
  enum class Align { Left, Center, Right };
  std::string text;
  float fontSize = 32;
  Align alignment = Align::Center;
};

class Image : public Graphic {
 public:
  enum class Fill { None, Horizontal, Vertical, Radial };
  std::string sprite;  // picture name
  Fill fillMethod = Fill::None;
  float fillAmount = 1;
};

struct Picture;  // decoded pixels, from the web layer
class RawImage : public Graphic {
 public:
  std::shared_ptr<const Picture> texture;
};

class Button : public Behaviour {
 public:
  bool interactable = true;
  std::vector<std::function<void()>> onClick;

  void AddListener(std::function<void()> listener) { onClick.push_back(std::move(listener)); }
  void OnPointerClick(PointerEvent&) override;
  void OnPointerDown(PointerEvent&) override { pressed_ = true; }
  void OnPointerUp(PointerEvent&) override { pressed_ = false; }
  bool pressed() const { return pressed_; }

 private:
  bool pressed_ = false;
};

class Toggle : public Behaviour {
 public:
  bool interactable = true;
  bool isOn = false;
  std::vector<std::function<void(bool)>> onValueChanged;

  void SetIsOn(bool on);
  void OnPointerClick(PointerEvent&) override;
};

// Finds what the pointer is over and routes the pointer's events.
class EventSystem {
 public:
  explicit EventSystem(Engine& engine) : engine_(engine) {}

  void PointerDown(Vec2 p);
  void PointerMove(Vec2 p);
  void PointerUp(Vec2 p);

  // The topmost graphic under a screen point, if any.
  SceneObject* Hit(Vec2 p) const;
  // The object a click at a screen point would reach, if any.
  SceneObject* ClickTarget(Vec2 p) const;
  // Whether the visible control of that name would take a press now: shown, interactable and
  // not covered at its middle. Null when it would not.
  SceneObject* PressableControl(std::string_view name) const;
  // Presses the control as a click on it would, when it takes a press; false when it does not.
  bool PressControl(std::string_view name);
  // Every visible graphic in drawing order (back to front).
  std::vector<Graphic*> VisibleGraphics() const;
  // The element the pointer was pressed on, for drawing a pressed look.
  SceneObject* pressedObject() const { return press_.get(); }
  SceneObject* hoveredObject() const { return hover_.get(); }
  // Whether the latest press fell on an interface element, which then takes it: what lies
  // behind the interface (a ray through the pointer into the world) must not see it. An element
  // that only follows drags, such as a field's drag surface, leaves a tap to what lies behind.
  bool pressTaken() const { return pressTaken_; }

  // How far the pointer moves while held before it counts as a drag (screen pixels).
  float dragThreshold = 10;

 private:
  SceneObject* HandlerFor(SceneObject* hit, Callback c) const;
  template <class F>
  void Send(SceneObject* target, Callback c, F&& f);

  Engine& engine_;
  Ref<SceneObject> press_, click_, drag_, hover_;
  Vec2 pressPosition_{}, last_{};
  bool dragging_ = false;
  bool pressTaken_ = false;
};

}  // namespace rt
