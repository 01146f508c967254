#pragma once
// What the player learns of the animals: the next wave's animals beside the wave counter, a card
// the first time a kind shows in any battle, a banner and a horn when a boss comes, and the
// guide to every kind met (dark shapes for the rest). All of it only listens to the battle and
// reads the store; what it saves is which kinds were met.
#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Cues.h"
#include "platform/UI.h"
// after UI.h
#include "platform/Look.h"
#include "platform/Object.h"
#include "platform/PrefStore.h"
#include "platform/Signal.h"

namespace vd {

class EnemySpawner;
class Enemy;

inline constexpr size_t kAnimalKinds = 10;

// The saved record of a kind met (by its place in the content's list): "guideMet_wolf".
std::string MetKey(size_t kind);
inline constexpr std::string_view kMetKeyPrefix = "guideMet_";
bool HasMet(const rt::PrefStore& prefs, size_t kind);
// Notes the kind met, in a flush of its own; false when it had been met already.
bool NoteMet(rt::PrefStore& prefs, size_t kind);

// What the card and the guide say of a kind, from content.
struct AnimalFacts {
  std::string model;  // its model's (and its objects') name
  std::string title;
  std::string tip;
  int health = 0;
  float speed = 0;
  // A kill pays its health divided by 5 to 7, less a point a hit: at most these, before hits.
  int PayoutLow() const { return health / 7; }
  int PayoutHigh() const { return health / 5; }
};
// A defender whose hits the guide counts: its stored name, its base damage and its formula.
struct DefenderDamage {
  std::string name;
  int damage = 0;
  bool tower = false;
};

// The texts of the card's and the page's number lines.
struct AnimalTexts {
  std::string health = "Health: {health}";
  std::string speed = "Speed: {speed}";
  std::string payout = "Pays {low} to {high} energy";
  std::string hits = "Hits to kill it now: {hits}";
  std::string unknown = "Not met yet";
};
// "Health: 240   Speed: 3   Pays 34 to 48 energy".
std::string NumbersLine(const AnimalFacts& facts, const AnimalTexts& texts);
// How many hits of each defender kill it, with its damage as the store's levels make it now:
// "Archer 12, Rifleman 5, ...".
std::string HitsLine(const AnimalFacts& facts, const std::vector<DefenderDamage>& defenders,
                     const rt::PrefStore& prefs);

// Beside the wave counter: the pictures of the animals of the wave the countdown leads to, with
// their counts, and "Boss!" when one is among them; "Last wave" once there is none to come.
class WavePreview : public rt::Behaviour {
 public:
  struct Slot {
    rt::Ref<rt::RectTransform> rect;
    rt::Ref<rt::Look> picture;
    rt::Ref<rt::Text> count;
  };
  std::array<Slot, kAnimalKinds> slots;
  rt::Ref<rt::Text> boss;              // "Boss!", after the last picture
  rt::Ref<rt::Text> last;              // "Last wave", in the row's middle
  rt::Ref<rt::RectTransform> backing;  // a dark plate behind what shows, so the field does not
  std::array<std::string, kAnimalKinds> models;
  float rowWidth = 900, iconSize = 56, countWidth = 56, gap = 6, bossWidth = 120;

  void Update() override;

  // What it shows: the next wave's kinds (in content order) and counts; empty on the last wave.
  struct Entry {
    size_t kind;
    int count;
  };
  const std::vector<Entry>& shown() const { return shown_; }
  bool showsBoss() const { return shownBoss_; }

 private:
  void Lay(const std::vector<Entry>& entries, bool bossToo, bool lastWave);
  rt::Ref<EnemySpawner> spawner_;
  std::vector<Entry> shown_;
  bool shownBoss_ = false;
  int shownState_ = -1;  // 0 a wave to come, 1 the last wave, 2 no driver
};

// A new kind's card: slides in at the screen's left, stays `seconds` of real time while the
// clock runs (it waits with the game), slides out; kinds met together come one after another.
class AnimalCard : public rt::Behaviour {
 public:
  std::array<AnimalFacts, kAnimalKinds> facts;
  AnimalTexts texts;
  rt::Ref<rt::RectTransform> card;
  rt::Ref<rt::Look> picture;
  rt::Ref<rt::Text> title, numbers, tip;
  rt::Ref<rt::AudioSource> audio;
  rt::Vec2 restAt{};  // where it stays, its anchored place
  float seconds = 7, slideSeconds = 0.35f;

  void Start() override;
  void Update() override;

  // The kind on the card now, or -1; and those waiting their turn.
  int showing() const { return showing_; }
  const std::deque<size_t>& waiting() const { return waiting_; }

 private:
  void Released(size_t kind);
  void Show(size_t kind);
  rt::Connection link_;
  std::deque<size_t> waiting_;
  int showing_ = -1;
  float shownFor_ = 0;
};

// A boss's arrival: a banner across the top with its name, and a horn.
class BossBanner : public rt::Behaviour {
 public:
  std::array<AnimalFacts, kAnimalKinds> facts;
  std::string text = "A boss comes: {name}!";
  float seconds = 3;
  std::string sound = "boss_horn";
  rt::Ref<rt::SceneObject> banner;
  rt::Ref<rt::Text> label;
  rt::Ref<rt::AudioSource> audio;
  // The windows over the battle it waits for; none: it waits while the clock stands still.
  rt::Ref<const rt::CueBoard> board;

  void Start() override;
  void Update() override;

 private:
  void Arrived(Enemy& boss);
  bool Clear() const;
  rt::Connection link_;
  float left_ = 0;
};

// The guide: a tile for every kind, lit and named when met, a dark shape when not; a met kind's
// tile opens its page (its model turning, its numbers, the hits the defenders need now, its tip).
class AnimalGuide : public rt::Behaviour {
 public:
  std::array<AnimalFacts, kAnimalKinds> facts;
  std::vector<DefenderDamage> defenders;
  AnimalTexts texts;
  struct Tile {
    rt::Ref<rt::Button> button;
    rt::Ref<rt::Look> picture;
    rt::Ref<rt::Text> title;
  };
  std::array<Tile, kAnimalKinds> tiles;
  rt::Ref<rt::SceneObject> page;
  rt::Ref<rt::SceneObject> close;  // the guide's own close, out of sight while a page is open
  rt::Ref<rt::Look> pagePicture;
  rt::Ref<rt::Text> pageTitle, pageNumbers, pageHits, pageTip;

  void Open();
  void Close();
  void OpenPage(size_t kind);
  void ClosePage();
  // The kind on the page, or -1.
  int pageKind() const { return pageKind_; }

 private:
  void Refresh();
  int pageKind_ = -1;
};

}  // namespace vd
