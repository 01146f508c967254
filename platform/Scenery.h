#pragma once
// How the field around a battle looks where it stands, and what plays there: the sky and the
// light, the ground and the lane, the woods and rocks beside it, and the music. Whoever builds
// the field puts one on it; the front end draws the field from it (and a field without one as
// it always looked), and the music is chosen from it.
#include <cstdint>
#include <string>

#include "platform/Object.h"
#include "platform/UI.h"

namespace rt {

class Scenery : public Behaviour {
 public:
  enum class Trees : uint8_t { Pines, Leafy };

  std::string place;  // its name: a field of another place is another field
  Color skyTop{0.3f, 0.55f, 0.88f, 1}, skyLow{0.78f, 0.9f, 0.98f, 1};
  Color sun{1, 1, 1, 1};  // the light's colour on what stands on the field
  float shade = 0.58f;    // how light a face turned away from the sun still is
  Color ground{0.36f, 0.62f, 0.27f, 1}, lane{0.78f, 0.62f, 0.4f, 1};
  Trees trees = Trees::Pines;
  Color leaves{0.16f, 0.42f, 0.2f, 1}, leavesOther{0.16f, 0.42f, 0.2f, 1};
  Color trunk{0.33f, 0.2f, 0.1f, 1}, rocks{0.55f, 0.55f, 0.56f, 1};
  Color snow{1, 1, 1, 0};  // on the trees and rocks; none while see-through
  std::string music;       // the loop that plays here; empty: the scene's own
};

// A menu's picture of a place (a page of the level selection): the image it sits on is drawn
// as that place's landscape, in its sky, ground, lane and woods. Nothing of a battle reads it.
class PlaceBackdrop : public Behaviour {
 public:
  std::string place;
  Color skyTop{0.3f, 0.55f, 0.88f, 1}, skyLow{0.78f, 0.9f, 0.98f, 1};
  Color sun{1, 1, 1, 1};
  Color ground{0.36f, 0.62f, 0.27f, 1}, lane{0.78f, 0.62f, 0.4f, 1};
  Color leaves{0.16f, 0.42f, 0.2f, 1}, trunk{0.33f, 0.2f, 0.1f, 1}, rocks{0.55f, 0.55f, 0.56f, 1};
};

}  // namespace rt
