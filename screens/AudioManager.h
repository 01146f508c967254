#pragma once
// The one interface-sound player, kept across scenes and reached through defaultManager().
#include <array>
#include <string>

#include "platform/Engine.h"

namespace vd {

class AudioManager : public rt::Behaviour {
 public:
  std::string buttonClick;
  std::string tabClick;
  std::string animationIn;
  std::string animationOut;
  rt::Ref<rt::AudioSource> audioSource;

  // The manager that started last; none before one has started or once it is gone.
  static inline rt::Ref<AudioManager> _instance;
  static AudioManager* defaultManager() { return _instance.get(); }

  void Start() override;

  void PlayButtonClickSound() { Play(buttonClick); }
  void PlayTabClickSound() { Play(tabClick); }
  void PlayAnimationInSound() { Play(animationIn); }
  void PlayAnimationOutSound() { Play(animationOut); }

  std::span<const rt::Operation> Operations() const override { return kOperations; }

 private:
  void Play(const std::string& clip);

  static constexpr std::array<rt::Operation, 4> kOperations = {
      rt::Op<&AudioManager::PlayButtonClickSound>("PlayButtonClickSound"),
      rt::Op<&AudioManager::PlayTabClickSound>("PlayTabClickSound"),
      rt::Op<&AudioManager::PlayAnimationInSound>("PlayAnimationInSound"),
      rt::Op<&AudioManager::PlayAnimationOutSound>("PlayAnimationOutSound")};
};

}  // namespace vd
