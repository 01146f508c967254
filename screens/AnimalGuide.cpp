/*
 * Shows the player what is known of the animal kinds, during battle and in a guide. The saved met
 * records tie the parts together: AnimalCard writes one through NoteMet when a kind is first
 * released, and AnimalGuide reads them through HasMet to decide which tiles are lit and which
 * pages open. Both word a kind's numbers with NumbersLine. WavePreview instead polls the spawner
 * each frame and lays its row out again when the content changes, while BossBanner is started by
 * an event and counts its own time down.
 */
#include "screens/AnimalGuide.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleState.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/UnitStats.h"
#include "config/EnemyContent.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Format.h"

namespace vd {
namespace {

// `text` with every "{name}" in it replaced by `value`.
std::string Fill(std::string text, std::string_view name, std::string_view value) {
  std::string key(1, '{');
  key += name;
  key += '}';
  // The search resumes behind the inserted value, so a value that contains the key is not expanded
  // again and the loop ends. In "Health: {health}" the key is found at 8; after "240" goes in, the
  // search goes on from 11.
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

// Takes a handle that may be empty; then the text is dropped.
void Show(rt::Ref<rt::Text>& label, std::string text) {
  if (rt::Text* t = label.get()) t->text = std::move(text);
}

float Ease(float t) {
  // Clamping lets callers pass times before the start or past the end. The curve is flat at both
  // ends: 0.25 gives about 0.16, 0.5 gives 0.5.
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

std::string MetKey(size_t kind) {
  std::string key(kMetKeyPrefix);
  // The modulo keeps the index inside the list for any number, but wraps a large one onto another
  // kind's key. NoteMet and OpenPage therefore check the range before they come here.
  key += kEnemyKinds[kind % kEnemyKinds.size()];
  return key;
}

bool HasMet(const rt::PrefStore& prefs, size_t kind) {
  return prefs.GetInt(MetKey(kind), 0) > 0;
}

bool NoteMet(rt::PrefStore& prefs, size_t kind) {
  // A kind already met stops here, so its later releases cause no further write or flush.
  if (kind >= kAnimalKinds || HasMet(prefs, kind)) return false;
  prefs.SetInt(MetKey(kind), 1);
  GameStats::Flush(prefs);
  return true;
}

std::string NumbersLine(const AnimalFacts& facts, const AnimalTexts& texts) {
  std::string line = Fill(texts.health, "health", std::to_string(facts.health));
  line += "   ";
  line += Fill(texts.speed, "speed", rt::FormatFloat(facts.speed));
  line += "   ";
  line += Fill(Fill(texts.payout, "low", std::to_string(facts.PayoutLow())), "high",
               std::to_string(facts.PayoutHigh()));
  return line;
}

std::string HitsLine(const AnimalFacts& facts, const std::vector<DefenderDamage>& defenders,
                     const rt::PrefStore& prefs) {
  std::string list;
  for (const DefenderDamage& d : defenders) {
    // The level is stored under the defender's name plus the damage suffix; without a record it
    // counts as level 0.
    const int level = prefs.GetInt(d.name + UnitStats::kDamage.suffix, 0);
    const int damage =
        d.tower ? TowerStartValue(d.damage, level) : SoldierStartValue(d.damage, level);
    // Leaves out a defender that does no damage, and keeps the division below from dividing by
    // zero.
    if (damage <= 0) continue;
    // Rounds up, as a part of a hit still takes a whole one: 240 health at 50 damage is (240 + 49)
    // / 50 = 5, since four hits take just 200.
    const int hits = (facts.health + damage - 1) / damage;
    if (!list.empty()) list += ", ";
    list += d.name;
    list += ' ';
    list += std::to_string(hits);
  }
  return list;
}

// ---- The next wave's preview ----

void WavePreview::Update() {
  // Looked up again on each frame for as long as no spawner is held.
  if (!spawner_) spawner_ = engine().FindObjectOfType<EnemySpawner>();
  const EnemySpawner* driver = spawner_.get();
  const Wave* next = driver ? driver->NextWavePreview() : nullptr;
  // A spawner with no waves at all counts as no driver (2), so "Last wave" is not shown for it.
  const int state = next ? 0 : driver && !driver->waves.empty() ? 1 : 2;
  std::vector<Entry> entries;
  bool bossToo = false;
  if (next)
    for (size_t k = 0; k < kAnimalKinds; ++k)
      if (next->counts[k] > 0) {
        entries.push_back({k, next->counts[k]});
        bossToo = bossToo || IsBoss(static_cast<EnemyKind>(k));
      }
  // The sizes are compared first because std::equal reads as many elements of shown_ as entries
  // has. shownState_ starts at -1, which matches no state, so the first Update lays the row out.
  // The boss flag needs no comparison, as it follows from the entries.
  const bool same = state == shownState_ && entries.size() == shown_.size() &&
                    std::equal(entries.begin(), entries.end(), shown_.begin(),
                               [](const Entry& a, const Entry& b) {
                                 return a.kind == b.kind && a.count == b.count;
                               });
  if (same) return;
  shownState_ = state;
  shown_ = entries;
  shownBoss_ = bossToo;
  Lay(entries, bossToo, state == 1);
}

void WavePreview::Lay(const std::vector<Entry>& entries, bool bossToo, bool lastWave) {
  // A wave of more kinds than the row holds packs them closer rather than run off it.
  const float room = rowWidth - (bossToo ? bossWidth : 0);
  // With the default sizes a full step is 56 + 56 + 6 = 118. Ten kinds with a boss have 900 - 120
  // = 780 to share, so the step shrinks to 78. The max keeps an empty row from dividing by zero.
  const float step = std::min(iconSize + countWidth + gap,
                              room / static_cast<float>(std::max<size_t>(1, entries.size())));
  // Each step ends in a gap, and the last one is taken off so the row centres on what is seen:
  // three kinds without a boss are 354 - 6 = 348 wide and start at 276.
  const float width = step * static_cast<float>(entries.size()) + (bossToo ? bossWidth : 0) -
                      (entries.empty() ? 0 : gap);
  float x = (rowWidth - width) / 2;
  for (size_t i = 0; i < slots.size(); ++i) {
    Slot& slot = slots[i];
    rt::RectTransform* rect = slot.rect.get();
    if (!rect) continue;
    const bool used = i < entries.size();
    rect->gameObject().SetActive(used);
    if (!used) continue;
    rect->anchoredPosition = {x, 0};
    // Models are indexed by kind, not by slot, as a wave may skip kinds.
    if (rt::Look* look = slot.picture.get()) look->model = models[entries[i].kind];
    std::string count(1, 'x');
    count += std::to_string(entries[i].count);
    Show(slot.count, std::move(count));
    x += step;
  }
  // After the loop x stands one step past the last picture placed, which is where "Boss!" goes.
  if (rt::Text* b = boss.get()) {
    b->gameObject().SetActive(bossToo);
    if (auto* rect = b->gameObject().GetComponent<rt::RectTransform>())
      rect->anchoredPosition = {x, 0};
  }
  if (rt::Text* l = last.get()) l->gameObject().SetActive(lastWave);
  if (rt::RectTransform* plate = backing.get()) {
    // The last wave has no entries and so a width of 0; a third of the row stands in for its text.
    // Without a driver the width stays 0 and the plate is hidden.
    const float shown = lastWave ? rowWidth / 3 : width;
    plate->gameObject().SetActive(shown > 0);
    plate->sizeDelta = {shown + 2 * gap + 16, plate->sizeDelta.y};
  }
}

// ---- A new kind's card ----

void AnimalCard::Start() {
  link_ = BattleState::Of(engine()).events.enemyReleased.Connect(
      [this](size_t kind) { Released(kind); });
  if (rt::RectTransform* r = card.get()) r->gameObject().SetActive(false);
}

void AnimalCard::Released(size_t kind) {
  // The kind is recorded on release and not when its card shows, so more of the same kind arriving
  // while it waits do not queue it twice.
  if (!NoteMet(engine().prefs(), kind)) return;
  if (showing_ < 0)
    Show(kind);
  else
    waiting_.push_back(kind);
}

void AnimalCard::Show(size_t kind) {
  showing_ = static_cast<int>(kind);
  shownFor_ = 0;
  const AnimalFacts& f = facts[kind];
  if (rt::Look* look = picture.get()) look->model = f.model;
  // Qualified because the member Show hides the free function of that name.
  vd::Show(title, f.title);
  vd::Show(numbers, NumbersLine(f, texts));
  vd::Show(tip, f.tip);
  if (rt::RectTransform* r = card.get()) r->gameObject().SetActive(true);
  if (rt::AudioSource* a = audio.get()) a->PlayOneShot("animation_in");
  // Places the card at the start of its slide at once, not a frame later.
  Update();
}

void AnimalCard::Update() {
  if (showing_ < 0) return;
  // It waits while the clock stands (a pause, the upgrade screen), so it is not missed.
  if (engine().timeScale() > 0) shownFor_ += engine().time().unscaledDeltaTime;
  rt::RectTransform* r = card.get();
  if (shownFor_ >= seconds) {
    // Cleared before the queue is read, so with nothing waiting the card counts as free and the
    // next release shows directly.
    showing_ = -1;
    if (r) r->gameObject().SetActive(false);
    if (!waiting_.empty()) {
      const size_t next = waiting_.front();
      waiting_.pop_front();
      Show(next);
    }
    // Show has already run Update for the next card, so nothing is left to place here.
    return;
  }
  if (!r) return;
  // Keeps a slideSeconds of 0 from dividing by zero.
  const float slide = std::max(0.001f, slideSeconds);
  // One runs up from the start, the other down to the end, and the smaller decides the place. With
  // 7 seconds and a slide of 0.35, both 0.175 and 6.825 give one half.
  const float in = Ease(shownFor_ / slide), out = Ease((seconds - shownFor_) / slide);
  const float off = r->sizeDelta.x + restAt.x + 20;  // wholly off the screen's left edge
  // For a card 400 wide resting at 30, off is 450, so x runs from -420 to 30 and back.
  r->anchoredPosition = {restAt.x - off * (1 - std::min(in, out)), restAt.y};
}

// ---- A boss's banner ----

void BossBanner::Start() {
  link_ = BattleState::Of(engine()).events.bossArrived.Connect([this](Enemy& e) { Arrived(e); });
  if (rt::SceneObject* b = banner.get()) b->SetActive(false);
}

void BossBanner::Arrived(Enemy& boss) {
  const std::string& name = boss.gameObject().name;
  // The object's own name stands in when no facts have it as their model.
  std::string title = name;
  for (const AnimalFacts& f : facts)
    if (f.model == name) title = f.title;
  if (rt::Text* t = label.get()) t->text = Fill(text, "name", title);
  // Bosses do not queue as cards do: a second arrival replaces the text and starts the time
  // afresh. The horn sounds now even if the banner has to wait.
  left_ = seconds;
  if (rt::SceneObject* b = banner.get()) b->SetActive(Clear());
  if (rt::AudioSource* a = audio.get()) a->PlayOneShot(sound);
}

bool BossBanner::Clear() const {
  const rt::CueBoard* b = board.get();
  return b ? !b->Covered() : engine().timeScale() > 0;
}

void BossBanner::Update() {
  if (left_ <= 0) return;
  // It is drawn over everything, so it waits while a window is open over the battle, and its
  // time waits with it: the player sees it whole once the window closes.
  const bool clear = Clear();
  if (clear) left_ -= engine().time().unscaledDeltaTime;
  // Also hides the banner on the frame its time runs out; from the next frame on Update returns at
  // the top.
  if (rt::SceneObject* b = banner.get()) b->SetActive(clear && left_ > 0);
}

// ---- The guide ----

void AnimalGuide::Open() {
  // Refreshed at each opening, so kinds met since the last one are lit.
  Refresh();
  ClosePage();
  gameObject().SetActive(true);
}

void AnimalGuide::Close() {
  ClosePage();
  gameObject().SetActive(false);
}

void AnimalGuide::Refresh() {
  const rt::PrefStore& prefs = engine().prefs();
  for (size_t k = 0; k < kAnimalKinds; ++k) {
    Tile& tile = tiles[k];
    const bool met = HasMet(prefs, k);
    if (rt::Look* look = tile.picture.get()) {
      look->model = facts[k].model;
      look->silhouette = !met;
    }
    if (rt::Button* b = tile.button.get()) b->interactable = met;
    Show(tile.title, met ? facts[k].title : texts.unknown);
  }
}

void AnimalGuide::OpenPage(size_t kind) {
  // Checks again what the tile's button already enforces, as this can be called without a press.
  if (kind >= kAnimalKinds || !HasMet(engine().prefs(), kind)) return;
  pageKind_ = static_cast<int>(kind);
  const AnimalFacts& f = facts[kind];
  if (rt::Look* look = pagePicture.get()) look->model = f.model;
  Show(pageTitle, f.title);
  Show(pageNumbers, NumbersLine(f, texts));
  // Worked out as the page opens, so it counts the damage levels stored by then.
  Show(pageHits, Fill(texts.hits, "hits", HitsLine(f, defenders, engine().prefs())));
  Show(pageTip, f.tip);
  if (rt::SceneObject* p = page.get()) p->SetActive(true);
  // The page's Back is the one way out: the grid's Close would peek out beside it.
  if (rt::SceneObject* c = close.get()) c->SetActive(false);
}

// Open and Close call this too, with or without a page showing; it leaves the grid with its own
// Close in view.
void AnimalGuide::ClosePage() {
  pageKind_ = -1;
  if (rt::SceneObject* p = page.get()) p->SetActive(false);
  if (rt::SceneObject* c = close.get()) c->SetActive(true);
}

}  // namespace vd
