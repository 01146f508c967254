// Pictures drawn off screen fill their shapes nearest first, holding them between texts and
// pictures: the battle's frames, crowded and under panels, must come out pixel for pixel as
// the same list drawn one command after another.
#include "frontend/Offscreen.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "screens/UIManager.h"
#include "support/DrawnBattle.h"

namespace {

class OffscreenTest : public vdtest::DrawnBattleTest {
 public:
  // Up close to the camera and all along the lane: the crowd hides itself many times over.
  void Crowd() {
    const auto& field = game->content().field;
    const char* kinds[] = {"Wolf", "Rhino", "Cheetah", "Bear", "Elephant", "WolfBoss"};
    for (int i = 0; i < 90; ++i)
      Animal(kinds[i % 6], field.spawner.position.z + 1.3f * static_cast<float>(i));
  }

  // The frame as the off-screen pictures draw it, then its list again in order; where the two
  // first differ ("" when nowhere).
  std::string Compare(int threads = 1) {
    fe::Offscreen offscreen;
    offscreen.SpreadOver(threads);
    std::string error;
    EXPECT_TRUE(offscreen.Draw(game->engine(), error)) << error;
    const auto held = offscreen.Pixels();
    const fe::DrawList& list = offscreen.list();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, list.width, list.height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!held || !renderer) return "no picture";
    std::string where;
    {
      fe::SdlRenderer inOrder(renderer);
      inOrder.DrawShapesInto(surface, true);
      inOrder.Draw(list);
      const auto plain = inOrder.ReadPixels();
      filledHeld = offscreen.filled();
      filledInOrder = inOrder.raster().filled();
      for (size_t i = 0; i < plain->rgba.size() && where.empty(); ++i)
        if (plain->rgba[i] != held->rgba[i]) {
          const size_t pixel = i / 4;
          where = "x " + std::to_string(pixel % static_cast<size_t>(list.width)) + ", y " +
                  std::to_string(pixel / static_cast<size_t>(list.width));
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return where;
  }

  uint64_t filledHeld = 0, filledInOrder = 0;
};

TEST_F(OffscreenTest, TheBattleDrawnNearestFirstIsThePictureDrawnInOrder) {
  for (const auto& [width, height] : {std::pair{1920, 1080}, {1280, 720}, {800, 480}}) {
    const std::string at = " at " + std::to_string(width) + "x" + std::to_string(height);
    Start(width, height, 11);
    Crowd();
    Frames(2);
    EXPECT_EQ(Compare(), "") << "the crowded lane" << at;
    EXPECT_EQ(Compare(3), "") << "the crowded lane on three threads" << at;
    // Up close the crowd is most of the fill, drawn in order several times over.
    EXPECT_LT(filledHeld * 2, filledInOrder) << at;
    EXPECT_GE(filledHeld, static_cast<uint64_t>(width) * static_cast<uint64_t>(height)) << at;
    // Panels dim the battle with see-through colour and carry texts over shapes over texts.
    for (const vd::UIType panel : {vd::UIType::Pause, vd::UIType::Upgrade, vd::UIType::Defeat}) {
      vd::UIManager::defaultManager()->ShowUI(panel, true);
      Frames(2);
      EXPECT_EQ(Compare(), "") << vd::UITypeName(panel) << at;
      EXPECT_EQ(Compare(2), "") << vd::UITypeName(panel) << " on two threads" << at;
    }
  }
}

}  // namespace
