#include "screens/UIManager.h"

#include "ads/AdsManager.h"
#include "battle/BattleState.h"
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

namespace {

// The scene's switcher, and what of the battle it answers: the screens the battle's events
// call for go to whichever switcher is the scene's at the time.
struct Switcher {
  rt::Ref<UIManager> manager;
  std::vector<rt::Connection> listening;
};

void Show(UIType type, bool hideActiveUI) {
  if (UIManager* ui = UIManager::defaultManager().get()) ui->ShowUI(type, hideActiveUI);
}

void Listen(Switcher& switcher, BattleState& battle, rt::Engine& engine) {
  battle.waveTimeLabel = []() -> rt::Text* {
    UIManager* ui = UIManager::defaultManager().get();
    return ui ? ui->waveTimeLabel.get() : nullptr;
  };
  BattleEvents& events = battle.events;
  switcher.listening.push_back(
      events.shortOfCoins.Connect([](Purchase, int) { Show(UIType::Shop, false); }));
  switcher.listening.push_back(events.shortOfEnergy.Connect([] { Show(UIType::Shop, false); }));
  switcher.listening.push_back(events.battleEnded.Connect(
      [](bool won) { Show(won ? UIType::Victory : UIType::Defeat, true); }));
  // The battle's end is a moment the store syncs to the disk at once, after the panel above
  // saved what it shows.
  switcher.listening.push_back(
      events.battleEnded.Connect([&engine](bool) { engine.prefs().SyncNow(); }));
}

}  // namespace

rt::Ref<UIManager>& UIManager::defaultManager() {
  return rt::Engine::Current()->SceneState<Switcher>().manager;
}

void UIManager::Awake() {
  rt::PrefStore& prefs = engine().prefs();
  prefs.SetInt("coins", GameStats::Get().coins);
  prefs.SetInt("energy", GameStats::Get().energy);
  Switcher& switcher = engine().SceneState<Switcher>();
  switcher.manager = this;
  if (switcher.listening.empty()) Listen(switcher, BattleState::Of(engine()), engine());
  activeUI = PlayUI;
  battleStart = engine().time().time;
  BattleState::Of(engine()).energyEarned = 0;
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
      // The game's pause is a moment the store syncs to the disk at once.
      if (type == UIType::Pause) engine().prefs().SyncNow();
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
