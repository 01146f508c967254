#pragma once
// Sound: audio sources play clips once through the audio output the game was started with.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"

namespace rt {

class AudioOut {
 public:
  virtual ~AudioOut() = default;
  virtual void Play(std::string_view clip, float volume) = 0;
};

// Plays nothing (a headless run without sound).
class SilentAudio final : public AudioOut {
 public:
  void Play(std::string_view, float) override {}
};

// Keeps the name of every clip played, for tests.
class AudioRecorder final : public AudioOut {
 public:
  void Play(std::string_view clip, float) override { played.emplace_back(clip); }
  std::vector<std::string> played;
};

class AudioSource : public Behaviour {
 public:
  std::string clip;
  float volume = 1;
  bool mute = false;

  void Play();  // plays `clip`
  void PlayOneShot(std::string_view oneShotClip, float volumeScale = 1);
};

}  // namespace rt
