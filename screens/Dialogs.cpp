/*
 * Fills the panels that end or interrupt a battle and carries out their controls. A victory first
 * records stars and progress, then lays out its controls and lights the stars in a routine that
 * may end by opening the campaign's panel. A defeat only turns what the battle recorded into text,
 * and shares the victory's summary line. Leaving any of the panels goes through the same two
 * helpers, one for the menu and one for a fresh battle. Operations lists the methods under the
 * names they can be called by.
 */
#include "screens/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "ads/AdsManager.h"
#include "battle/BattleState.h"
#include "battle/GameStats.h"
#include "menus/SceneLoader.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "screens/UIManager.h"

namespace vd {
namespace {

void LoadMainMenu() {
  SceneLoader::LoadScene("MainMenu", false);
}

// The clock can be standing still behind a panel, so it is put back to normal speed before the
// scene loads. The level is not passed along: whoever wants another one changes GameStats'
// currentLevel first, as Next does.
void RestartBattle(rt::Engine& engine) {
  engine.SetTimeScale(1);
  SceneLoader::LoadScene("PlayScene", false);
}

}  // namespace

// ---- Victory ----

void VictoryDialog::OnEnable() {
  // Read before RecordProgress, so the log shows the progress as it stood before this win.
  const int played = engine().prefs().GetInt("levels_played", 0);
  std::string line = "Played levels are =  ";
  line += std::to_string(played);
  line += " and CurrentLevel is = ";
  line += std::to_string(GameStats::Get().currentLevel);
  rt::Log::Debug(line);
  // Has to come before LightStars is started below, because it sets the battle's stars, which that
  // routine is given.
  RecordProgress();
  if (rt::Text* summary = summaryLabel.get()) summary->text = Summary(engine());
  // While lastLevel is 0 no win closes the campaign, so the next control stays on offer.
  const bool campaignWon = lastLevel > 0 && GameStats::Get().currentLevel >= lastLevel;
  if (rt::SceneObject* next = nextControl.get()) next->SetActive(!campaignWon);
  // Comes after the next control is switched, since the centring looks at which controls are
  // active.
  CentreRow();
  // The campaign's panel waits for the level's own stars to be seen lighting up.
  if (rt::SceneObject* panel = campaignPanel.get()) panel->SetActive(false);
  StartRoutine(LightStars(BattleState::Of(engine()).stars, campaignWon));
  if (adOnShow) ShowAd();
}

// Static and built only from shared state, so the defeat panel can use it too. Kills are the
// battle's enemies less those still to kill.
std::string VictoryDialog::Summary(const rt::Engine& engine) {
  // Without a UIManager there is no battle start to subtract, and the engine's whole time is
  // shown. A negative result counts as 0. For example, 125.4 seconds round to 125, which gives 2
  // minutes and 5 seconds, padded to "2:05".
  double seconds = engine.time().time;
  if (const UIManager* ui = UIManager::defaultManager().get()) seconds -= ui->battleStart;
  const long whole = std::lround(std::max(0.0, seconds));
  std::string text = "Kills: " + std::to_string(BattleState::Current().enemiesInBattle -
                                                GameStats::Get().enemiesToKill);
  text += "   Energy earned: " + std::to_string(BattleState::Current().energyEarned);
  text += "   Time: " + std::to_string(whole / 60) + ":";
  if (whole % 60 < 10) text += '0';
  text += std::to_string(whole % 60);
  return text;
}

// Can run twice for one win, from OnEnable and again from ShowAd. The repeat changes nothing,
// because both stored values are written only when they would rise.
void VictoryDialog::RecordProgress() {
  // Progress only grows: winning an earlier level again changes nothing.
  rt::PrefStore& prefs = engine().prefs();
  const int level = GameStats::Get().currentLevel;
  if (prefs.GetInt("levels_played", 0) < level) prefs.SetInt("levels_played", level);
  // So do a level's stars: a replay can raise them, never lower them.
  BattleState& battle = BattleState::Of(engine());
  // The battle keeps the stars of this win even when the store holds more, so the panel lights
  // what was earned now and not the best result.
  battle.stars = StarsFor(battle.approach.closest, battle.starLines);
  const std::string key = StarsKey(level);
  if (prefs.GetInt(key, 0) < battle.stars) prefs.SetInt(key, battle.stars);
}

// Works from the authored x in rowX and not from the current positions, so showing the panel again
// does not make the row drift. With x of -200, 0 and 200 and the last control hidden, lo is -200
// and hi 0, the shift is -100, and the two visible controls land at -100 and 100.
void VictoryDialog::CentreRow() {
  float lo = 0, hi = 0;
  bool any = false;
  for (size_t i = 0; i < row.size() && i < rowX.size(); ++i) {
    const rt::RectTransform* r = row[i].get();
    if (!r || !r->gameObject().activeSelf()) continue;
    lo = any ? std::min(lo, rowX[i]) : rowX[i];
    hi = any ? std::max(hi, rowX[i]) : rowX[i];
    any = true;
  }
  const float shift = any ? (lo + hi) / 2 : 0;
  // Hidden controls move by the same shift, which keeps the authored spacing if one is shown
  // later.
  for (size_t i = 0; i < row.size() && i < rowX.size(); ++i)
    if (rt::RectTransform* r = row[i].get()) r->anchoredPosition.x = rowX[i] - shift;
}

// All the stars go dark first, as some may still be lit from an earlier showing. The number lit is
// capped by the images available, and a missing image still takes its pause and its chime,
// "starchime1" for the first.
rt::Routine VictoryDialog::LightStars(int earned, bool thenCampaign) {
  for (const rt::Ref<rt::Image>& star : stars)
    if (star) star->sprite = starOff;
  for (int i = 0; i < earned && i < static_cast<int>(stars.size()); ++i) {
    co_await rt::WaitRealSeconds(starSeconds);
    if (rt::Image* star = stars[static_cast<size_t>(i)].get()) star->sprite = starOn;
    if (rt::AudioSource* a = audio.get()) a->PlayOneShot("starchime" + std::to_string(i + 1));
  }
  if (!thenCampaign) co_return;
  // A beat on the full row before the campaign's panel covers it.
  co_await rt::WaitRealSeconds(starSeconds);
  if (rt::SceneObject* panel = campaignPanel.get()) panel->SetActive(true);
}

// Records the win itself, so it does not depend on OnEnable having run first when it is called by
// name.
void VictoryDialog::ShowAd() {
  RecordProgress();
  if (AdsManager* ads = AdsManager::Instance()) ads->onlevelcompletenew();
}

void VictoryDialog::Home() {
  LoadMainMenu();
}

void VictoryDialog::Restart() {
  RestartBattle(engine());
}

// The level must change before Restart loads the scene. Only the running game's level moves here;
// the stored progress is raised by a win.
void VictoryDialog::Next() {
  if (lastLevel == 0 || GameStats::Get().currentLevel < lastLevel)
    GameStats::Get().currentLevel += 1;
  Restart();
}

std::span<const rt::Operation> VictoryDialog::Operations() const {
  // Static, so the span handed out stays valid after the call returns.
  static constexpr rt::Operation kOps[] = {
      rt::Op<&VictoryDialog::ShowAd>("ShowAd"), rt::Op<&VictoryDialog::Home>("Home"),
      rt::Op<&VictoryDialog::Restart>("Restart"), rt::Op<&VictoryDialog::Next>("Next")};
  return kOps;
}

// ---- Defeat ----

void DefeatDialog::ShowAd() {
  rt::Log::Debug("failed");
  if (AdsManager* ads = AdsManager::Instance()) ads->onlevelFailnew();
}

void DefeatDialog::OnEnable() {
  const BattleState& battle = BattleState::Of(engine());
  // A negative lostTo means that no kind is known, and the cast would turn it into a huge index.
  // So kind is used only behind the `known` test and a check of the list's size.
  const size_t kind = static_cast<size_t>(battle.lostTo);
  const bool known = battle.lostTo >= 0;
  if (rt::Text* label = messageLabel.get())
    label->text = Message(message, known && kind < titles.size() ? titles[kind] : std::string());
  if (rt::Text* label = waveLabel.get())
    label->text = WaveLine(waveText, battle.wave, battle.waves);
  if (rt::Text* label = summaryLabel.get()) label->text = VictoryDialog::Summary(engine());
  // Falls back to the general hint when the kind is unknown, lies past the list or has an empty
  // hint.
  if (rt::Text* label = hintLabel.get())
    label->text = known && kind < hints.size() && !hints[kind].empty() ? hints[kind] : hint;
  if (adOnShow) ShowAd();
}

// Only the first "An animal" is replaced, and a message without it comes back unchanged. The
// article follows the title's first letter, not its sound: "Elephant" gives "An Elephant".
std::string DefeatDialog::Message(std::string message, const std::string& title) {
  static constexpr std::string_view kAnyAnimal = "An animal";
  const size_t at = message.find(kAnyAnimal);
  if (title.empty() || at == std::string::npos) return message;
  const bool vowel = std::string_view("AEIOUaeiou").find(title.front()) != std::string_view::npos;
  message.replace(at, kAnyAnimal.size(), (vowel ? "An " : "A ") + title);
  return message;
}

// The closing brace is part of each key, so "{wave}" does not match inside "{waves}". The wave
// counts from 0: 3 of 9 reads as 4, and 9 of 9, past the last one, is held at 9.
std::string DefeatDialog::WaveLine(std::string text, int wave, int waves) {
  auto fill = [&text](std::string_view key, int value) {
    const size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, key.size(), std::to_string(value));
  };
  fill("{wave}", std::min(wave + 1, std::max(waves, 1)));
  fill("{waves}", waves);
  return text;
}

void DefeatDialog::Home() {
  LoadMainMenu();
}

void DefeatDialog::Restart() {
  RestartBattle(engine());
}

std::span<const rt::Operation> DefeatDialog::Operations() const {
  static constexpr rt::Operation kOps[] = {rt::Op<&DefeatDialog::ShowAd>("ShowAd"),
                                           rt::Op<&DefeatDialog::Home>("Home"),
                                           rt::Op<&DefeatDialog::Restart>("Restart")};
  return kOps;
}

// ---- Pause ----

void PauseDialog::Home() {
  LoadMainMenu();  // the loader starts the clock again
}

void PauseDialog::Restart() {
  RestartBattle(engine());
}

// The clock starts again even when there is no UIManager to bring the play screen back.
void PauseDialog::Resume() {
  engine().SetTimeScale(1);
  if (UIManager* ui = UIManager::defaultManager().get()) ui->ShowUI(UIType::Play, true);
}

std::span<const rt::Operation> PauseDialog::Operations() const {
  static constexpr rt::Operation kOps[] = {
      rt::Op<&PauseDialog::showads>("showads"), rt::Op<&PauseDialog::ShowAd>("ShowAd"),
      rt::Op<&PauseDialog::Home>("Home"), rt::Op<&PauseDialog::Restart>("Restart"),
      rt::Op<&PauseDialog::Resume>("Resume")};
  return kOps;
}

}  // namespace vd
