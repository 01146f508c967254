#include "screens/UIManager.h"

#include "ads/AdsManager.h"
#include "battle/GameStats.h"
#include "platform/Engine.h"
#include "screens/PlayerOptions.h"
#include "screens/Tutorial.h"

namespace vd {

const char* UITypeName(UIType type) {
  switch (type) {
    case UIType::Play:
      return "Play";
    case UIType::Defeat:
      return "Defeat";
    case UIType::Victory:
      return "Victory";
    case UIType::Upgrade:
      return "Upgrade";
    case UIType::Shop:
      return "Shop";
    case UIType::Pause:
      return "Pause";
  }
  return "";
}

void UIManager::Awake() {
  rt::PrefStore& prefs = engine().prefs();
  prefs.SetInt("coins", GameStats::coins);
  prefs.SetInt("energy", GameStats::energy);
  defaultManager = this;
  activeUI = PlayUI;
  battleStart = engine().time().time;
  GameStats::energyEarned = 0;
}

rt::SceneObject* UIManager::Panel(UIType type) const {
  switch (type) {
    case UIType::Play:
      return PlayUI.get();
    case UIType::Defeat:
      return DefeatUI.get();
    case UIType::Victory:
      return VictoryUI.get();
    case UIType::Upgrade:
      return UpgradeUI.get();
    case UIType::Shop:
      return ShopUI.get();
    case UIType::Pause:
      return PauseUI.get();
  }
  return nullptr;
}

void UIManager::SetShown(const rt::Ref<rt::SceneObject>& panel, bool shown) {
  if (rt::SceneObject* o = panel.get()) o->SetActive(shown);
}

void UIManager::ShowUI(UIType type, bool hideActiveUI) {
  // A switcher whose scene is closing switches nothing: an enemy removed with the scene would
  // otherwise stop the clock that the next scene starts with.
  if (gameObject().removalMarked()) return;
  SetShown(activeUI, !hideActiveUI);
  switch (type) {
    case UIType::Play:
      engine().SetTimeScale(1);
      activeUI = PlayUI;
      SetShown(PlayUI, true);
      return;
    case UIType::Defeat:
    case UIType::Upgrade:
    case UIType::Shop:
    case UIType::Pause:
      SetShown(wrkrUI, false);
      engine().SetTimeScale(0);
      activeUI = Panel(type);
      SetShown(activeUI, true);
      // The battle's end and the game's pause are moments the store syncs to the disk at once.
      if (type == UIType::Defeat || type == UIType::Pause) engine().prefs().SyncNow();
      return;
    case UIType::Victory:
      SetShown(wrkrUI, false);
      engine().SetTimeScale(0);
      activeUI = VictoryUI;
      {
        // The final coins and the progress the panel records as it shows reach the file in one
        // flush, so a win is saved when its panel shows.
        const GameStats::OneFlush win;
        GameStats::AddCoins(0);
        SetShown(VictoryUI, true);
      }
      engine().prefs().SyncNow();  // the battle's end
      return;
  }
  SetShown(activeUI, true);
}

void UIManager::ShowUI(int type) {
  if (type == static_cast<int>(UIType::Upgrade) && engine().prefs().GetInt("tutorial", 0) == 2) {
    // At the tutorial's upgrade step the button advances the tutorial instead of opening the
    // upgrade screen.
    if (Tutorial* tutorial = Tutorial::InScene(engine())) tutorial->StepForward();
    return;
  }
  const bool overHud =
      type == static_cast<int>(UIType::Upgrade) || type == static_cast<int>(UIType::Pause);
  ShowUI(static_cast<UIType>(type), !overHud);
}

void UIManager::OnApplicationPause(bool pauseStatus) {
  if (!pauseStatus) return;  // coming back never resumes by itself
  if (!PlayerOptionValues::Read(engine().prefs()).pauseOnFocusLoss) return;  // the player's choice
  const auto shown = [](const rt::Ref<rt::SceneObject>& panel) {
    return panel && panel->activeInHierarchy();
  };
  if (shown(VictoryUI) || shown(DefeatUI)) return;
  ShowUI(UIType::Pause, true);
}

void UIManager::pause(bool paused) {
  if (paused)
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowVidnetADS();
  SetShown(PauseUI, true);
  SetShown(activeUI, false);  // the record stays as it was
  engine().SetTimeScale(paused ? 0 : 1);
}

void UIManager::showad() {
  if (AdsManager* ads = AdsManager::Instance()) ads->showVidnet();
}

std::string_view UIManager::ActiveScreenName() const {
  const rt::SceneObject* active = activeUI.get();
  if (!active) return "";
  for (int t = 0; t <= static_cast<int>(UIType::Pause); ++t) {
    const auto type = static_cast<UIType>(t);
    if (active == Panel(type)) return UITypeName(type);
  }
  return "";
}

}  // namespace vd
