/*
 * Turns changes in two counters of the system layer into a timed message: Start takes their
 * current values as the baseline, Update polls and compares them, and Show sets the text and a
 * real-time deadline that Update checks to hide the plate again.
 */
#include "screens/Toast.h"

#include "platform/Engine.h"
#include "platform/System.h"

namespace vd {

void Toast::Start() {
  // What happened before the game looked is not news.
  if (rt::System* system = engine().system()) {
    clipboardSeen_ = system->clipboardChanges();
    failuresSeen_ = system->openFailures();
  }
  if (plate) plate->SetActive(false);
}

void Toast::Update() {
  if (rt::System* system = engine().system()) {
    system->Poll();
    if (system->clipboardChanges() != clipboardSeen_) {
      clipboardSeen_ = system->clipboardChanges();
      Show(copiedText);
    }
    // When both counters move in one frame, this later Show replaces the copied message.
    if (system->openFailures() != failuresSeen_) {
      failuresSeen_ = system->openFailures();
      Show(openFailedText);
    }
  }
  if (shown() && engine().time().realtimeSinceStartup >= hideAt_) plate->SetActive(false);
}

void Toast::Show(const std::string& text) {
  if (rt::Text* l = label.get()) l->text = text;
  if (plate) plate->SetActive(true);
  hideAt_ = engine().time().realtimeSinceStartup + seconds;
}

}  // namespace vd
