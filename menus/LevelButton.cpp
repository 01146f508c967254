/*
 * Sets up one level button from the saved progress and turns a press into a battle. Start reads
 * the store once and sets the lock, marks, stars and label from it; only an unlocked button gets a
 * click listener. OnClick passes the chosen level on through GameStats, where LevelsManager finds
 * it when the battle scene is created.
 */
#include "menus/LevelButton.h"

#include <string>

#include "ads/AdsManager.h"
#include "battle/BattleState.h"
#include "battle/GameStats.h"
#include "config/Content.h"
#include "menus/SceneLoader.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace vd {

void LevelButton::Start() {
  const int played = engine().prefs().GetInt("levels_played", 0);
  // With 4 levels played, level 5 is open and carries the next mark, and 6 is locked.
  locked_ = level > played + 1;
  if (rt::SceneObject* lock = lockImage.get()) lock->SetActive(locked_);
  if (rt::SceneObject* won = wonMark.get()) won->SetActive(level <= played);
  if (rt::SceneObject* next = nextMark.get()) next->SetActive(level == played + 1);
  const int best = BestStars(engine().prefs(), level);
  if (rt::SceneObject* mark = shortMark.get())
    mark->SetActive(lastLevel > 0 && played >= lastLevel && best < 3);
  for (size_t i = 0; i < stars.size(); ++i)
    if (rt::Image* star = stars[i].get()) {
      star->sprite = static_cast<int>(i) < best ? starOn : starOff;
      star->gameObject().SetActive(level <= played);
    }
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
  // On the way to a battle: the game-moment interstitial if one has loaded, and the next asked for.
  if (AdsManager* ads = AdsManager::Instance()) ads->onloadinggame();
  rt::Log::Debug("level click");
  engine().SetTimeScale(1);
  // Set before LoadScene, because the loading screen's title and tip read it as well.
  GameStats::Get().currentLevel = level;
  GameStats::LoadStats();
  SceneLoader::LoadScene("PlayScene", true);
}

std::span<const rt::Operation> LevelButton::Operations() const {
  static constexpr rt::Operation kOps[] = {rt::Op<&LevelButton::OnClick>("OnClick")};
  return kOps;
}

}  // namespace vd
