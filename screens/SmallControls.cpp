/*
 * Moves a bobbing element, swaps two objects, gives buttons a click sound, shows a frame rate and
 * saves screenshots. The sweep only adds markers; a marker's own start then hangs the sound on its
 * button. For a screenshot, the K key picks a free file name, the frame comes from the grabber
 * kept in the engine's run state, and a copy scaled by the quality goes to the PNG writer. Until a
 * grabber is set, the key writes nothing.
 */
#include "screens/SmallControls.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/Log.h"
#include "screens/AudioManager.h"

namespace vd {

namespace {

// Returns the target itself once it is within reach, with no rounding left over, so Anim::Update
// can compare positions with ==. The test for zero keeps the division below from dividing by zero.
rt::Vec2 MoveTowards(rt::Vec2 current, rt::Vec2 target, float maxDistance) {
  const float dx = target.x - current.x;
  const float dy = target.y - current.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  if (distance <= maxDistance || distance == 0) return target;
  return {current.x + dx / distance * maxDistance, current.y + dy / distance * maxDistance};
}

void Show(const rt::Ref<rt::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

void Anim::Start() {
  rect = gameObject().GetComponent<rt::RectTransform>();
}

void Anim::Update() {
  if (!rect) return;
  const rt::Vec2 p = rect->anchoredPosition;
  const rt::Vec2 target{p.x, up ? kUpperY : kLowerY};
  rect->anchoredPosition = MoveTowards(p, target, engine().time().deltaTime * kSpeed);
  // Tests the position from before this step, so the direction turns one frame after arrival. The
  // 70 units between the ends take about 0.47 seconds at 150 a second.
  if (p.x == target.x && p.y == target.y) up = !up;
}

// Shows the pair as isclick = false has it, so the first click brings up continuebtngo.
void Buttonchange::Start() {
  Show(continuebtngo, false);
  Show(continuebtngotwo, true);
}

void Buttonchange::btnclick() {
  if (isclick) {
    Show(continuebtngo, false);
    Show(continuebtngotwo, true);
    isclick = false;
  } else {
    Show(continuebtngo, true);
    Show(continuebtngotwo, false);
    rt::Log::Debug("click");
    isclick = true;
  }
}

void ButtonSound::Start() {
  // Asked for ahead of the early return, so the marker goes even where there is no button. The
  // handler below captures nothing of the marker and can outlive it.
  engine().Destroy(*this);
  rt::Button* button = gameObject().GetComponent<rt::Button>();
  if (!button) return;
  // A scene without an audio manager stays silent rather than failing on a click.
  button->AddListener([] {
    if (AudioManager* manager = AudioManager::defaultManager()) manager->PlayButtonClickSound();
  });
}

std::vector<rt::Ref<rt::Button>> ButtonSoundSweep::MarkButtons(
    rt::SceneObject& root, const std::vector<rt::Ref<rt::Button>>& skip) {
  std::vector<rt::Button*> buttons;
  root.GetComponentsInChildren(buttons, true);
  std::vector<rt::Ref<rt::Button>> marked;
  for (rt::Button* button : buttons) {
    // A second marker would add a second handler, and one click would play the sound twice.
    if (std::find(skip.begin(), skip.end(), button) != skip.end()) continue;
    button->gameObject().AddComponent<ButtonSound>();
    marked.emplace_back(button);
  }
  return marked;
}

void ButtonSoundSweep::Start() {
  MarkButtons(gameObject(), marked);
  engine().Destroy(*this);
}

namespace {
struct Grabber {
  FrameGrabber grab;
};
}  // namespace

FrameGrabber& CaptureScreenshot::frameGrabber() {
  return rt::Engine::Current()->RunState<Grabber>().grab;
}

void fpsCounter::Start() {
  StartRoutine(FPS());
}

rt::Routine fpsCounter::FPS() {
  while (true) {
    const uint64_t lastFrameCount = engine().time().frameCount;
    const double lastTime = engine().time().realtimeSinceStartup;
    co_await rt::WaitSeconds(frequency);
    // The wait runs on game time but the rate is taken over real time, so a faster game clock does
    // not distort it: 30 frames in 0.5 real seconds still give "FPS: 60".
    const double timeSpan = engine().time().realtimeSinceStartup - lastTime;
    const uint64_t frameCount = engine().time().frameCount - lastFrameCount;
    if (timeSpan > 0) {
      fps = "FPS: ";
      fps += std::to_string(std::lround(static_cast<double>(frameCount) / timeSpan));
    }
  }
}

void fpsCounter::OnGUI(rt::Gui& gui) {
  const float left = static_cast<float>(engine().screenWidth()) - kLabelSide;
  gui.DrawLabel({left, kLabelSide, kLabelSide, kLabelSide}, fps);
}

void CaptureScreenshot::Start() {
  if (path.empty()) path = kDefaultPath;
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error)
    rt::Log::Error("screenshot: cannot create the folder " + path + ": " + error.message());
  // Drops the extension, since NameFor adds the number and ".png": "Shot.png" becomes "Shot", then
  // "Shot-0.png".
  if (const size_t dot = fileName.rfind('.'); dot != std::string::npos) fileName.resize(dot);
}

std::string CaptureScreenshot::NameFor(int number) const {
  std::string name = path;
  name += '/';
  name += fileName;
  name += '-';
  name += std::to_string(number);
  name += ".png";
  return name;
}

void CaptureScreenshot::Update() {
  if (!engine().input().GetKeyDown(rt::Key::K)) return;
  std::string name = NameFor(fileNo);
  std::error_code error;
  // With numbers 0 and 1 on the disk, a first press writes number 2 and leaves fileNo at 3. A
  // lookup that fails counts as a free name and ends the search.
  while (std::filesystem::exists(name, error))
    name = NameFor(++fileNo);
  Capture(name);
  ++fileNo;
}

void CaptureScreenshot::Capture(const std::string& file) const {
  const std::shared_ptr<const rt::Picture> frame = frameGrabber() ? frameGrabber()() : nullptr;
  if (!frame || frame->width <= 0 || frame->height <= 0) {
    rt::Log::Debug("screenshot: no drawn frame to capture, nothing written");
    return;
  }
  const size_t pixels = static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height);
  // ScalePicture and the PNG writer trust width and height, so a shorter buffer would be read past
  // its end. A frame of 800 by 600 needs 1,920,000 bytes.
  if (frame->rgba.size() != pixels * 4) {
    rt::Log::Error("screenshot: the drawn frame's pixels do not match its size, nothing written");
    return;
  }
  // The quality's number is the scale factor: HIGH turns 800 by 600 into 3200 by 2400, adding size
  // but no detail.
  const rt::Picture picture = ScalePicture(*frame, static_cast<int>(quality));
  if (stbi_write_png(file.c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                     picture.width * 4) == 0) {
    rt::Log::Error("screenshot: cannot write " + file);
    return;
  }
  rt::Log::Debug("screenshot: " + file);
}

rt::Picture ScalePicture(const rt::Picture& picture, int factor) {
  factor = std::max(factor, 1);
  if (factor == 1) return picture;
  rt::Picture out;
  out.width = picture.width * factor;
  out.height = picture.height * factor;
  out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Integer division maps a block of output pixels to one source pixel. With a source 2 wide
      // and factor 2, output pixel (3, 1) reads source pixel (1, 0) at byte 4 and lands at byte
      // 28.
      const size_t from = (static_cast<size_t>(y / factor) * static_cast<size_t>(picture.width) +
                           static_cast<size_t>(x / factor)) *
                          4;
      const size_t to =
          (static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4;
      std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>(from), 4,
                  out.rgba.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
  return out;
}

}  // namespace vd
