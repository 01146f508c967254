#pragma once
// The page's sound: the clips the desktop makes in code (frontend/Synth), played through Web
// Audio. Browsers let a page make sound only after a press: until then clips are dropped.
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Audio.h"

namespace web {

class BrowserAudio final : public rt::AudioOut {
 public:
  void Play(std::string_view clip, float volume) override;
  bool muted() const { return muted_; }
  void SetMuted(bool muted) override;

 private:
  std::unordered_map<std::string, int> clips_;  // made and handed to the page, by name
  bool muted_ = false;
};

}  // namespace web
