/*
 * Scales a source's volume by the shot's and hands the clip to the engine's audio output.
 */
#include "platform/Audio.h"

#include "platform/Engine.h"

namespace rt {

void AudioSource::Play() {
  PlayOneShot(clip);
}

void AudioSource::PlayOneShot(std::string_view oneShotClip, float volumeScale) {
  if (mute || oneShotClip.empty()) return;
  engine().audio().Play(oneShotClip, volume * volumeScale);
}

}  // namespace rt
