#pragma once
// The low-poly models of the battlefield, made of boxes in code: each kind of enemy, boss,
// soldier and building has its own silhouette and size, so it is told apart without colour.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/UI.h"

namespace fe {

// A box around `centre` (model units, +z forward, +y up). The top face can be narrowed:
// taper 0 along x and z makes a pyramid, 0 along x only a roof ridge.
struct Part {
  rt::Vec3 centre{};
  rt::Vec3 size{1, 1, 1};
  rt::Color color{};
  float taperX = 1, taperZ = 1;
  rt::Vec3 turn{};      // Euler degrees about the centre
  rt::Quat rotation{};  // `turn` as a rotation, worked out once when the model is made
  // Walking legs and flapping wings: swings about the part's top edge (legs, +-1 for the two
  // phases) or about its inner edge (wings, +-2 for the two sides).
  int swing = 0;
};

struct Model {
  std::vector<Part> parts;
  float scale = 1;  // applied to every part
};

class Models {
 public:
  Models();
  // The model for a name (an enemy kind, a soldier kind, a building, a projectile); null when
  // there is none.
  const Model* Find(std::string_view name) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Model, Hash, std::equal_to<>> byName_;
};

}  // namespace fe
