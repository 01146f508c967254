#pragma once
// The page's sound: the clips and music loops the desktop makes in code (frontend/Synth),
// played through Web Audio, the effects and the music each through a gain of its own (the
// player's volumes). Browsers let a page make sound only after a press: until then clips are
// dropped and the music waits.
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Audio.h"

namespace web {

class BrowserAudio final : public rt::AudioOut {
 public:
  void Play(std::string_view clip, float volume) override;
  void SetVolumes(float effects, float music) override;
  void PlayLoop(std::string_view loop) override;
  bool muted() const { return muted_; }
  void SetMuted(bool muted) override;
  // Once a frame: starts the music wanted once the page may make sound.
  void Poll();

 private:
  // The clip's id in the page, made and handed to it on first use; 0 before the page has sound.
  int Clip(std::string_view name);

  std::unordered_map<std::string, int> clips_;
  std::string loop_;      // the music wanted
  bool looping_ = false;  // the page plays loop_
  bool muted_ = false;
};

}  // namespace web
