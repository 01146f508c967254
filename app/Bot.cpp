#include "app/Bot.h"

#include <charconv>
#include <map>

#include "app/Headless.h"
#include "battle/GameStats.h"
#include "platform/AdSdk.h"

namespace vd {
namespace {

// A simple, honest strategy: two workers early, then soldiers of the kinds that fit what is
// coming, the dragon whenever it is ready. It thinks twice a second.
class BasicBot final : public Bot {
 public:
  explicit BasicBot(rt::Engine& engine) : engine_(engine) {}

  void BeforeFrame() override {
    if (++frame_ % 30 != 0) return;
    // An ad over the game: watch it to its end, then close it, as a player would.
    if (Control(rt::kAdOverlayName)) {
      Press(rt::kAdCloseName);
      return;
    }
    const std::string screen = CurrentScreen(engine_);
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
    if (Usable("Shoot") && Press("Shoot")) return;
    if (workers_ < 2 && Buy("SpawnLabor")) {
      ++workers_;
      return;
    }
    Buy(SoldierFor(Threat()));
  }

 private:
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
    for (rt::SceneObject* e : engine_.FindGameObjectsWithTag("Enemy")) ++seen[e->name];
    std::string most;
    int count = 0;
    for (const auto& [name, n] : seen)
      if (n > count) most = name, count = n;
    return most;
  }

  static const char* SoldierFor(const std::string& enemy) {
    if (enemy.find("Boss") != std::string::npos || enemy == "Elephant" || enemy == "Bear")
      return "SpawnRifleman";  // damage against the tough ones
    if (enemy == "Cheetah") return "SpawnArcher";  // range against fast runners
    if (enemy == "Rhino") return "SpawnSpearman";
    return "SpawnSwordman";  // health to hold the line
  }

  rt::SceneObject* Control(std::string_view name) const { return engine_.Find(name); }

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
    if (price < 0 || GameStats::coins < price || !Usable(name)) return false;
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
};

}  // namespace

std::unique_ptr<Bot> MakeBot(std::string_view name, rt::Engine& engine, std::string& error) {
  if (name == "basic") return std::make_unique<BasicBot>(engine);
  error = "unknown bot \"" + std::string(name) + "\" (bots: basic)";
  return nullptr;
}

}  // namespace vd
