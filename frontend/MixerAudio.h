#pragma once
// The audio output of the desktop game: SDL2_mixer plays clips synthesised in code.
#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Audio.h"

namespace fe {

class MixerAudio final : public rt::AudioOut {
 public:
  // Opens the sound device; `ok()` is false (and every clip silent) where there is none.
  MixerAudio();
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool ok() const { return open_; }
  const std::string& error() const { return error_; }

  // Makes the clips ahead of their first use, so the first shot does not wait for it.
  void Prepare(const std::vector<std::string>& clips);
  void Play(std::string_view clip, float volume) override;
  void SetVolumes(float effects, float music) override;
  void PlayLoop(std::string_view loop) override;

  bool muted() const { return muted_; }
  void SetMuted(bool muted) override;

 private:
  struct Sound {
    std::vector<int16_t> pcm;  // interleaved stereo
    Mix_Chunk* chunk = nullptr;
  };
  Sound* Find(std::string_view clip);

  bool open_ = false;
  bool muted_ = false;
  float effects_ = 1, music_ = 1;
  std::string loop_;  // the music playing, or wanted once the sound is on again
  int rate_ = 44100;
  std::string error_;
  std::unordered_map<std::string, std::unique_ptr<Sound>> sounds_;
};

}  // namespace fe
