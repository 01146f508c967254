#pragma once
// A short message at the bottom of the screen, over every scene, for what the system layer did
// with a request: the link is on the clipboard, or an address could not be opened.
#include <string>

#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

class Toast : public rt::Behaviour {
 public:
  rt::Ref<rt::SceneObject> plate;  // shown with the message
  rt::Ref<rt::Text> label;
  double seconds = 2.5;  // real seconds a message stays
  std::string copiedText = "Link copied";
  std::string openFailedText = "Could not open the browser";

  void Start() override;
  // Looks at the system's results of the frame and shows or hides the message.
  void Update() override;
  void Show(const std::string& text);
  bool shown() const { return plate && plate->activeSelf(); }

 private:
  int clipboardSeen_ = 0;
  int failuresSeen_ = 0;
  double hideAt_ = 0;
};

}  // namespace vd
