#pragma once
// Small interface behaviours (a bobbing element, a two-object toggle, the click-sound marker)
// and two developer aids: a frame-rate label and a screenshot key.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Picture.h"

namespace vd {

// Bobs its element between y = -280 and y = -350 of its anchored position.
class Anim : public rt::Behaviour {
 public:
  rt::Ref<rt::RectTransform> rect;  // its own, taken when it starts
  bool up = true;

  static constexpr float kUpperY = -280;
  static constexpr float kLowerY = -350;
  static constexpr float kSpeed = 150;  // units per second

  void Start() override;
  void Update() override;
};

// Swaps two objects on each click.
class Buttonchange : public rt::Behaviour {
 public:
  bool isclick = false;
  rt::Ref<rt::SceneObject> continuebtngo;
  rt::Ref<rt::SceneObject> continuebtngotwo;

  void Start() override;
  void btnclick();

  std::span<const rt::Operation> Operations() const override { return kOperations; }

 private:
  static constexpr std::array<rt::Operation, 1> kOperations = {
      rt::Op<&Buttonchange::btnclick>("btnclick")};
};

// Marks a button as clicking: at start it leaves a click handler on the button and goes.
class ButtonSound : public rt::Behaviour {
 public:
  void Start() override;
};

// Gives every button under its object that has no click-sound marker yet one, when it starts:
// buttons built after the markers were handed out click too.
class ButtonSoundSweep : public rt::Behaviour {
 public:
  std::vector<rt::Ref<rt::Button>> marked;  // buttons that already have a marker

  void Start() override;
  // Adds a marker to every button under `root`, hidden ones included; returns those marked.
  static std::vector<rt::Ref<rt::Button>> MarkButtons(rt::SceneObject& root,
                                                      const std::vector<rt::Ref<rt::Button>>& skip);
};

// How an immediate-mode label wants to look; rt::Gui labels carry text and place only, so the
// front end reads the style from here when it draws the aid.
struct GuiStyle {
  float fontSize = 32;
  rt::Color textColor{};
};

// Frame rate, measured every `frequency` seconds of game time, drawn top right.
class fpsCounter : public rt::Behaviour {
 public:
  float frequency = 1;
  std::string fps;
  GuiStyle style{80, {1, 0.92f, 0.016f, 1}};  // yellow

  static constexpr float kLabelSide = 500;

  void Start() override;
  void OnGUI(rt::Gui& gui) override;

 private:
  rt::Routine FPS();
};

enum class SCQuality : int { LOW = 1, MEDIUM = 2, GOOD = 3, HIGH = 4, FANTASTIC = 5 };

// Reads the frame drawn last, at the screen's resolution; none where nothing is drawn (a plain
// headless run). The front end that draws frames sets CaptureScreenshot::frameGrabber.
using FrameGrabber = std::function<std::shared_ptr<const rt::Picture>()>;

// The K key saves the screen as a numbered PNG picture, never over an existing one.
class CaptureScreenshot : public rt::Behaviour {
 public:
  SCQuality quality = SCQuality::LOW;
  std::string path;
  std::string fileName = "Screenshot";
  int fileNo = 0;

  // Kept for the whole run.
  static FrameGrabber& frameGrabber();
  static constexpr const char* kDefaultPath = "Assets/Screenshots";

  void Start() override;
  void Update() override;

 private:
  std::string NameFor(int number) const;
  void Capture(const std::string& file) const;
};

// Repeats each pixel `factor` times across and down.
rt::Picture ScalePicture(const rt::Picture& picture, int factor);

}  // namespace vd
