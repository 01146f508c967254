// The interface's pictures by sprite name, and the menus' pictures where the scenes put them.
#include "frontend/UiLooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frontend/SceneDrawer.h"
#include "menus/MenuFixture.h"

namespace {

using fe::Command;
using fe::CommandKind;

// What a drawing looks like, coarsely: each command's kind, size and colours.
std::vector<std::string> Signature(const fe::DrawList& list) {
  // Positions and rect sizes are left out; the size noted is the count of corners. The same
  // picture drawn at two places therefore has the same signature, which the test of the rating
  // stars depends on.
  std::vector<std::string> out;
  auto colour = [](std::string& s, rt::Color c) {
    for (const float v : {c.r, c.g, c.b, c.a}) {
      // Rounds to steps of 0.02, so 0.5 and 0.505 both become 25 and tiny differences in shade
      // don't count as another look.
      s.append(std::to_string(std::lround(v * 50)));
      s.push_back(',');
    }
    s.push_back('/');
  };
  for (const Command& c : list.commands) {
    std::string s = std::to_string(static_cast<int>(c.kind));
    s.push_back(':');
    s.append(std::to_string(c.count));
    s.push_back(':');
    colour(s, c.color);
    // A polygon carries a colour at each corner, so those are read through first and count; the
    // other kinds have their second colour instead.
    if (c.kind == CommandKind::Polygon)
      for (uint32_t i = 0; i < c.count; ++i)
        colour(s, list.vertices[c.first + i].color);
    else
      colour(s, c.color2);
    out.push_back(std::move(s));
  }
  return out;
}

fe::DrawList Sprite(const std::string& name, rt::Rect r) {
  fe::DrawList list;
  // No SceneDrawer prepares the list here, so it is cleared and given its screen size by hand
  // before the sprite is drawn into it.
  list.Clear(1920, 1080);
  fe::DrawSprite(list, name, r, rt::Color{1, 1, 1, 1}, 0, 1, 1, nullptr);
  return list;
}

TEST(UiLooks, EachPictureDrawsInsideItsPlaceAndLooksLikeNoOther) {
  const rt::Rect r{300, 200, 240, 180};
  const std::vector<std::string> sprites = {"star_on", "star_off", "lock",     "checkbox",
                                            "tick",    "coin",     "energy",   "backdrop",
                                            "panel",   "ring",     "upgrade.3"};
  // An unknown name still shows, as a plain panel, so a new screen is never blank.
  const fe::DrawList fallback = Sprite("no-such-sprite", r);
  ASSERT_FALSE(fallback.commands.empty());

  // Starts with the fallback's signature, so a listed sprite that fell through to the plain panel
  // would match it and fail.
  std::vector<std::vector<std::string>> seen = {Signature(fallback)};
  for (const std::string& name : sprites) {
    SCOPED_TRACE(name);
    const fe::DrawList list = Sprite(name, r);
    ASSERT_FALSE(list.commands.empty());
    constexpr float kSlack = 1;  // a line's square end
    for (const Command& c : list.commands) {
      // A polygon's extent is in its vertices, that of the other kinds in their rect, so each is
      // checked where its coordinates are.
      if (c.kind == CommandKind::Polygon) {
        for (uint32_t i = 0; i < c.count; ++i) {
          const fe::Vertex& v = list.vertices[c.first + i];
          EXPECT_GE(v.x, r.x - kSlack);
          EXPECT_LE(v.x, r.x + r.width + kSlack);
          EXPECT_GE(v.y, r.y - kSlack);
          EXPECT_LE(v.y, r.y + r.height + kSlack);
        }
      } else {
        EXPECT_GE(c.rect.x, r.x - kSlack);
        EXPECT_GE(c.rect.y, r.y - kSlack);
        EXPECT_LE(c.rect.x + c.rect.width, r.x + r.width + kSlack);
        EXPECT_LE(c.rect.y + c.rect.height, r.y + r.height + kSlack);
      }
    }
    const auto signature = Signature(list);
    // Compared with all the earlier pictures and then added to them, so each pair is compared
    // once.
    for (const auto& other : seen)
      EXPECT_NE(signature, other) << "looks like another picture";
    seen.push_back(signature);
  }
}

// The real menu scenes, drawn.
class MenuLooksTest : public vdtest::MenuTest {
 protected:
  fe::DrawList Draw() {
    fe::DrawList list;
    drawer.Build(engine, list);
    return list;
  }
  static std::vector<const Command*> From(const fe::DrawList& list, const rt::SceneObject* o) {
    std::vector<const Command*> out;
    for (const Command& c : list.commands)
      if (c.source == o) out.push_back(&c);
    return out;
  }
  // Copies one object's commands into a list of their own, so that Signature can describe a single
  // element of a whole scene.
  static std::vector<std::string> SignatureOf(const fe::DrawList& list, const rt::SceneObject* o) {
    fe::DrawList only;
    for (const Command* c : From(list, o)) {
      Command copy = *c;
      // The index has to point into the new vertices before they are added. If the object's first
      // polygon had 4 corners from 120 on, it now starts at 0 and the next one at 4.
      copy.first = static_cast<uint32_t>(only.vertices.size());
      for (uint32_t i = 0; i < c->count; ++i)
        only.vertices.push_back(list.vertices[c->first + i]);
      only.commands.push_back(copy);
    }
    return Signature(only);
  }
  // Gives 0 when the object drew nothing, while First gives the number of commands. A check that
  // First is above Last can thus pass for an object that isn't drawn, so the padlock is first
  // asserted to have commands.
  static size_t Last(const fe::DrawList& list, const rt::SceneObject* o) {
    size_t last = 0;
    for (size_t i = 0; i < list.commands.size(); ++i)
      if (list.commands[i].source == o) last = i;
    return last;
  }
  static size_t First(const fe::DrawList& list, const rt::SceneObject* o) {
    for (size_t i = 0; i < list.commands.size(); ++i)
      if (list.commands[i].source == o) return i;
    return list.commands.size();
  }

  fe::SceneDrawer drawer;
};

TEST_F(MenuLooksTest, ALockedLevelShowsItsPadlockOverTheButtonAndItsCaption) {
  Open("LevelSelection");
  Frames(1);
  const fe::DrawList list = Draw();
  rt::SceneObject* open = engine.Find("OnClick.1");
  rt::SceneObject* locked = engine.Find("OnClick.2");
  ASSERT_TRUE(open && locked);
  EXPECT_TRUE(From(list, open->FindChild("Lock")).empty()) << "level 1 is open";

  const rt::SceneObject* lock = locked->FindChild("Lock");
  ASSERT_NE(lock, nullptr);
  ASSERT_FALSE(From(list, lock).empty());
  EXPECT_GT(First(list, lock), Last(list, locked));
  // The caption is optional here: a button without one still has its padlock checked against the
  // button itself.
  if (const rt::SceneObject* caption = locked->FindChild("Caption")) {
    EXPECT_GT(First(list, lock), Last(list, caption));
  }
  // The plate covers the whole button.
  const rt::Rect button = locked->GetComponent<rt::RectTransform>()->ScreenRect();
  // The plate is the padlock's first command, with the rest drawn over it; front() relies on the
  // assertion above that there is one.
  const Command* plate = From(list, lock).front();
  EXPECT_NEAR(plate->rect.width, button.width, 1);
  EXPECT_NEAR(plate->rect.height, button.height, 1);
}

TEST_F(MenuLooksTest, TheRatingStarsShowHowManyArePicked) {
  Open("MainMenu");
  Click("RateUs");
  Click("SetStars.3");
  engine.Post({rt::InputEvent::Kind::PointerMove, {5, 5}});  // off the stars: no hover glow
  Frames(1);
  const fe::DrawList list = Draw();
  std::vector<std::vector<std::string>> stars;
  // The names count from 1 and the vector from 0, so SetStars.3, the star clicked, is stars[2] and
  // the first one not picked is stars[3].
  for (int i = 1; i <= 5; ++i) {
    std::string name = "SetStars.";
    name += std::to_string(i);
    const rt::SceneObject* star = engine.Find(name);
    ASSERT_NE(star, nullptr) << name;
    stars.push_back(SignatureOf(list, star));
    ASSERT_FALSE(stars.back().empty()) << name;
  }
  // Equal although the stars stand at different places, because a signature holds no positions.
  // Picking the third must light the first as well.
  EXPECT_EQ(stars[0], stars[2]);
  EXPECT_EQ(stars[3], stars[4]);
  EXPECT_NE(stars[2], stars[3]) << "a picked star looks like an unpicked one";
}

}  // namespace
