#include "menus/LevelButton.h"

#include <string>

#include "battle/GameStats.h"
#include "menus/SceneLoader.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace vd {

void LevelButton::Start() {
  const int played = engine().prefs().GetInt("levels_played", 0);
  locked_ = level > played + 1;
  if (rt::SceneObject* lock = lockImage.get()) lock->SetActive(locked_);
  if (!locked_) {
    // A locked button has no handler: pressing it does nothing.
    if (auto* button = gameObject().GetComponent<rt::Button>())
      button->AddListener([self = rt::Ref<LevelButton>(this)] {
        if (self) self->OnClick();
      });
  }
  if (rt::Text* label = titleLabel.get()) label->text = std::to_string(level);
}

void LevelButton::OnClick() {
  // 1. (the interstitial that shows on the way to a battle comes with the ads)
  // 2.
  rt::Log::Debug("level click");
  // 3.
  engine().SetTimeScale(1);
  // 4.
  GameStats::currentLevel = level;
  // 5.
  GameStats::LoadStats();
  // 6.
  SceneLoader::LoadScene("PlayScene", true);
}

std::span<const rt::Operation> LevelButton::Operations() const {
  static constexpr rt::Operation kOps[] = {rt::Op<&LevelButton::OnClick>("OnClick")};
  return kOps;
}

}  // namespace vd
