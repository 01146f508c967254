#include "app/Bot.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Headless.h"
#include "battle/GameStats.h"
#include "platform/AdSdk.h"
#include "platform/Random.h"

namespace vd {
namespace {

// A simple, honest strategy: two workers early, then soldiers of the kinds that fit what is
// coming, the dragon whenever it is ready. It thinks twice a second.
class BasicBot : public Bot {
 public:
  explicit BasicBot(rt::Engine& engine) : engine_(engine) {}

  void BeforeFrame() override {
    ++frame_;
    seen_.clear();
    // An ad over the game: watch it to its end, then close it, as a player would.
    if (frame_ % 30 == 0 && Control(rt::kAdOverlayName)) {
      Press(rt::kAdCloseName);
      return;
    }
    if (Shop()) return;
    if (!ThinkingNow()) return;
    const std::string_view screen = CurrentScreen(engine_);
    if (screen == "Pause") {
      Press("Resume");
      return;
    }
    if (screen == "Shop") {
      Press("Shop/Close");
      return;
    }
    if (screen == "Upgrade") {
      Press("Upgrade/Close");
      return;
    }
    if (screen != "Play") return;
    if (FollowTutorial()) return;
    Fight();
  }

 protected:
  // A chance for a bot that also spends energy to take over this frame; true when it did.
  virtual bool Shop() { return false; }
  // Whether the bot looks at the battle this frame: twice a second.
  virtual bool ThinkingNow() { return frame_ % 30 == 0; }
  // One decision on the running battle, past the tutorial.
  virtual void Fight() {
    if (Usable("Shoot") && Press("Shoot")) return;
    if (workers_ < 2 && Buy("SpawnLabor")) {
      ++workers_;
      return;
    }
    Buy(SoldierFor(Threat()));
  }

  // A first battle: do what the overlay's text asks (its step is what the player reads).
  bool FollowTutorial() {
    if (!Control("Tutorial")) return false;
    if (Control("TutorialDialog")) return Press("StepForward");
    switch (engine_.prefs().GetInt("tutorial", 0)) {
      case 0:
        return Press("SpawnLabor") && (++workers_, true);
      case 1:
        return Press("SpawnSwordman");
      case 2:
        return Press("ShowUI.3");
      default:
        return false;
    }
  }

  // The kind of enemy most of the field is made of, by the names a player reads off them.
  std::string Threat() const {
    std::map<std::string, int> seen;
    for (rt::SceneObject* e : engine_.FindGameObjectsWithTag("Enemy"))
      ++seen[e->name];
    std::string most;
    int count = 0;
    for (const auto& [name, n] : seen)
      if (n > count) most = name, count = n;
    return most;
  }

  static const char* SoldierFor(const std::string& enemy) {
    if (enemy.find("Boss") != std::string::npos || enemy == "Elephant" || enemy == "Bear")
      return "SpawnRifleman";                      // damage against the tough ones
    if (enemy == "Cheetah") return "SpawnArcher";  // range against fast runners
    if (enemy == "Rhino") return "SpawnSpearman";
    return "SpawnSwordman";  // health to hold the line
  }

  // The scene does not change while the bot thinks (its presses land next frame), so each
  // control is looked up once a frame.
  rt::SceneObject* Control(std::string_view name) const {
    for (const auto& [seenName, object] : seen_)
      if (seenName == name) return object;
    rt::SceneObject* o = engine_.Find(name);
    seen_.emplace_back(std::string(name), o);
    return o;
  }

  bool Usable(std::string_view name) const {
    rt::SceneObject* o = Control(name);
    auto* b = o ? o->GetComponent<rt::Button>() : nullptr;
    return b && b->interactable;
  }

  // The price a buy control shows, as a player reads it; -1 when it shows none.
  int Price(std::string_view name) const {
    rt::SceneObject* o = Control(name);
    if (!o) return -1;
    std::vector<rt::Text*> texts;
    o->GetComponentsInChildren(texts);
    for (rt::Text* t : texts) {
      const std::string& s = t->text;
      for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') continue;
        int value = 0;
        std::from_chars(s.data() + i, s.data() + s.size(), value);
        return value;
      }
    }
    return -1;
  }

  bool Buy(std::string_view name) {
    const int price = Price(name);
    if (price < 0 || GameStats::Get().coins < price || !Usable(name)) return false;
    return Press(name);
  }

  bool Press(std::string_view name) {
    rt::SceneObject* o = Control(name);
    auto* rect = o ? o->GetComponent<rt::RectTransform>() : nullptr;
    if (!rect) return false;
    const rt::Vec2 at = rect->ScreenRect().center();
    rt::InputEvent down{rt::InputEvent::Kind::PointerDown}, up{rt::InputEvent::Kind::PointerUp};
    down.position = up.position = at;
    engine_.Post(down);
    engine_.Post(up);
    return true;
  }

  rt::Engine& engine_;
  uint64_t frame_ = 0;
  int workers_ = 0;
  mutable std::vector<std::pair<std::string, rt::SceneObject*>> seen_;  // this frame's lookups
};

// The basic player who also spends energy: whenever no enemy is on the field (at a battle's
// start and between waves) it opens the upgrade screen and buys, one level at a time, the
// cheapest next level it can pay among the stats it cares about, earlier ones first on equal
// prices, so upgrades spread over the defence as the energy comes in. It reads levels and
// prices off the screen's labels and acts by pressing its tabs, one control a frame.
//
// Its rules (the defaults are its own): when it shops, how it picks, whether it frees the dragon.
struct ShopRules {
  bool freesDragon = true;
  int dragonReserve = 200;     // coins kept beyond the dragon's price
  bool atBattleStart = false;  // shops once as a battle starts, enemies or none
  bool onClearField = true;    // shops whenever no enemy is on the field
  bool byPlan = false;         // raises its list level by level, saving for the next in it
};

class UpgraderBot : public BasicBot {
 public:
  explicit UpgraderBot(rt::Engine& engine, ShopRules rules = {})
      : BasicBot(engine), rules_(rules) {}

 protected:
  bool Shop() override {
    if (!shopping_ && frame_ % 30 != 0) return false;  // it only looks twice a second
    const std::string_view screen = CurrentScreen(engine_);
    if (screen == "Victory" || screen == "Defeat") shoppedThisBattle_ = false;
    if (!shopping_) {
      if (screen != "Play" || Control("Tutorial")) return false;
      if (rules_.freesDragon && FreeTheDragon()) return true;
      // At a battle's start it does not wait for a clear field: the screen stops the clock.
      const bool start = rules_.atBattleStart && !shoppedThisBattle_;
      if (!start && (!rules_.onClearField || engine_.FindWithTag("Enemy"))) return false;
      if (GameStats::Get().energy < CheapestWanted() || !Press("ShowUI.3")) return false;
      shopping_ = true;
      opening_ = 0;
      defence_ = stat_ = 0;  // press both tabs again: the screen keeps its own choice
      return true;
    }
    if (screen != "Upgrade") {
      if (screen == "Play" && ++opening_ < 5) return true;  // the press lands next frame
      shopping_ = false;
      return false;
    }
    const std::optional<size_t> next = NextPair();
    if (!next) {
      Press("Upgrade/Close");
      shopping_ = false;
      shoppedThisBattle_ = true;
      return true;
    }
    const Pair& pair = kWanted[*next];
    if (defence_ != pair.defence) {
      defence_ = pair.defence;
      return Press(std::string("SetDefenceType.") + std::to_string(pair.defence)) || Stop();
    }
    // A stat the defender has no upgrade for has no tab: nothing is on sale there. The look
    // takes the moment a press would have.
    const std::string statTab = "SetUpgradeType." + std::to_string(pair.stat);
    const bool offered = Control(statTab) != nullptr;
    if (stat_ != pair.stat) {
      stat_ = pair.stat;
      return !offered || Press(statTab) || Stop();
    }
    Known& known = known_[*next];
    if (!known.read) {
      known.read = true;
      known.level = offered ? LeadingNumber(Label("InfoLevel")) : -1;
      known.price = offered ? LeadingNumber(Label("InfoCost")) : 0;
      return true;
    }
    known.read = false;  // read it back after the purchase
    return Press("Upgrade") || Stop();
  }

 private:
  // Where the dragon is offered: free it once the purse holds its price and a soldier or two
  // more, through its panel (open, unlock, close: one press every half second). A freed
  // dragon's offer has left the HUD.
  bool FreeTheDragon() {
    const int kReserve = rules_.dragonReserve;
    switch (unlock_) {
      case 0: {
        if (engine_.prefs().GetInt("DragonP", 0) == 1) return false;
        const int price = DragonPrice();
        if (price < 0 || !Usable("ShwDrgnUnlkPnl") || GameStats::Get().coins <= price + kReserve)
          return false;
        unlock_ = 1;
        return Press("ShwDrgnUnlkPnl");
      }
      case 1:
        unlock_ = 2;
        return Press("UnlockDragon");
      default:
        // A freed dragon's panel has closed by itself; the look at it takes the moment all
        // the same.
        unlock_ = 0;
        if (Control("DrgnUnlkPnl/Close")) Press("DrgnUnlkPnl/Close");
        return true;
    }
  }

  // The price on the dragon's offer, as a player reads it; -1 where none is offered.
  int DragonPrice() const {
    rt::SceneObject* offer = Control("ShwDrgnUnlkPnl");
    rt::SceneObject* parent = offer ? offer->parent() : nullptr;
    rt::SceneObject* price = parent ? parent->FindChild("Price") : nullptr;
    auto* text = price ? price->GetComponent<rt::Text>() : nullptr;
    if (!text) return -1;
    const std::string& s = text->text;
    const size_t digit = s.find_first_of("0123456789");
    return digit == std::string::npos ? -1 : LeadingNumber(s.substr(digit));
  }

  struct Pair {
    int defence, stat;  // the tabs' numbers: Archer .. Dragon, Health .. Speed
  };
  // What a player who fights with the basic strategy wants most, first.
  static constexpr std::array<Pair, 22> kWanted{{
      {2, 2}, {3, 1}, {2, 4}, {1, 2}, {1, 3}, {4, 2}, {3, 2}, {2, 1}, {1, 4}, {4, 1}, {5, 2},
      {5, 4}, {6, 4}, {2, 3}, {3, 4}, {4, 4}, {6, 2}, {1, 1}, {4, 3}, {5, 3}, {5, 1}, {3, 3},
  }};
  struct Known {
    bool read = false;
    int level = 0, price = 0;
  };

  bool Wanted(const Known& k) const { return k.read && k.level < 4 && k.price > 0; }

  int CheapestWanted() const {
    int cheapest = std::numeric_limits<int>::max();
    for (const Known& k : known_) {
      if (!k.read) return 0;  // not looked at yet
      if (Wanted(k)) cheapest = std::min(cheapest, k.price);
    }
    if (const std::optional<size_t> planned = Planned(); rules_.byPlan)
      return planned ? known_[*planned].price : std::numeric_limits<int>::max();
    return cheapest;
  }

  // By plan: the first wanted pair at the lowest level reached among them.
  std::optional<size_t> Planned() const {
    std::optional<size_t> best;
    for (size_t i = 0; i < known_.size(); ++i)
      if (Wanted(known_[i]) && (!best || known_[i].level < known_[*best].level)) best = i;
    return best;
  }

  // The first pair not read yet, else the cheapest affordable one (by plan: the planned one
  // once affordable), else none.
  std::optional<size_t> NextPair() const {
    for (size_t i = 0; i < known_.size(); ++i)
      if (!known_[i].read) return i;
    if (rules_.byPlan) {
      const std::optional<size_t> planned = Planned();
      if (planned && known_[*planned].price <= GameStats::Get().energy) return planned;
      return std::nullopt;
    }
    std::optional<size_t> best;
    for (size_t i = 0; i < known_.size(); ++i)
      if (Wanted(known_[i]) && known_[i].price <= GameStats::Get().energy &&
          (!best || known_[i].price < known_[*best].price))
        best = i;
    return best;
  }

  std::string Label(std::string_view name) const {
    rt::SceneObject* o = Control(name);
    auto* text = o ? o->GetComponent<rt::Text>() : nullptr;
    return text ? text->text : std::string();
  }

  static int LeadingNumber(const std::string& s) {
    int value = -1;
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
  }

  // A control that is not there: leave the screen as it is and try again later.
  bool Stop() {
    shopping_ = false;
    return false;
  }

  const ShopRules rules_;
  std::array<Known, kWanted.size()> known_{};
  bool shopping_ = false, shoppedThisBattle_ = false;
  int opening_ = 0, defence_ = 0, stat_ = 0, unlock_ = 0;
};

// Players who stand for people, their choices drawn from a generator seeded from the run's, so a
// run repeats. The novice sticks to one kind of soldier, thinks every 2 to 4 s, never upgrades
// and never frees the dragon; the casual player mixes soldiers and workers, thinks every 1 to 2
// s, spends its energy on the cheapest upgrades at each battle's start and frees the dragon as
// soon as it can; the expert buys for what is on the field, upgrades level by level along a
// plan, keeps the dragon's fire for crowds and bosses and calls a wave early when it can.
enum class Person { Novice, Casual, Expert };

class PersonBot final : public UpgraderBot {
 public:
  PersonBot(rt::Engine& engine, Person who)
      : UpgraderBot(engine, RulesOf(who)),
        who_(who),
        rng_(static_cast<uint64_t>(engine.random().Range(0, std::numeric_limits<int>::max()))) {}

 protected:
  bool ThinkingNow() override {
    if (frame_ < nextThought_) return false;
    switch (who_) {
      case Person::Novice:
        nextThought_ = frame_ + static_cast<uint64_t>(rng_.Range(120, 241));
        break;
      case Person::Casual:
        nextThought_ = frame_ + static_cast<uint64_t>(rng_.Range(60, 121));
        break;
      case Person::Expert:
        nextThought_ = frame_ + 30;
        break;
    }
    return true;
  }

  void Fight() override {
    switch (who_) {
      case Person::Novice:
        return Novice();
      case Person::Casual:
        return Casual();
      case Person::Expert:
        return Expert();
    }
  }

 private:
  static constexpr std::array<const char*, 4> kSoldiers{"SpawnArcher", "SpawnRifleman",
                                                        "SpawnSwordman", "SpawnSpearman"};

  static ShopRules RulesOf(Person who) {
    ShopRules rules;
    rules.freesDragon = who != Person::Novice;
    rules.dragonReserve = who == Person::Casual ? 0 : 200;
    rules.atBattleStart = who != Person::Novice;
    rules.onClearField = who == Person::Expert;
    rules.byPlan = who == Person::Expert;
    return rules;
  }

  const char* AnySoldier() { return kSoldiers[static_cast<size_t>(rng_.Range(0, 4))]; }

  void Novice() {
    if (!favourite_) favourite_ = AnySoldier();
    Buy(favourite_);
  }

  void Casual() {
    const size_t enemies = engine_.FindGameObjectsWithTag("Enemy").size();
    if (enemies >= 3 && Usable("Shoot") && Press("Shoot")) return;
    if (workers_ < 3 && rng_.Value() < 0.3f && Buy("SpawnLabor")) {
      ++workers_;
      return;
    }
    const std::string threat = Threat();
    Buy(threat.empty() || rng_.Value() < 0.4f ? AnySoldier() : SoldierFor(threat));
  }

  void Expert() {
    const std::vector<rt::SceneObject*> enemies = engine_.FindGameObjectsWithTag("Enemy");
    const bool boss = std::any_of(enemies.begin(), enemies.end(), [](rt::SceneObject* e) {
      return e->name.find("Boss") != std::string::npos;
    });
    if ((boss || enemies.size() >= 4) && Usable("Shoot") && Press("Shoot")) return;
    if (workers_ < 3 && Buy("SpawnLabor")) {
      ++workers_;
      return;
    }
    // A clear field and a purse for two soldiers: the next wave may as well come now.
    if (enemies.empty() && Usable("CallNextWave") &&
        GameStats::Get().coins >= 2 * Price("SpawnSwordman") && Press("CallNextWave"))
      return;
    Buy(SoldierFor(Threat()));
  }

  const Person who_;
  rt::Random rng_;
  uint64_t nextThought_ = 0;
  const char* favourite_ = nullptr;
};

}  // namespace

std::string_view BotNames() {
  return "basic, upgrader, novice, casual, expert";
}

bool IsBotName(std::string_view name) {
  return name == "basic" || name == "upgrader" || name == "novice" || name == "casual" ||
         name == "expert";
}

std::unique_ptr<Bot> MakeBot(std::string_view name, rt::Engine& engine, std::string& error) {
  if (name == "basic") return std::make_unique<BasicBot>(engine);
  if (name == "upgrader") return std::make_unique<UpgraderBot>(engine);
  if (name == "novice") return std::make_unique<PersonBot>(engine, Person::Novice);
  if (name == "casual") return std::make_unique<PersonBot>(engine, Person::Casual);
  if (name == "expert") return std::make_unique<PersonBot>(engine, Person::Expert);
  error = "unknown bot \"" + std::string(name) + "\" (bots: " + std::string(BotNames()) + ")";
  return nullptr;
}

}  // namespace vd
