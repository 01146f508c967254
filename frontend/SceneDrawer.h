#pragma once
// Builds one frame's drawing list from the engine's scene: the battlefield in perspective from
// the main camera (every shape turned into screen polygons and sorted back to front), then
// every UI canvas in its sorting order, then the immediate-mode labels. It only reads the
// scene; nothing in the game changes because it is drawn.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/CueDrawer.h"
#include "frontend/DrawList.h"
#include "frontend/FieldDrawer.h"
#include "frontend/Models.h"
#include "frontend/World.h"
#include "platform/Engine.h"
#include "platform/Look.h"
#include "platform/Scenery.h"

namespace fe {

struct DrawOptions {
  bool muted = false;    // shows the sound-off badge
  bool keyHints = true;  // key badges on the controls the keyboard presses
};

class SceneDrawer {
 public:
  SceneDrawer();

  void Build(rt::Engine& engine, DrawList& out, const DrawOptions& options = {});

 private:
  struct Seen {
    rt::Ref<const rt::SceneObject> object;  // a new object at a freed one's address is new
    double firstTime = 0;
    rt::Vec3 lastPosition{};
    float stride = 0;  // walking phase, advanced by the distance moved
    uint64_t frame = 0;
    bool fresh = false;  // first seen in this build
    // What the feedback on the field is keyed on, as last seen.
    bool dead = false;
    std::array<rt::Vec3, 6> trail{};  // a projectile's last places, newest first
    uint8_t trailLength = 0;
    // Where its model was drawn on the screen this build (top edge, left and right), so its
    // health bar stands clear above it.
    float top = 0, left = 0, right = 0;
    uint64_t drawnFrame = 0;
  };
  // Short-lived feedback on the field: a death's burst. Game time, so it stands still while
  // the clock does.
  struct Effect {
    enum class Type : uint8_t { Burst } type;
    rt::Vec3 at;
    double start;
    rt::Color color;
  };
  struct Moment {
    double now;  // game time
    uint64_t frame;
  };
  struct UiFrame;
  void WorldPass(rt::Engine& engine, DrawList& out);
  void DrawThing(World& world, const rt::SceneObject& o, const rt::Look& look, const Moment& at,
                 Lane& lane);
  void DrawFigure(World& world, const rt::SceneObject& o, const rt::Look& look, const Moment& at);
  void DrawProp(World& world, const rt::SceneObject& o, const rt::Look& look, double now);
  void DrawWinged(World& world, const rt::SceneObject& o, const rt::Look& look, double now);
  void DrawProjectile(World& world, const rt::SceneObject& o, const rt::Look& look,
                      const Moment& at);
  void DrawSpark(World& world, const rt::SceneObject& o, const rt::Look& look, const Moment& at);
  // A unit's bar over its model, in screen pixels, after every shape of the field so no body
  // hides it; a boss's also along the top of the screen with its name.
  void DrawHealthBars(World& world, const Moment& at, DrawList& out);
  void DrawBossPlates(rt::Engine& engine, DrawList& out);
  void DrawEffects(World& world, double now);
  // Notes what changed on a unit since the last build (a death, a delivery, its arrival) and
  // starts its feedback; returns how strongly the unit flashes now (0 to 1).
  float Feedback(const rt::SceneObject& o, const rt::Look& look, Seen& seen, double now);
  void UiPass(rt::Engine& engine, DrawList& out, const DrawOptions& options);
  void DrawUiGraphic(DrawList& out, rt::Graphic& g, const UiFrame& ui);
  void DrawUiText(DrawList& out, const rt::Text& text, rt::Rect r, const UiFrame& ui);
  void DrawControl(DrawList& out, const rt::Image& image, const rt::Button& button, rt::Rect r,
                   const UiFrame& ui);
  static void DrawUiImage(DrawList& out, const rt::Image& image, rt::Rect r, float scale);
  static void DrawGuiLabels(rt::Engine& engine, DrawList& out);
  static void DrawMutedBadge(DrawList& out, float scale);
  Seen& Track(const rt::SceneObject& o, double now, uint64_t frame);

  Models models_;
  FieldDrawer field_;
  rt::Ref<const rt::Scenery> scenery_;  // the field's place, as last found
  std::unordered_map<const rt::SceneObject*, Seen> seen_;
  // Reused from frame to frame.
  std::vector<WorldItem> items_, groundItems_;
  BackToFront backToFront_;
  std::vector<Vertex> vertices_;
  std::vector<const rt::SceneObject*> shortControls_, shortPrices_;
  // The controls with a key badge that something drawn over them (a panel) keeps from a press.
  std::vector<const rt::SceneObject*> coveredControls_;
  std::vector<rt::Rect> backdrops_;     // this pass's panels and control faces, drawn so far
  std::vector<rt::Graphic*> overCues_;  // this pass's elements kept for after the cues
  std::vector<Effect> effects_;
  std::vector<const rt::SceneObject*> bars_;  // this build's health bars, drawn last
  std::vector<WorldItem> barItems_;
  struct BossBar {
    const rt::SceneObject* bar;  // the unit's own bar, shown again at the top
    std::string title;
    float amount;
  };
  std::vector<BossBar> bosses_;
  CueDrawer cues_;
  View cueView_;            // the field's view, for the cues drawn over everything
  uint64_t lastFrame_ = 0;  // the engine frame of the last build
};

// How a control the purse cannot pay for is drawn: dimmed, its price in red.
inline constexpr rt::Color kShortTint{0.4f, 0.38f, 0.38f, 1};
inline constexpr rt::Color kShortPrice{1, 0.45f, 0.42f, 1};
// What a text that stands on the field (not on a panel or a control) is drawn on, so it reads
// over the brightest grass or sky.
inline constexpr rt::Color kTextBacking{0.04f, 0.04f, 0.06f, 0.9f};
// What is ready to use glows in this colour (the dragon's fire, a freed dragon's offer).
inline constexpr rt::Color kReady{0.45f, 0.95f, 0.35f, 1};
// The field's feedback: payouts in the energy colour, deliveries in the coin colour, the ring
// where a purchase appears.
inline constexpr rt::Color kEnergyColor{0.45f, 0.8f, 1, 1};
inline constexpr rt::Color kCoinColor{1, 0.84f, 0.2f, 1};
inline constexpr rt::Color kRingColor{1, 1, 0.75f, 1};
// Health bars: full, half and nearly gone; the dark outline and backing round them.
inline constexpr rt::Color kHealthFull{0.2f, 0.85f, 0.25f, 1};
inline constexpr rt::Color kHealthHalf{0.98f, 0.85f, 0.1f, 1};
inline constexpr rt::Color kHealthLow{0.92f, 0.12f, 0.1f, 1};
inline constexpr rt::Color kBarOutline{0.04f, 0.04f, 0.05f, 1};
inline constexpr rt::Color kBossPlate{0.07f, 0.07f, 0.09f, 1};
// The colour of a bar at `amount` (0 to 1) of full health: green through yellow to red.
rt::Color HealthColor(float amount);
// The ring round a chosen tab.
inline constexpr rt::Color kChosen{1, 0.95f, 0.55f, 1};

}  // namespace fe
