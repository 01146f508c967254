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
  // The player's volumes, 0 to 1: of every clip played, and of the music.
  virtual void SetVolumes(float /*effects*/, float /*music*/) {}
  // Plays that music loop over and over in place of the one playing; empty stops the music.
  virtual void PlayLoop(std::string_view /*loop*/) {}
  // Every sound off, or on again.
  virtual void SetMuted(bool /*muted*/) {}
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
  void SetVolumes(float e, float m) override {
    effects = e;
    music = m;
  }
  void PlayLoop(std::string_view l) override { loop = l; }
  std::vector<std::string> played;
  float effects = 1, music = 1;
  std::string loop;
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
