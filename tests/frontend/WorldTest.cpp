// The battlefield's models turned into screen polygons: a model wholly off the screen is passed
// over before its faces are made, and that must drop only what would have been dropped anyway.
#include "frontend/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "frontend/Models.h"

namespace {

struct Made {
  std::vector<fe::WorldItem> items;
  std::vector<fe::Vertex> vertices;
};

std::string Differs(const Made& a, const Made& b) {
  if (a.items.size() != b.items.size() || a.vertices.size() != b.vertices.size())
    return std::to_string(a.items.size()) + " polygons culled, " + std::to_string(b.items.size()) +
           " made";
  for (size_t i = 0; i < a.items.size(); ++i) {
    const fe::WorldItem &p = a.items[i], &q = b.items[i];
    if (p.depth != q.depth || p.order != q.order || p.first != q.first || p.count != q.count)
      return "polygon " + std::to_string(i);
  }
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    const fe::Vertex &p = a.vertices[i], &q = b.vertices[i];
    if (p.x != q.x || p.y != q.y || p.color.r != q.color.r || p.color.a != q.color.a)
      return "corner " + std::to_string(i);
  }
  return "";
}

TEST(World, AModelOffTheScreenIsPassedOverOnlyWhenNoneOfItCouldShow) {
  // A 1280x720 screen looking down +z; models swept across and past every edge, behind the eye
  // and astride the near plane, turned, posed (legs, wings, fallen over, sunk) and scaled.
  fe::View view;
  view.focal = 870;
  view.cx = 640;
  view.cy = 360;
  view.nearPlane = 0.3f;
  const fe::Models models;
  const struct {
    const char* name;
    float scale;
    fe::Pose pose;
  } kinds[] = {
      {"Wolf", 1, {30, 0, {}, 0}},
      {"ElephantBoss", 1.5f, {-25, 0, rt::Quat::Euler({0, 0, 80}), 0.4f}},
      {"Dragon", 1, {0, 40, {}, 0}},
      {"Archer", 1, {}},
      {"Tower", 1, {}},
      {"House", 0.5f, {}},
  };
  // A long leg swung right up and a wide wing flapped, alone: they reach far past their boxes.
  fe::Model leg, wing;
  leg.parts.push_back({{0, 0, 0}, {1, 6, 1}, {0.5f, 0.4f, 0.3f, 1}, 1, 1, {}, {}, 1});
  wing.parts.push_back({{0, 0, 0}, {7, 0.5f, 2}, {0.6f, 0.1f, 0.1f, 1}, 1, 1, {}, {}, 2});
  const struct {
    const fe::Model* model;
    fe::Pose pose;
  } alone[] = {{&leg, {90, 0, {}, 0}}, {&wing, {0, 85, {}, 0}}};
  int passedOver = 0, shown = 0;
  for (const auto& one : alone)
    for (const float yaw : {0.0f, 90.0f, -90.0f})  // swinging towards the screen's sides too
      for (float z = 2; z <= 40; z += 1.5f)
        for (float across = -1.6f; across <= 1.6f; across += 0.04f) {
          const rt::Vec3 at{across * z * view.cx / view.focal, 0, z};
          const rt::Quat turn = rt::Quat::Euler({0, yaw, 0});
          Made culled, made;
          fe::World some(view, culled.items, culled.vertices);
          some.Model(*one.model, at, turn, 1, one.pose, nullptr);
          fe::World all(view, made.items, made.vertices);
          all.cullModels = false;
          all.Model(*one.model, at, turn, 1, one.pose, nullptr);
          ASSERT_EQ(Differs(culled, made), "") << "alone at " << at.x << ", " << at.z;
        }
  for (const auto& kind : kinds) {
    const fe::Model* model = models.Find(kind.name);
    ASSERT_NE(model, nullptr) << kind.name;
    for (float z = -6; z <= 160; z += 5.5f)
      for (float across = -1.6f; across <= 1.6f; across += 0.16f)
        for (const float up : {-1.3f, -0.95f, 0.0f, 0.9f, 1.25f}) {
          const rt::Vec3 at{across * (std::abs(z) + 4) * view.cx / view.focal,
                            up * (std::abs(z) + 4) * view.cy / view.focal, z};
          const rt::Quat turn = rt::Quat::Euler({0, 37 * z, 0});
          Made culled, made;
          fe::World one(view, culled.items, culled.vertices);
          one.Model(*model, at, turn, kind.scale, kind.pose, nullptr);
          fe::World all(view, made.items, made.vertices);
          all.cullModels = false;
          all.Model(*model, at, turn, kind.scale, kind.pose, nullptr);
          ASSERT_EQ(Differs(culled, made), "")
              << kind.name << " at " << at.x << ", " << at.y << ", " << at.z;
          passedOver +=
              one.Outside(at, fe::World::Reach(*model) * std::abs(model->scale * kind.scale));
          shown += !made.items.empty();
        }
  }
  // Half the sweep shows something; most of the rest is passed over whole.
  EXPECT_GT(shown, 5000);
  EXPECT_GT(passedOver, 5000);
}

TEST(World, BackToFrontPutsItemsInTheOrderOfTheComparison) {
  // Long lists (sorted by their keys' bytes) and short ones, depths of both signs, both zeros,
  // repeated depths told apart by their order, orders repeated (as the ground's and the
  // field's are), and items tying on both, where only std::sort's own order will do.
  const auto before = [](const fe::WorldItem& a, const fe::WorldItem& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
  };
  std::mt19937 random(7);
  fe::BackToFront sorter;
  for (int round = 0; round < 40; ++round) {
    const size_t n = round % 4 == 0 ? 40 : 300 + 97 * static_cast<size_t>(round);
    std::vector<fe::WorldItem> items;
    for (size_t i = 0; i < n; ++i) {
      float depth = std::uniform_real_distribution<float>(-50, 400)(random);
      if (round % 3 == 1) depth = std::round(depth / 10);  // many equal depths
      if (i % 50 == 7) depth = (i % 100 == 7) ? -0.0f : 0.0f;
      const auto order = static_cast<uint32_t>(round % 5 == 2 ? i % 200 : i);
      items.push_back({depth, order, static_cast<uint32_t>(i), 4, nullptr});
    }
    if (round % 7 == 3)  // true ties, told apart only by what they draw
      for (size_t i = 0; i < n; i += 3) {
        fe::WorldItem twin = items[i];
        twin.first += 100000;
        items.push_back(twin);
      }
    std::vector<fe::WorldItem> expected = items;
    std::sort(expected.begin(), expected.end(), before);
    sorter.Sort(items);
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i)
      ASSERT_EQ(items[i].first, expected[i].first) << "round " << round << ", place " << i;
  }
}

}  // namespace
