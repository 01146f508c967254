// The drawing list of small scenes built here: what is drawn, where, and in which order. The
// field's things are told by their looks alone: no class of the game's is in these scenes.
#include "frontend/SceneDrawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "frontend/UiLooks.h"
#include "platform/Look.h"
#include "platform/Physics.h"
#include "support/EngineFixture.h"

namespace {

using fe::Command;
using fe::CommandKind;
using fe::Layer;

// Shared ground for these tests: each puts objects into the fixture's engine, runs a frame, builds
// a drawing list with Draw and then picks out the commands whose source is one of its objects.
// Nothing is rasterised; positions, colours and order are read straight from the commands and the
// vertices they index.
class SceneDrawerTest : public vdtest::EngineTest {
 protected:
  SceneDrawerTest() {
    // The camera at the origin looking along +z: right on the screen is +x, up is +y.
    auto& o = engine.CreateObject("Main Camera");
    o.tag = "MainCamera";
    camera = &o.AddComponent<rt::Camera>();
  }

  // Builds a fresh list from the scene as it stands and does not advance the engine. A test that
  // changes a look or a button and calls this without a frame in between checks that the change is
  // read at drawing time.
  fe::DrawList Draw() {
    fe::DrawList list;
    drawer.Build(engine, list);
    return list;
  }

  // Matches by the identity of the source object, so commands of its children are not included,
  // and keeps the list's order. The pointers lead into the given list: hold that list in a local
  // for as long as they are used.
  static std::vector<const Command*> From(const fe::DrawList& list, const rt::SceneObject& o) {
    std::vector<const Command*> out;
    for (const Command& c : list.commands)
      if (c.source == &o) out.push_back(&c);
    return out;
  }
  // An absent object gives the largest size_t, which compares as later than every real index. In
  // EXPECT_LT that fails on the left side and passes on the right, so check first that an object
  // on the right was drawn.
  static size_t FirstIndex(const fe::DrawList& list, const rt::SceneObject& o) {
    for (size_t i = 0; i < list.commands.size(); ++i)
      if (list.commands[i].source == &o) return i;
    return std::numeric_limits<size_t>::max();
  }
  // Together with FirstIndex this proves that two objects do not interleave: the last command of
  // one must come before the first of the other. Absent objects give the same largest value as
  // there.
  static size_t LastIndex(const fe::DrawList& list, const rt::SceneObject& o) {
    size_t last = std::numeric_limits<size_t>::max();
    for (size_t i = 0; i < list.commands.size(); ++i)
      if (list.commands[i].source == &o) last = i;
    return last;
  }
  // The middle of every corner of the object's polygons.
  static rt::Vec2 Centre(const fe::DrawList& list, const rt::SceneObject& o) {
    // Each command adds its own corners, so a corner shared by two polygons counts twice and the
    // result leans towards the finely divided parts. It is a rough middle, to be compared with
    // generous tolerances. An object without corners gives {-1, -1} rather than a division by
    // zero.
    rt::Vec2 sum{};
    int n = 0;
    for (const Command* c : From(list, o))
      for (uint32_t i = 0; i < c->count; ++i) {
        sum = sum + rt::Vec2{list.vertices[c->first + i].x, list.vertices[c->first + i].y};
        ++n;
      }
    return n ? sum * (1.0f / static_cast<float>(n)) : rt::Vec2{-1, -1};
  }

  // A thing on the field that looks like `shape`, drawn as `model`.
  rt::Look& Thing(std::string name, rt::Look::Shape shape, std::string model, rt::Vec3 at,
                  rt::SceneObject* parent = nullptr) {
    // The position is local, so with a parent it is an offset from that parent. The look is
    // returned because tests mostly set its fields; its object is reached through gameObject().
    auto& o = engine.CreateObject(std::move(name), parent);
    o.localPosition = at;
    auto& look = o.AddComponent<rt::Look>();
    look.shape = shape;
    look.model = std::move(model);
    return look;
  }
  rt::SceneObject& Lock(rt::Vec3 at) {
    return Thing("Padlock", rt::Look::Shape::Prop, "lock", at).gameObject();
  }

  rt::SceneObject& Canvas(int order) {
    // The sorting order alone tells canvases apart here, as all of them carry the same name.
    auto& o = engine.CreateObject("Canvas");
    o.AddComponent<rt::Canvas>().sortingOrder = order;
    return o;
  }
  rt::SceneObject& Element(rt::SceneObject& parent, std::string name, rt::Vec2 at, rt::Vec2 size) {
    auto& o = engine.CreateObject(std::move(name), &parent);
    // Offsets nest and are in canvas units with y growing downwards: an element at {20, 20} in a
    // panel at {100, 50} stands at {120, 70} on the canvas, before any scaling to the screen.
    o.AddComponent<rt::RectTransform>().Place({0, 0}, at, size);
    return o;
  }

  // Borrowed from the engine: once a test has destroyed the camera's object, this must not be used
  // again.
  rt::Camera* camera;
  fe::SceneDrawer drawer;
};

TEST_F(SceneDrawerTest, ShapesLandWhereTheCameraSeesThem) {
  auto& ahead = Lock({0, 0, 30});
  auto& right = Lock({6, 2, 30});
  Frames(1);
  const auto list = Draw();
  for (const rt::SceneObject* o : {&ahead, &right}) {
    ASSERT_FALSE(From(list, *o).empty()) << o->name;
    // The projected point is that of the object's origin, while Centre averages the corners of its
    // model, hence margins of 40 and 60 pixels instead of an exact match.
    const rt::Vec3 expected = camera->WorldToScreenPoint(o->position());
    const rt::Vec2 centre = Centre(list, *o);
    EXPECT_NEAR(centre.x, expected.x, 40);
    EXPECT_NEAR(centre.y, expected.y, 60);
  }
  // These two comparisons catch a mirrored axis, which the margins above might let through for
  // shapes near the middle. World y grows upwards and screen y downwards, so the higher lock has
  // the smaller y.
  EXPECT_GT(Centre(list, right).x, Centre(list, ahead).x);
  EXPECT_LT(Centre(list, right).y, Centre(list, ahead).y);  // higher up: nearer the top
}

TEST_F(SceneDrawerTest, FartherShapesAreDrawnBeforeNearerOnesWhateverTheCreationOrder) {
  // Made in the opposite order to the one expected, so a list that merely followed creation would
  // fail.
  auto& nearer = Lock({0, 0, 15});
  auto& farther = Lock({0.5f, 0, 60});
  Frames(1);
  const auto list = Draw();
  ASSERT_FALSE(From(list, nearer).empty());
  ASSERT_FALSE(From(list, farther).empty());
  // Both were checked to be present, so this means that every command of the far lock precedes
  // every one of the near lock, not just that they start in that order.
  EXPECT_LT(LastIndex(list, farther), FirstIndex(list, nearer));
  for (const Command* c : From(list, nearer))
    EXPECT_EQ(c->layer, Layer::World);
}

TEST_F(SceneDrawerTest, WhatIsBehindTheCameraIsNotDrawnAndWhatStraddlesItIsCut) {
  // Wholly behind the near plane, so it must leave no command at all, unlike the next one, which
  // the plane cuts through.
  auto& behind = Lock({0, 0, -10});
  auto& beside = Lock({0, 0, 0});  // around the camera itself: only its front part shows
  Frames(1);
  const auto list = Draw();
  EXPECT_TRUE(From(list, behind).empty());
  for (const Command* c : From(list, beside))
    for (uint32_t i = 0; i < c->count; ++i) {
      // Cut at the near plane, no corner is thrown to infinity or mirrored.
      EXPECT_TRUE(std::isfinite(list.vertices[c->first + i].x));
      // A corner divided by a depth close to zero would be finite and still enormous, so a bound
      // is needed besides the finiteness check.
      EXPECT_LT(std::abs(list.vertices[c->first + i].y), 1e6f);
    }
}

// The soldiers' slots are where soldiers go; nothing marks them on the field.
TEST_F(SceneDrawerTest, TheFieldShowsNoMarkerOfASoldiersSlot) {
  // A battle's field: ground and lane.
  Thing("Start", rt::Look::Shape::None, "", {0, -5, 20}).lane = rt::Look::Lane::Start;
  auto& slot = engine.CreateObject("Archer");  // a place named after its soldier, with no look
  slot.localPosition = {0, -5, 30};
  // A visible lock at the very place of the slot: without it, an empty result for the slot could
  // just mean that the place is out of view.
  auto& near = Lock({0, -5, 30});
  Frames(1);
  const auto list = Draw();
  EXPECT_FALSE(From(list, near).empty()) << "the slot's place is in view";
  EXPECT_TRUE(From(list, slot).empty());
}

TEST_F(SceneDrawerTest, WithoutACameraOnlyTheInterfaceIsDrawn) {
  engine.Destroy(camera->gameObject());
  // Something that would be drawn in the world if there were a camera, so that the layer check
  // below has a command to catch.
  Lock({0, 0, 30});
  auto& canvas = Canvas(0);
  auto& label = Element(canvas, "Label", {10, 10}, {200, 50});
  label.AddComponent<rt::Text>().text = "Hello";
  Frames(1);
  const auto list = Draw();
  for (const Command& c : list.commands)
    EXPECT_EQ(c.layer, Layer::Ui);
  // Keeps the loop above from passing on an empty list.
  EXPECT_FALSE(From(list, label).empty());
}

TEST_F(SceneDrawerTest, CanvasesAreDrawnInTheirSortingOrderAndTextsWhereTheirRectsAre) {
  // The canvas scale becomes 960 / 1920 = 0.5, and the numbers expected below are halves: the
  // panel's x 100 gives 50 and its width 600 gives 300; the title's corner (100 + 20, 50 + 20)
  // gives (60, 35); font size 40 gives 20.
  engine.SetScreenSize(960, 540);  // half the reference canvas
  auto& overlay = Canvas(10);      // made first, drawn last
  auto& ad = Element(overlay, "Ad", {0, 0}, {400, 300});
  ad.AddComponent<rt::Image>().color = {0, 0, 1, 1};
  auto& hud = Canvas(0);
  auto& panel = Element(hud, "Panel", {100, 50}, {600, 400});
  panel.AddComponent<rt::Image>().color = {1, 0, 0, 1};
  auto& title = Element(panel, "Title", {20, 20}, {300, 80});
  auto& text = title.AddComponent<rt::Text>();
  text.text = "Paused";
  text.fontSize = 40;
  text.alignment = rt::Text::Align::Left;
  Frames(1);
  const auto list = Draw();

  // A child is drawn over its parent, and a whole canvas is finished before the next in sorting
  // order begins.
  EXPECT_LT(LastIndex(list, panel), FirstIndex(list, title));
  EXPECT_LT(LastIndex(list, title), FirstIndex(list, ad));
  const auto panelRects = From(list, panel);
  ASSERT_EQ(panelRects.size(), 1u);
  EXPECT_EQ(panelRects[0]->kind, CommandKind::Rect);
  EXPECT_FLOAT_EQ(panelRects[0]->rect.x, 50);
  EXPECT_FLOAT_EQ(panelRects[0]->rect.width, 300);
  const Command* caption = nullptr;
  // The title may yield further text commands in other colours; the one in the default text colour
  // is the caption itself.
  for (const Command* c : From(list, title))
    if (c->kind == CommandKind::Text && c->color == rt::Color{}) caption = c;
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text, "Paused");
  EXPECT_FLOAT_EQ(caption->fontSize, 20);  // scaled with the canvas, never stretched
  EXPECT_FLOAT_EQ(caption->rect.x, 60);
  EXPECT_FLOAT_EQ(caption->rect.y, 35);
  EXPECT_EQ(caption->align, rt::Text::Align::Left);
}

TEST_F(SceneDrawerTest, HiddenAndSeeThroughElementsDrawNothing) {
  // Three separate reasons to draw nothing: an inactive object, an image of zero alpha and a text
  // without characters. Each element is otherwise an ordinary visible one.
  auto& hud = Canvas(0);
  auto& hidden = Element(hud, "Hidden", {0, 0}, {100, 100});
  hidden.AddComponent<rt::Image>();
  hidden.SetActive(false);
  auto& clear = Element(hud, "DragPanel", {0, 0}, {100, 100});
  clear.AddComponent<rt::Image>().color = {1, 1, 1, 0};
  auto& empty = Element(hud, "Empty", {0, 0}, {100, 100});
  empty.AddComponent<rt::Text>();
  Frames(1);
  const auto list = Draw();
  EXPECT_TRUE(From(list, hidden).empty());
  EXPECT_TRUE(From(list, clear).empty());
  EXPECT_TRUE(From(list, empty).empty());
}

TEST_F(SceneDrawerTest, ImagesShowTheirFillAmount) {
  // The bar is 200 by 100 at (100, 100). A quarter filled sideways is 200 * 0.25 = 50 wide from
  // the left; a quarter filled upwards is 25 high and so starts at y 100 + 75 = 175. Without a
  // fill method the amount is ignored, and 1.7 counts as 1.
  const struct {
    rt::Image::Fill method;
    float amount;
    rt::Rect drawn;  // for the straight fills
  } cases[] = {
      {rt::Image::Fill::None, 0.3f, {100, 100, 200, 100}},
      {rt::Image::Fill::Horizontal, 0.25f, {100, 100, 50, 100}},
      {rt::Image::Fill::Vertical, 0.25f, {100, 175, 200, 25}},    // rises from the bottom
      {rt::Image::Fill::Horizontal, 1.7f, {100, 100, 200, 100}},  // clamped
  };
  auto& hud = Canvas(0);
  for (const auto& c : cases) {
    auto& o = Element(hud, "Bar", {100, 100}, {200, 100});
    auto& image = o.AddComponent<rt::Image>();
    image.fillMethod = c.method;
    image.fillAmount = c.amount;
    Frames(1);
    const auto list = Draw();
    const auto drawn = From(list, o);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0]->rect.y, c.drawn.y);
    EXPECT_FLOAT_EQ(drawn[0]->rect.width, c.drawn.width);
    EXPECT_FLOAT_EQ(drawn[0]->rect.height, c.drawn.height);
    // The bars of all cases share one place, so each is switched off before the next is made.
    o.SetActive(false);
  }
}

TEST_F(SceneDrawerTest, ARadialFillCoversItsShareOfTheCircleFromTheTopClockwise) {
  auto& hud = Canvas(0);
  auto& o = Element(hud, "Cooldown", {100, 100}, {200, 200});
  auto& image = o.AddComponent<rt::Image>();
  image.fillMethod = rt::Image::Fill::Radial;
  // The circle's centre is at x 100 + 200 / 2 = 200. Half a turn clockwise from the top sweeps the
  // right side, so no corner may lie left of 200 but for rounding. An amount of zero must give no
  // commands, not a degenerate sliver.
  for (float amount : {0.0f, 0.5f}) {
    image.fillAmount = amount;
    Frames(1);
    const auto list = Draw();
    const auto drawn = From(list, o);
    if (amount == 0) {
      EXPECT_TRUE(drawn.empty());
      continue;
    }
    ASSERT_FALSE(drawn.empty());
    for (const Command* c : drawn)
      for (uint32_t i = 0; i < c->count; ++i)
        EXPECT_GE(list.vertices[c->first + i].x, 200 - 0.01f);  // the right half only
  }
}

TEST_F(SceneDrawerTest, ButtonsLookDifferentNormalHoveredPressedAndDisabled) {
  auto& hud = Canvas(0);
  auto& o = Element(hud, "Resume", {100, 100}, {300, 100});
  o.AddComponent<rt::Image>().sprite = "button";
  auto& button = o.AddComponent<rt::Button>();
  Frames(1);
  // The face is the third shape of the button (under it its edge and its drop).
  auto face = [&](const fe::DrawList& list) {
    const auto drawn = From(list, o);
    EXPECT_GE(drawn.size(), 3u);
    return drawn.size() >= 3 ? *drawn[2] : Command{};
  };
  const auto normalList = Draw();
  const Command normal = face(normalList);

  // The point is the middle of the button, which spans x 100 to 400 and y 100 to 200. The event is
  // posted first and the frame after it lets the button react.
  engine.Post({rt::InputEvent::Kind::PointerMove, {250, 150}});
  Frames(1);
  const Command hover = face(Draw());
  EXPECT_GT(hover.color.r + hover.color.g + hover.color.b,
            normal.color.r + normal.color.g + normal.color.b);

  engine.Post({rt::InputEvent::Kind::PointerDown, {250, 150}});
  Frames(1);
  const auto pressedList = Draw();
  const Command pressed = face(pressedList);
  // Compared with the normal face and not the hovered one: pressing must darken the button below
  // its resting colour, though the pointer still hovers over it.
  EXPECT_LT(pressed.color.r + pressed.color.g + pressed.color.b,
            normal.color.r + normal.color.g + normal.color.b);
  EXPECT_EQ(pressed.kind, CommandKind::RoundedRect);
  EXPECT_GT(pressed.rect.y, normal.rect.y);  // pushed in
  // Let go before the button is disabled, so that the last check sees the disabled look and not a
  // press still held.
  engine.Post({rt::InputEvent::Kind::PointerUp, {250, 150}});

  button.interactable = false;
  Frames(1);
  const Command disabled = face(Draw());
  // Equal channels mean grey, whatever its brightness.
  EXPECT_FLOAT_EQ(disabled.color.r, disabled.color.g);  // grey
  EXPECT_FLOAT_EQ(disabled.color.g, disabled.color.b);
}

TEST_F(SceneDrawerTest, ACaptionFadesWithItsDisabledButton) {
  auto& hud = Canvas(0);
  auto& o = Element(hud, "Upgrade", {100, 100}, {300, 100});
  o.AddComponent<rt::Image>().sprite = "button";
  auto& button = o.AddComponent<rt::Button>();
  auto& caption = Element(o, "Caption", {0, 0}, {300, 100});
  caption.AddComponent<rt::Text>().text = "Upgrade";
  // Takes the strongest alpha among the caption's commands, so all of them have to fade for the
  // result to drop. A caption that is not drawn gives 0, which the first expectation of 1 rules
  // out.
  auto alpha = [&] {
    float a = 0;
    const auto list = Draw();
    for (const Command* c : From(list, caption))
      a = std::max(a, c->color.a);
    return a;
  };
  Frames(1);
  EXPECT_FLOAT_EQ(alpha(), 1);
  button.interactable = false;
  // No frame runs after the button is disabled: the fade has to come from the button's state at
  // drawing time, and from the parent, since the caption itself has not changed.
  EXPECT_LT(alpha(), 0.7f);
}

TEST_F(SceneDrawerTest, ControlsTheKeyboardPressesCarryTheirKey) {
  auto& hud = Canvas(0);
  // Makes a button whose name alone varies and returns the text drawn by the button itself. There
  // is no caption child, so any text is the key badge; without a badge the string stays empty.
  auto badge = [&](std::string name) {
    auto& o = Element(hud, name, {100, 100}, {180, 140});
    o.AddComponent<rt::Image>().sprite = "button";
    o.AddComponent<rt::Button>();
    Frames(1);
    std::string key;
    const auto list = Draw();
    for (const Command* c : From(list, o))
      if (c->kind == CommandKind::Text) key = c->text;
    // All buttons use the same rectangle; one left active would lie under the next, and covering
    // affects how badges are drawn.
    o.SetActive(false);
    return key;
  };
  EXPECT_EQ(badge("SpawnArcher"), "1");
  EXPECT_EQ(badge("SpawnSpearman"), "4");
  EXPECT_EQ(badge("SpawnLabor"), "W");
  EXPECT_EQ(badge("ShowUI.5"), "P");
  EXPECT_EQ(badge("FastForward"), "F");
  EXPECT_EQ(badge("CycleSpeed"), "T");
  EXPECT_EQ(badge("CallNextWave"), "N");
  // A control without a key of its own gets no badge, rather than an empty or a wrong one.
  EXPECT_EQ(badge("Victory/Home"), "");
}

// A key badge steps back with its control when the key would press nothing: the control is
// disabled, done, or under a panel a press reaches first; over a panel on a lower canvas, under
// a picture that lets presses through or under its own caption it stays bright.
TEST_F(SceneDrawerTest, AKeyBadgeDimsWithItsDisabledOrCoveredControl) {
  // Where the covering element stands in relation to the control. Panel and SeeThrough are on the
  // canvas above, PanelBelow on the one beneath, and OwnCaption is a child of the control.
  enum class Over { None, Panel, PanelBelow, SeeThrough, OwnCaption };
  const struct {
    const char* what;
    bool interactable, done;
    Over over;
    bool dimmed;
  } cases[] = {
      {"usable", true, false, Over::None, false},
      {"disabled", false, false, Over::None, true},
      {"done", true, true, Over::None, true},
      {"under a panel", true, false, Over::Panel, true},
      {"disabled under a panel", false, false, Over::Panel, true},
      {"over a panel on a lower canvas", true, false, Over::PanelBelow, false},
      {"under a picture presses go through", true, false, Over::SeeThrough, false},
      {"under its own caption", true, false, Over::OwnCaption, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Three canvases with the control on the middle one, so that the same full-size panel can be
    // put above or below it by choice of canvas alone.
    auto& low = Canvas(0);
    auto& hud = Canvas(1);
    auto& high = Canvas(2);
    auto& o = Element(hud, "SpawnLabor", {100, 100}, {180, 140});
    o.AddComponent<rt::Image>().sprite = "button";
    o.AddComponent<rt::Button>().interactable = c.interactable;
    if (c.done) o.AddComponent<rt::Look>().done = true;
    rt::SceneObject* cover = nullptr;
    if (c.over == Over::Panel || c.over == Over::SeeThrough)
      cover = &Element(high, "Panel", {0, 0}, {1920, 1080});
    if (c.over == Over::PanelBelow) cover = &Element(low, "Panel", {0, 0}, {1920, 1080});
    if (cover) {
      auto& image = cover->AddComponent<rt::Image>();
      image.color = {0, 0, 0, 0.6f};
      // Whether presses are stopped decides the dimming, not how the panel looks: Panel and
      // SeeThrough have the same size and the same alpha of 0.6 and differ in this flag only.
      image.raycastTarget = c.over != Over::SeeThrough;
    }
    if (c.over == Over::OwnCaption)
      Element(o, "Caption", {0, 0}, {180, 140}).AddComponent<rt::Text>().text = "Worker";
    Frames(1);
    const auto list = Draw();
    const Command* key = nullptr;
    const Command* plate = nullptr;
    // The plate is the last rounded rectangle before the key's text. The button's own rounded
    // shapes come earlier and are overwritten one by one; once the key is found, later shapes no
    // longer count.
    for (const Command* command : From(list, o)) {
      if (command->kind == CommandKind::Text && command->text == "W") key = command;
      if (command->kind == CommandKind::RoundedRect && !key) plate = command;
    }
    ASSERT_TRUE(key);
    ASSERT_TRUE(plate);
    EXPECT_EQ(key->color, c.dimmed ? fe::kDimBadgeKey : fe::kBadgeKey);
    EXPECT_EQ(plate->color, c.dimmed ? fe::kDimBadgePlate : fe::kBadgePlate);
    // A panel left over from one case would cover the control of the next. The frame after this
    // lets the engine finish with the destroyed canvases.
    for (rt::SceneObject* canvas : {&low, &hud, &high})
      engine.Destroy(*canvas);
    Frames(1);
  }
  // The table compares colours by name and would also pass if the dim and bright constants were
  // equal; these two lines require that dimming really shows.
  EXPECT_LT(fe::kDimBadgeKey.a, fe::kBadgeKey.a);
  EXPECT_LT(fe::kDimBadgePlate.a, fe::kBadgePlate.a);
}

TEST_F(SceneDrawerTest, AHealthBarFacesTheCameraAndShowsTheHealthLeft) {
  auto& unit = engine.CreateObject("Unit");
  unit.localPosition = {0, 0, 20};
  // The bar hangs 2 above the unit as its child, and the fill is a child of the bar with an image
  // but no place of its own. Background and health are thus told apart by their source objects.
  auto& bar = Thing("Bar", rt::Look::Shape::HealthBar, "", {0, 2, 0}, &unit).gameObject();
  auto& fill = engine.CreateObject("Fill", &bar);
  auto& image = fill.AddComponent<rt::Image>();
  image.fillMethod = rt::Image::Fill::Horizontal;
  image.fillAmount = 0.25f;
  Frames(1);
  const auto list = Draw();
  const auto back = From(list, bar);
  const auto health = From(list, fill);
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(health.size(), 1u);
  EXPECT_LT(FirstIndex(list, bar), FirstIndex(list, fill));
  // Relies on the first two vertices being the ends of the top edge, from left to right.
  auto width = [&](const Command& c) {
    return list.vertices[c.first + 1].x - list.vertices[c.first].x;
  };
  // Screen-aligned: the top edge is level.
  EXPECT_FLOAT_EQ(list.vertices[health[0]->first].y, list.vertices[health[0]->first + 1].y);
  // The background is 2 pixels wider than a full fill, so those come off before the share is
  // taken: a background 42 wide with a quarter of the health left gives (42 - 2) * 0.25 = 10.
  EXPECT_NEAR(width(*health[0]), (width(*back[0]) - 2) * 0.25f, 0.5f);
}

TEST_F(SceneDrawerTest, AHitFlashesUpAndGrowsOverItsShortLife) {
  auto& hit = Thing("Spark", rt::Look::Shape::Spark, "", {0, 0, 20}).gameObject();
  auto& marker = engine.CreateObject("ArrowHit");  // named like an effect, with no look
  marker.localPosition = {0, 0, 20};
  // The horizontal extent of all the hit's corners. With nothing drawn the start values remain and
  // the result is hugely negative, so a spark that is missing or already over fails both
  // comparisons below.
  auto spread = [&] {
    const auto list = Draw();
    float x0 = 1e9f, x1 = -1e9f;
    for (const Command* c : From(list, hit))
      for (uint32_t i = 0; i < c->count; ++i) {
        x0 = std::min(x0, list.vertices[c->first + i].x);
        x1 = std::max(x1, list.vertices[c->first + i].x);
      }
    EXPECT_TRUE(From(list, marker).empty());
    return x1 - x0;
  };
  Frames(1);
  const float first = spread();
  EXPECT_GT(first, 0);
  // Late enough for clear growth, yet within the spark's life: if it had ended by now, the extent
  // would be negative.
  Frames(12);
  EXPECT_GT(spread(), first * 1.5f);
}

TEST_F(SceneDrawerTest, EnemiesAndBossesDrawDifferentSilhouettesAndBossesBigger) {
  // Every kind has its own model: the outline of each differs from every other's.
  const char* kinds[] = {"Wolf",        "WolfBoss", "Rhino",    "RhinoBoss", "Cheetah",
                         "CheetahBoss", "Bear",     "BearBoss", "Elephant",  "ElephantBoss"};
  struct Outline {
    float width, height;
    size_t shapes;
  };
  std::vector<Outline> outlines;
  for (const char* kind : kinds) {
    auto& o = Thing("Animal", rt::Look::Shape::Animal, kind, {0, -1, 25}).gameObject();
    // Seen from the side, length and height both show in the outline; every kind stands at the
    // same distance, so the sizes in pixels can be compared.
    o.localRotation = rt::Quat::Euler(0, 90, 0);  // side on
    Frames(1);
    const auto list = Draw();
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    size_t shapes = 0;
    for (const Command* c : From(list, o)) {
      ++shapes;
      for (uint32_t i = 0; i < c->count; ++i) {
        x0 = std::min(x0, list.vertices[c->first + i].x);
        x1 = std::max(x1, list.vertices[c->first + i].x);
        y0 = std::min(y0, list.vertices[c->first + i].y);
        y1 = std::max(y1, list.vertices[c->first + i].y);
      }
    }
    ASSERT_GT(shapes, 0u) << kind;
    outlines.push_back({x1 - x0, y1 - y0, shapes});
    // One animal at a time, so that none is left in the scene while the next is measured.
    engine.Destroy(o);
    Frames(1);
  }
  // Even indices are the plain kinds and odd ones their bosses. A boss has to be more than 1.3
  // times as high and be made of more shapes, so scaling up the same model is not enough.
  for (size_t i = 0; i < outlines.size(); i += 2) {
    EXPECT_GT(outlines[i + 1].height, outlines[i].height * 1.3f) << kinds[i + 1];
    EXPECT_GT(outlines[i + 1].shapes, outlines[i].shapes) << kinds[i + 1] << " wears more";
  }
  for (size_t i = 0; i < outlines.size(); ++i)
    for (size_t j = i + 1; j < outlines.size(); ++j) {
      // Two outlines count as the same only if width and height both agree to within a pixel; a
      // clear difference in either one is enough.
      const bool same = std::abs(outlines[i].width - outlines[j].width) < 1 &&
                        std::abs(outlines[i].height - outlines[j].height) < 1;
      EXPECT_FALSE(same) << kinds[i] << " and " << kinds[j];
    }
}

// A hit flashes a unit for 0.15 s of game time after the moment its look gives.
TEST_F(SceneDrawerTest, AUnitFlashesBrieflyAfterTheHitItsLookSays) {
  auto& look = Thing("Unit", rt::Look::Shape::Fighter, "Archer", {0, -1, 20});
  Frames(1);
  // Mean of r + g + b over the unit's commands, so a flash shows however many shapes the model
  // has. No commands give 0, which the assertion on the plain value catches.
  auto brightness = [&] {
    const auto list = Draw();
    float sum = 0;
    int n = 0;
    for (const Command* c : From(list, look.gameObject())) {
      sum += c->color.r + c->color.g + c->color.b;
      ++n;
    }
    return n ? sum / static_cast<float>(n) : 0;
  };
  const float plain = brightness();
  ASSERT_GT(plain, 0);
  // Brightness only draws and never runs a frame, so game time stands still and each case is
  // exactly its given age. The ages 0.14 and 0.16 lie on either side of the 0.15 s limit; the last
  // one is a hit long before the game began.
  const double now = engine.time().time;
  const struct {
    double ago;
    bool flashes;
  } cases[] = {{0, true}, {0.14, true}, {0.16, false}, {1e9, false}};
  for (const auto& c : cases) {
    look.hitAt = now - c.ago;
    const float b = brightness();
    if (c.flashes)
      EXPECT_GT(b, plain + 0.01f) << c.ago << " s ago";
    else
      EXPECT_FLOAT_EQ(b, plain) << c.ago << " s ago";
  }
}

// What a control's or a label's look says, drawn with nothing of the game's in the scene.
TEST_F(SceneDrawerTest, ControlsAndLabelsShowWhatTheirLooksSay) {
  auto& hud = Canvas(0);
  // Every control gets the same place, size and caption, so a difference from the plain one can
  // only come from its look. The caption is a child and is also named as the look's price label.
  auto control = [&](const char* name) -> rt::Look& {
    auto& o = Element(hud, name, {100, 100}, {300, 100});
    o.AddComponent<rt::Image>().sprite = "button";
    o.AddComponent<rt::Button>();
    auto& caption = Element(o, "Caption", {0, 0}, {300, 50});
    caption.AddComponent<rt::Text>().text = "90";
    auto& look = o.AddComponent<rt::Look>();
    look.priceLabel = caption;
    return look;
  };
  struct Drawn {
    float face = 0;  // the face's brightness
    size_t shapes = 0;
    std::string text;
    rt::Color color{};
  };
  // Runs a frame, then sums up the control and its caption together. The face is the third rounded
  // rectangle, as in the button test above. Only a visible text with a shadow counts as the
  // caption, which leaves text empty when the label is hidden.
  auto draw = [&](const rt::Look& look) {
    const rt::SceneObject& o = look.gameObject();
    const rt::SceneObject& caption = *o.FindChild("Caption");
    Frames(1);
    const auto list = Draw();
    Drawn d;
    int faces = 0;
    for (const Command* c : From(list, o)) {
      ++d.shapes;
      if (c->kind == CommandKind::RoundedRect && ++faces == 3)
        d.face = c->color.r + c->color.g + c->color.b;
    }
    for (const Command* c : From(list, caption)) {
      ++d.shapes;
      if (c->kind == CommandKind::Text && c->color.a > 0 && c->shadow > 0) {
        d.text = c->text;
        d.color = c->color;
      }
    }
    return d;
  };
  rt::Look& base = control("Plain");
  const Drawn plain = draw(base);
  // Each control is switched off once measured, because the next one takes the same rectangle.
  base.gameObject().SetActive(false);
  ASSERT_EQ(plain.text, "90");

  rt::Look& poor = control("Poor");
  poor.affordable = false;
  const Drawn p = draw(poor);
  EXPECT_LT(p.face, plain.face * 0.8f) << "not dimmed when it cannot be paid";
  // The caption's own colour was never set, so a red well above twice the green must come from the
  // price being out of reach.
  EXPECT_GT(p.color.r, p.color.g * 2) << "its price is not red";
  poor.gameObject().SetActive(false);

  rt::Look& chosen = control("Chosen");
  chosen.choice = rt::Look::Choice::Chosen;
  const Drawn c = draw(chosen);
  // Exactly one shape more than the plain control: the ring. With NotChosen the count goes back to
  // that of the plain control and only the face grows darker.
  EXPECT_EQ(c.shapes, plain.shapes + 1) << "the chosen tab has no ring";
  chosen.choice = rt::Look::Choice::NotChosen;
  const Drawn n = draw(chosen);
  EXPECT_EQ(n.shapes, plain.shapes);
  EXPECT_LT(n.face, plain.face) << "a tab not chosen does not step back";
  chosen.gameObject().SetActive(false);

  rt::Look& done = control("Done");
  done.done = true;
  const Drawn d = draw(done);
  EXPECT_NE(d.face, plain.face) << "a control that is done looks as it did";
  done.gameObject().SetActive(false);

  // The label's own look: what it shows in place of its text, its tone, its badge.
  rt::Look& labelled = control("Labelled");
  // From here the look under test sits on the label and not on the control; the control's own look
  // keeps its defaults apart from the price label.
  rt::SceneObject& caption = *labelled.gameObject().FindChild("Caption");
  auto& own = caption.AddComponent<rt::Look>();
  own.caption = "Freed";
  own.readyTone = true;
  own.badge = "energy";
  const Drawn l = draw(labelled);
  EXPECT_EQ(l.text, "Freed");
  EXPECT_EQ(l.color, fe::kReady);
  EXPECT_GT(l.shapes, plain.shapes) << "no badge before the text";
  own.hidden = true;
  EXPECT_TRUE(draw(labelled).text.empty()) << "a hidden label shows";
  // Shown again, since the checks below read the caption's colour and a hidden label gives none.
  own.hidden = false;
  // A disabled control's caption fades, unless its look says it keeps its colour.
  labelled.gameObject().GetComponent<rt::Button>()->interactable = false;
  EXPECT_LT(draw(labelled).color.a, 0.7f);
  // The button is still disabled, so full alpha now can only come from this flag.
  own.fades = false;
  EXPECT_FLOAT_EQ(draw(labelled).color.a, 1);
}

// A control that glows while it can be pressed: the glow goes, and the face darkens, while not.
TEST_F(SceneDrawerTest, AControlThatGlowsWhenReadyGlowsOnlyWhilePressable) {
  auto& hud = Canvas(0);
  auto& o = Element(hud, "Fire", {100, 100}, {200, 200});
  o.AddComponent<rt::Image>().sprite = "button";
  auto& button = o.AddComponent<rt::Button>();
  o.AddComponent<rt::Look>().glowsWhenReady = true;
  // Counts the control's polygons, the kind of command the glow adds. A comparison gives true or
  // false, which adds 1 or 0.
  auto polygons = [&] {
    Frames(1);
    const auto list = Draw();
    size_t n = 0;
    for (const Command* c : From(list, o))
      n += c->kind == CommandKind::Polygon;
    return n;
  };
  const size_t ready = polygons();
  button.interactable = false;
  EXPECT_LT(polygons(), ready);
  // Keeps the comparison above meaningful: the ready control must have polygons to lose.
  EXPECT_GT(ready, 0u);
}

// The lane runs to the line before the house, and at least its own length: its ruts count it.
TEST_F(SceneDrawerTest, TheLaneReachesItsLineAndNeverFallsShortOfItsLength) {
  camera->gameObject().localPosition = {0, 10, 0};  // above the ground, which lies at 0
  Thing("Start", rt::Look::Shape::None, "", {0, 0, 20}).lane = rt::Look::Lane::Start;
  auto& line = Thing("Line", rt::Look::Shape::None, "", {0, 0, 60});
  line.lane = rt::Look::Lane::Line;
  // Moves the lane's end to the given z and counts the commands on the ground layer, which grow in
  // number with the lane's length.
  auto ground = [&](float z) {
    line.gameObject().localPosition = {0, 0, z};
    Frames(1);
    const auto list = Draw();
    return std::count_if(list.commands.begin(), list.commands.end(),
                         [](const Command& c) { return c.layer == Layer::Ground; });
  };
  const auto shortLine = ground(60);
  EXPECT_GT(shortLine, 0);
  // The lane starts at z 20, so lines at 60 and 100 are 40 and 80 away, both within its least
  // length, and give the same count. The line at 300 is 280 away and must lengthen it.
  EXPECT_EQ(ground(100), shortLine) << "a line short of the lane's length shortens it";
  EXPECT_GT(ground(300), shortLine) << "the lane stops short of a far line";
}

TEST_F(SceneDrawerTest, DrawingLeavesTheGamesRandomNumbersAndTimeAlone) {
  rt::PrefStore otherPrefs;
  // A second engine that draws nothing and serves as the measure: its next random number is the
  // one the fixture's engine must also give if drawing took none.
  rt::Engine untouched(otherPrefs);
  untouched.Step(1.0 / 60);
  // A field: the ground and its woods.
  auto& line = Thing("Line", rt::Look::Shape::Prop, "DefeatTrigger", {0, 0, 40});
  line.lane = rt::Look::Lane::Line;
  line.gameObject().AddComponent<rt::BoxCollider>().size = {40, 10, 2};
  Frames(1);
  const double time = engine.time().time;
  fe::DrawList list;
  // Several builds in a row, so that a random number taken by the first build or by a later one
  // would shift the sequence.
  for (int i = 0; i < 3; ++i)
    drawer.Build(engine, list);
  // Makes sure a rich scene was drawn; a nearly empty list would need no random numbers anyway.
  EXPECT_GT(list.commands.size(), 100u);
  EXPECT_EQ(engine.time().time, time);
  // Asking for a number advances both engines, so this comes last. The range is wide enough that
  // two shifted sequences would hardly agree by chance.
  EXPECT_EQ(engine.random().Range(0, 1 << 30), untouched.random().Range(0, 1 << 30));
}

}  // namespace
