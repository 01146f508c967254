/*
 * Publishes itself as the shared player on Start and plays clips through its own object's
 * AudioSource, if present.
 */
#include "screens/AudioManager.h"

namespace vd {

void AudioManager::Start() {
  audioSource = gameObject().GetComponent<rt::AudioSource>();
  _instance = this;
  engine().DontDestroyOnLoad(gameObject());
}

void AudioManager::Play(const std::string& clip) {
  if (audioSource) audioSource->PlayOneShot(clip);
}

}  // namespace vd
