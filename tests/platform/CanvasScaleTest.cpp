// A canvas that stands larger than the plain fit on small screens: its scale, and the rectangles
// of what is laid out on it and on a canvas inside it.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/UI.h"
#include "support/EngineFixture.h"

namespace {

TEST(CanvasScale, ASmallScreenRaisesTheScaleAsFarAsTheCanvasStillSpansItsLeastSize) {
  const struct {
    float leastScale, leastWidth, leastHeight, width, height, scale;
  } cases[] = {
      {0, 0, 0, 844, 390, 390.0f / 1080},            // none: the plain fit
      {0.41f, 1700, 900, 1280, 720, 720.0f / 1080},  // the fit is larger already
      {0.41f, 1700, 900, 844, 390, 0.41f},           // raised to the least scale
      {0.41f, 1700, 900, 640, 390, 640.0f / 1700},   // no further than the width allows
      {0.41f, 1700, 900, 844, 360, 0.4f},            // nor the height (360 / 900)
      {0.41f, 1700, 1200, 844, 390, 390.0f / 1080},  // never below the plain fit
      {0.41f, 0, 0, 400, 300, 0.41f},                // no bounds given
  };
  for (const auto& c : cases) {
    rt::Canvas canvas;
    canvas.leastScale = c.leastScale;
    canvas.leastSize = {c.leastWidth, c.leastHeight};
    EXPECT_FLOAT_EQ(canvas.Scale(c.width, c.height), c.scale)
        << c.width << "x" << c.height << " least " << c.leastScale;
  }
}

// An element on a larger canvas inside the plain one: laid out on its own canvas, anchored to
// the screen's corners, at its own scale; one beside it keeps the plain fit.
TEST(CanvasScale, AnElementTakesItsNearestCanvassScale) {
  vdtest::TempDir dir;
  rt::PrefStore store(dir.path() / "prefs.sqlite3");
  rt::Engine engine(store);
  engine.SetScreenSize(844, 390);
  auto& root = engine.CreateObject("Canvas");
  root.AddComponent<rt::Canvas>();
  auto& hud = engine.CreateObject("Hud", &root);
  hud.AddComponent<rt::RectTransform>().Stretch();
  auto& larger = hud.AddComponent<rt::Canvas>();
  larger.leastScale = 0.5f;
  auto place = [&](rt::SceneObject& parent, const char* name) -> rt::RectTransform& {
    auto& o = engine.CreateObject(name, &parent);
    auto& r = o.AddComponent<rt::RectTransform>();
    r.Place({1, 1}, {-10, -10}, {100, 40});  // bottom right, 10 in
    return r;
  };
  const rt::RectTransform& onHud = place(hud, "OnHud");
  const rt::RectTransform& plain = place(root, "Plain");
  EXPECT_FLOAT_EQ(rt::UiScale(onHud.gameObject()), 0.5f);
  EXPECT_FLOAT_EQ(rt::UiScale(plain.gameObject()), 390.0f / 1080);
  const rt::Rect a = onHud.ScreenRect(), b = plain.ScreenRect();
  EXPECT_FLOAT_EQ(a.width, 50);
  EXPECT_FLOAT_EQ(a.height, 20);
  EXPECT_NEAR(a.x + a.width, 844 - 5, 1e-3);
  EXPECT_NEAR(a.y + a.height, 390 - 5, 1e-3);
  EXPECT_NEAR(b.width, 100 * 390.0f / 1080, 1e-3);
  EXPECT_NEAR(b.x + b.width, 844 - 10 * 390.0f / 1080, 1e-3);
}

}  // namespace
