// The menus' backdrop: its sky's stars keep clear of the texts drawn over it, so none reads as a
// dot on a letter of a title or a legend.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frontend/DrawList.h"
#include "frontend/UiLooks.h"

namespace {

// The centres of the little pale discs the sky is dotted with (each drawn as a fan of
// triangles from its centre).
std::vector<rt::Vec2> Stars(const fe::DrawList& list) {
  std::vector<rt::Vec2> out;
  for (const fe::Command& c : list.commands) {
    if (c.kind != fe::CommandKind::Polygon || c.count != 3) continue;
    if (c.color.r < 0.99f || c.color.a < 0.7f || c.color.a > 0.8f) continue;
    const fe::Vertex& centre = list.vertices[c.first];
    const bool known = std::any_of(out.begin(), out.end(),
                                   [&](rt::Vec2 v) { return v.x == centre.x && v.y == centre.y; });
    if (!known) out.push_back({centre.x, centre.y});
  }
  return out;
}

std::vector<rt::Vec2> Sky(const std::vector<rt::Rect>& texts) {
  fe::KeepBackdropClearOf(texts);
  fe::DrawList list;
  fe::DrawSprite(list, "backdrop", {0, 0, 1280, 720}, rt::Color{1, 1, 1, 1}, 0, 1, 1, nullptr);
  fe::KeepBackdropClearOf({});
  return Stars(list);
}

TEST(Backdrop, StarsKeepClearOfTheTextsOverTheSky) {
  const std::vector<rt::Vec2> all = Sky({});
  ASSERT_GE(all.size(), 3u);
  // A title across the first star, a legend across the second.
  const std::vector<rt::Rect> texts = {{all[0].x - 60, all[0].y - 20, 120, 40},
                                       {all[1].x - 5, all[1].y - 5, 10, 10}};
  const std::vector<rt::Vec2> shown = Sky(texts);
  EXPECT_EQ(shown.size(), all.size() - 2);
  for (const rt::Vec2& s : shown)
    for (const rt::Rect& t : texts)
      EXPECT_FALSE(s.x >= t.x && s.x <= t.x + t.width && s.y >= t.y && s.y <= t.y + t.height)
          << s.x << "," << s.y;
}

}  // namespace
