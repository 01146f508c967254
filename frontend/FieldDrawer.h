#pragma once
// The battlefield's field: the sky down to the horizon, the ground, the lane the animals run
// down and the woods and rocks either side. How it looks is one set of parameters, so a level
// can bring a field of its own.
#include <cstdint>
#include <vector>

#include "frontend/DrawList.h"
#include "frontend/Models.h"
#include "frontend/UiLooks.h"
#include "frontend/World.h"

namespace fe {

// Where the lane runs, as the field's objects say: from the enemies' start to the house.
struct Lane {
  bool present = false;  // a scene without it has a plain ground and no woods
  rt::Vec3 start{85, 0, 0}, end{85, 0, 150};
  float width = 26;
};

// The ground the field is decorated over, woods to its edges: the camera's limits keep the
// screen inside it.
struct WorldExtent {
  float x0, z0, x1, z1;
};

struct FieldStyle {
  rt::Color skyTop{0.3f, 0.55f, 0.88f, 1}, skyLow{0.78f, 0.9f, 0.98f, 1};
  rt::Color grass = kGrass;
  rt::Color lane = kLane;
  rt::Color plain{0.55f, 0.7f, 0.55f, 1};  // the ground of a scene with no lane
  uint32_t patchSeed = 777;                // the darker and lighter patches of grass
  uint32_t scenerySeed = 12345;            // the woods and rocks, the same every run
};

class FieldDrawer {
 public:
  FieldDrawer(const Models& models, const FieldStyle& style = {});

  static WorldExtent Extent() { return {-40, -120, 160, 240}; }

  // The sky in bands from the top of the screen to the horizon; returns the horizon's height.
  float Sky(const View& view, rt::Quat cameraTurn, DrawList& out) const;
  // The ground below the horizon. With a lane: the ground's pieces go to `ground` (drawn first,
  // in their order) and the woods join `standing` (what stands on the field, sorted with it).
  void Ground(World& world, const Lane& lane, float horizon, std::vector<WorldItem>& standing,
              std::vector<WorldItem>& ground, DrawList& out) const;

 private:
  struct Scenery {
    const Model* model;
    rt::Vec3 at;
    float yaw;
  };
  FieldStyle style_;
  std::vector<Scenery> scenery_;
};

}  // namespace fe
