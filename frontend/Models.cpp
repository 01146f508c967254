/*
 * Builds the game's 3D models in code from tapered, turned and coloured boxes, and hands them out
 * by name. Small helpers make single parts or groups such as legs, eyes and crowns; a function per
 * model puts them together. The constructor runs these functions once, stores the results in
 * byName_, enlarges the units and last turns the parts' angles into rotations. Find then only
 * looks up. In the models y points up and the heads and projectile tips face +z.
 */
#include "frontend/Models.h"

#include "frontend/DrawList.h"

namespace fe {
namespace {

using rt::Color;
using rt::Vec3;

// c is the centre of the box and s its full size, so a part standing on the ground has its centre
// at half its height. Tapers of 1 leave the box straight. rotation is not set here: the
// constructor derives it from turn, in degrees.
Part P(Vec3 c, Vec3 s, Color col, float taperX = 1, float taperZ = 1, Vec3 turn = {},
       int swing = 0) {
  Part part;
  part.centre = c;
  part.size = s;
  part.color = col;
  part.taperX = taperX;
  part.taperZ = taperZ;
  part.turn = turn;
  part.swing = swing;
  return part;
}
// Zero tapers in x and z draw the box to a point at its top, so a turn of 90 about x makes the
// point face forward.
Part Pyramid(Vec3 c, Vec3 s, Color col, Vec3 turn = {}) {
  return P(c, s, col, 0, 0, turn);
}
// Phase 1 or -1 becomes the part's swing, so legs with opposite signs move against each other.
Part Leg(Vec3 c, Vec3 s, Color col, int phase) {
  return P(c, s, col, 1, 1, {}, phase);
}

// Shared by many models. kRedEye colours more than eyes: the crown's middle point, the Rifleman's
// hat trim and the band on the Spearman's spear use it too.
constexpr Color kGold{0.98f, 0.78f, 0.16f, 1};
constexpr Color kIvory{0.95f, 0.92f, 0.82f, 1};
constexpr Color kSteel{0.72f, 0.75f, 0.8f, 1};
constexpr Color kIron{0.22f, 0.22f, 0.25f, 1};
constexpr Color kWood{0.5f, 0.33f, 0.18f, 1};
constexpr Color kDarkWood{0.33f, 0.2f, 0.1f, 1};
constexpr Color kSkin{0.95f, 0.76f, 0.6f, 1};
constexpr Color kRedEye{1, 0.15f, 0.1f, 1};
constexpr Color kBlack{0.08f, 0.08f, 0.09f, 1};

// Four legs, diagonal pairs in step.
void Legs(Model& m, float x, float y, float z, Vec3 size, Color c) {
  // y is the legs' centre, so feet on the ground need half the leg height: the wolf passes 0.3 for
  // legs 0.6 tall.
  m.parts.push_back(Leg({x, y, z}, size, c, 1));
  m.parts.push_back(Leg({-x, y, -z}, size, c, 1));
  m.parts.push_back(Leg({-x, y, z}, size, c, -1));
  m.parts.push_back(Leg({x, y, -z}, size, c, -1));
}

// A boss wears a golden crown of five points on its head.
void Crown(Model& m, Vec3 top, float width) {
  // top is the head's upper face. The band is 0.16 high and centred 0.08 above it, so it rests on
  // the head; a changed head needs a new crown height.
  m.parts.push_back(P({top.x, top.y + 0.08f, top.z}, {width, 0.16f, width}, kGold));
  // Sets the corner points in from the band's edge: a width of 0.42 gives h = 0.15. All five
  // points start at 0.15 above top, 0.01 inside the band, so no gap shows.
  const float h = width / 2 - 0.06f;
  for (const Vec3 d : {Vec3{-h, 0, -h}, Vec3{h, 0, -h}, Vec3{-h, 0, h}, Vec3{h, 0, h}})
    m.parts.push_back(
        Pyramid({top.x + d.x, top.y + 0.3f, top.z + d.z}, {0.14f, 0.3f, 0.14f}, kGold));
  m.parts.push_back(Pyramid({top.x, top.y + 0.36f, top.z}, {0.18f, 0.42f, 0.18f}, kRedEye));
}

// spread is the distance from the middle to one horn, not between the two. The opposite z angles
// make the pair mirror each other.
void Horns(Model& m, Vec3 at, float spread, float length, Color c) {
  m.parts.push_back(Pyramid({at.x - spread, at.y, at.z}, {0.16f, length, 0.16f}, c, {40, 0, 20}));
  m.parts.push_back(Pyramid({at.x + spread, at.y, at.z}, {0.16f, length, 0.16f}, c, {40, 0, -20}));
}

// x is half the distance between the eyes. They are cubes that show where they stand out of the
// head, so z belongs near its front face.
void Eyes(Model& m, float x, float y, float z, float size, Color c) {
  m.parts.push_back(P({-x, y, z}, {size, size, size}, c));
  m.parts.push_back(P({x, y, z}, {size, size, size}, c));
}

// The fur colour is the base that Shade darkens for the snout, ears, tail and legs, so one
// argument recolours the animal. A boss gets extra parts and its own scale on the same body.
Model Wolf(Color fur, bool boss) {
  Model m;
  // Assigning the list replaces whatever parts held, so it has to come before Legs, Eyes, Horns
  // and Crown, which append. The other builders follow the same order.
  m.parts = {P({0, 0.85f, 0}, {0.7f, 0.6f, 1.5f}, fur, 0.9f),
             P({0, 1.15f, 0.9f}, {0.5f, 0.45f, 0.5f}, fur),
             P({0, 1.05f, 1.27f}, {0.28f, 0.22f, 0.42f}, Shade(fur, 0.85f), 0.7f),
             Pyramid({-0.15f, 1.5f, 0.82f}, {0.14f, 0.3f, 0.1f}, Shade(fur, 0.7f)),
             Pyramid({0.15f, 1.5f, 0.82f}, {0.14f, 0.3f, 0.1f}, Shade(fur, 0.7f)),
             P({0, 1.1f, -0.95f}, {0.16f, 0.16f, 0.75f}, Shade(fur, 0.8f), 1, 1, {-35, 0, 0})};
  Legs(m, 0.22f, 0.3f, 0.5f, {0.16f, 0.6f, 0.16f}, Shade(fur, 0.8f));
  // The head's front face is at z = 0.9 + 0.25 = 1.15, so the eyes are half sunk into it and stand
  // out by 0.035.
  Eyes(m, 0.13f, 1.24f, 1.15f, 0.07f, boss ? kRedEye : kGold);
  if (boss) {
    // A spiked mane along the back and horns: the pack leader.
    for (float z : {-0.4f, 0.0f, 0.4f})
      m.parts.push_back(Pyramid({0, 1.25f, z}, {0.2f, 0.35f, 0.25f}, kIvory));
    Horns(m, {0, 1.45f, 0.95f}, 0.2f, 0.45f, kIvory);
    Crown(m, {0, 1.38f, 0.85f}, 0.42f);
    m.scale = 1.6f;
  }
  return m;
}

// The body's top is at 1.0 + 0.6 = 1.6. The boss's back plates reach from 1.58 to 1.78, sunk in
// slightly so that no gap shows, and its horns turn from ivory to gold.
Model Rhino(Color hide, bool boss) {
  Model m;
  m.parts = {P({0, 1.0f, 0}, {1.4f, 1.2f, 2.4f}, hide, 0.88f, 0.95f),
             P({0, 0.95f, 1.5f}, {0.8f, 0.75f, 0.8f}, hide),
             Pyramid({0, 1.45f, 1.8f}, {0.24f, 0.65f, 0.24f}, boss ? kGold : kIvory, {25, 0, 0}),
             Pyramid({0, 1.4f, 1.5f}, {0.16f, 0.32f, 0.16f}, boss ? kGold : kIvory),
             Pyramid({-0.3f, 1.42f, 1.2f}, {0.12f, 0.24f, 0.1f}, Shade(hide, 0.8f)),
             Pyramid({0.3f, 1.42f, 1.2f}, {0.12f, 0.24f, 0.1f}, Shade(hide, 0.8f))};
  Legs(m, 0.45f, 0.35f, 0.75f, {0.4f, 0.7f, 0.4f}, Shade(hide, 0.85f));
  Eyes(m, 0.35f, 1.1f, 1.7f, 0.08f, boss ? kRedEye : kBlack);
  if (boss) {
    // Armour plates on the back.
    for (float z : {-0.7f, 0.0f, 0.7f})
      m.parts.push_back(P({0, 1.68f, z}, {1.1f, 0.2f, 0.55f}, Shade(hide, 0.6f), 0.7f, 0.8f));
    Crown(m, {0, 1.33f, 1.35f}, 0.5f);
    m.scale = 1.5f;
  }
  return m;
}

Model Cheetah(Color coat, bool boss) {
  Model m;
  // An ordinary cheetah's spots are its coat at 35 percent brightness; the boss's are plain black.
  const Color spot = boss ? kBlack : Shade(coat, 0.35f);
  m.parts = {P({0, 1.05f, 0}, {0.5f, 0.45f, 1.6f}, coat, 0.9f),
             P({0, 1.3f, 1.0f}, {0.38f, 0.35f, 0.38f}, coat),
             P({0, 1.22f, 1.23f}, {0.2f, 0.16f, 0.16f}, kIvory),
             Pyramid({-0.12f, 1.55f, 0.97f}, {0.1f, 0.16f, 0.06f}, coat),
             Pyramid({0.12f, 1.55f, 0.97f}, {0.1f, 0.16f, 0.06f}, coat),
             P({0, 1.05f, -1.25f}, {0.09f, 0.09f, 1.0f}, coat, 1, 1, {25, 0, 0}),
             P({0, 0.82f, -1.72f}, {0.1f, 0.1f, 0.22f}, spot, 1, 1, {25, 0, 0})};
  // Six spots in three rows. They begin at 1.275, exactly the body's top, and rise 0.02. The x *
  // 0.5 term staggers each row: around z = 0 the left spot lies at -0.06 and the right one at
  // 0.06.
  for (float z : {-0.5f, 0.0f, 0.45f})
    for (float x : {-0.12f, 0.12f})
      m.parts.push_back(P({x, 1.285f, z + x * 0.5f}, {0.12f, 0.02f, 0.14f}, spot));
  Legs(m, 0.17f, 0.42f, 0.6f, {0.12f, 0.85f, 0.12f}, Shade(coat, 0.9f));
  Eyes(m, 0.1f, 1.36f, 1.19f, 0.06f, boss ? kRedEye : kBlack);
  if (boss) {
    Crown(m, {0, 1.47f, 0.98f}, 0.34f);
    m.scale = 1.5f;
  }
  return m;
}

// The muzzle blends the fur 40 percent towards ivory, so it stays lighter than the coat for both
// the ordinary bear and the dark boss.
Model Bear(Color fur, bool boss) {
  Model m;
  m.parts = {P({0, 1.2f, 0}, {1.2f, 1.2f, 1.8f}, fur, 0.85f),
             P({0, 1.85f, 0.3f}, {0.9f, 0.4f, 0.7f}, fur, 0.6f, 0.6f),
             P({0, 1.55f, 1.15f}, {0.7f, 0.65f, 0.6f}, fur),
             P({0, 1.42f, 1.52f}, {0.34f, 0.3f, 0.25f}, Mix(fur, kIvory, 0.4f)),
             P({0, 1.5f, 1.66f}, {0.12f, 0.1f, 0.04f}, kBlack),
             P({-0.27f, 1.95f, 1.05f}, {0.18f, 0.18f, 0.12f}, Shade(fur, 0.8f)),
             P({0.27f, 1.95f, 1.05f}, {0.18f, 0.18f, 0.12f}, Shade(fur, 0.8f))};
  Legs(m, 0.38f, 0.4f, 0.6f, {0.36f, 0.8f, 0.36f}, Shade(fur, 0.85f));
  Eyes(m, 0.18f, 1.68f, 1.46f, 0.08f, boss ? kRedEye : kBlack);
  if (boss) {
    for (float x : {-0.5f, -0.38f, 0.38f, 0.5f})  // claws
      m.parts.push_back(Pyramid({x, 0.06f, 0.86f}, {0.06f, 0.06f, 0.24f}, kIvory, {90, 0, 0}));
    // Horns and crown share the head: the horns stand 0.28 to the sides, outside the crown's half
    // width of 0.24.
    Horns(m, {0, 1.95f, 1.2f}, 0.28f, 0.5f, kIvory);
    Crown(m, {0, 1.88f, 1.12f}, 0.48f);
    m.scale = 1.5f;
  }
  return m;
}

Model Elephant(Color hide, bool boss) {
  Model m;
  // A quarter of the way from the hide to pink, so the ears still follow the hide colour given.
  const Color ear = Mix(hide, Color{0.85f, 0.6f, 0.6f, 1}, 0.25f);
  m.parts = {P({0, 2.0f, 0}, {2.0f, 1.8f, 3.0f}, hide, 0.9f),
             P({0, 2.4f, 1.75f}, {1.3f, 1.3f, 1.0f}, hide),
             P({-0.95f, 2.4f, 1.5f}, {0.12f, 1.3f, 1.1f}, ear, 1, 1, {0, -25, 0}),
             P({0.95f, 2.4f, 1.5f}, {0.12f, 1.3f, 1.1f}, ear, 1, 1, {0, 25, 0}),
             P({0, 1.85f, 2.33f}, {0.38f, 0.95f, 0.38f}, hide, 1, 1, {15, 0, 0}),
             P({0, 1.12f, 2.45f}, {0.28f, 0.75f, 0.28f}, hide, 1, 1, {-12, 0, 0}),
             P({-0.4f, 1.6f, 2.4f}, {0.13f, 0.13f, 0.75f}, kIvory, 1, 1, {-20, 0, 0}),
             P({0.4f, 1.6f, 2.4f}, {0.13f, 0.13f, 0.75f}, kIvory, 1, 1, {-20, 0, 0}),
             P({0, 2.3f, -1.6f}, {0.08f, 0.8f, 0.08f}, hide, 1, 1, {20, 0, 0})};
  Legs(m, 0.65f, 0.6f, 1.0f, {0.55f, 1.2f, 0.55f}, Shade(hide, 0.9f));
  Eyes(m, 0.45f, 2.6f, 2.26f, 0.1f, boss ? kRedEye : kBlack);
  if (boss) {
    m.parts.push_back(P({0, 2.9f, 2.1f}, {1.0f, 0.5f, 0.2f}, kGold, 0.8f));  // head plate
    // The body's top is at 2.9 and the saddle pieces start at 2.875, so they rest in the back
    // rather than above it.
    for (float z : {-0.9f, 0.0f, 0.9f})                                      // a war saddle
      m.parts.push_back(P({0, 3.0f, z}, {1.6f, 0.25f, 0.7f}, Color{0.45f, 0.08f, 0.1f, 1}));
    Crown(m, {0, 3.05f, 1.6f}, 0.6f);
    m.scale = 1.45f;
  }
  return m;
}

// A soldier's body; the kind adds its gear.
Model Humanoid(Color tunic, Color trousers, float width = 0.6f) {
  // width drives the trunk, arms and belt together. The arms' centres lie 0.1 outside the trunk:
  // at 0.4 for the usual 0.6 and at 0.5 for the Swordman's 0.8. Head and legs do not change with
  // it, and neither does the gear, whose positions are fixed numbers in the kinds' own functions.
  Model m;
  m.parts = {Leg({-0.17f, 0.45f, 0}, {0.22f, 0.9f, 0.25f}, trousers, 1),
             Leg({0.17f, 0.45f, 0}, {0.22f, 0.9f, 0.25f}, trousers, -1),
             P({0, 1.3f, 0}, {width, 0.8f, 0.36f}, tunic, 0.95f),
             P({0, 1.95f, 0}, {0.36f, 0.38f, 0.36f}, kSkin),
             P({-width / 2 - 0.1f, 1.3f, 0.05f}, {0.18f, 0.7f, 0.2f}, tunic),
             P({width / 2 + 0.1f, 1.3f, 0.05f}, {0.18f, 0.7f, 0.2f}, tunic),
             P({0, 0.92f, 0}, {width + 0.02f, 0.1f, 0.38f}, kDarkWood)};
  return m;
}

Model Archer() {
  const Color green{0.22f, 0.55f, 0.25f, 1};
  Model m = Humanoid(green, Color{0.35f, 0.28f, 0.18f, 1});
  m.parts.push_back(Pyramid({0, 2.26f, -0.02f}, {0.46f, 0.42f, 0.46f}, Shade(green, 0.7f)));
  // The bow, a bent stave in three pieces with its string, held out on the left.
  m.parts.push_back(P({-0.5f, 1.45f, 0.42f}, {0.06f, 0.8f, 0.06f}, kWood));
  // The two limbs mirror each other around the grip at height 1.45: both centres are 0.55 away
  // from it and the angles have opposite signs.
  m.parts.push_back(P({-0.5f, 2.0f, 0.32f}, {0.06f, 0.45f, 0.06f}, kWood, 1, 1, {-30, 0, 0}));
  m.parts.push_back(P({-0.5f, 0.9f, 0.32f}, {0.06f, 0.45f, 0.06f}, kWood, 1, 1, {30, 0, 0}));
  m.parts.push_back(P({-0.5f, 1.45f, 0.2f}, {0.02f, 1.5f, 0.02f}, kIvory));
  // The wooden case on the back and the ivory bundle at its top lean by the same angle, so they
  // stay in line.
  m.parts.push_back(P({0, 1.45f, -0.28f}, {0.18f, 0.7f, 0.18f}, kWood, 1, 1, {-15, 0, 0}));
  m.parts.push_back(P({0.02f, 1.9f, -0.38f}, {0.16f, 0.14f, 0.16f}, kIvory, 1, 1, {-15, 0, 0}));
  return m;
}

Model Rifleman() {
  const Color blue{0.18f, 0.3f, 0.68f, 1};
  Model m = Humanoid(blue, Color{0.9f, 0.9f, 0.88f, 1});
  m.parts.push_back(P({0, 2.34f, 0}, {0.36f, 0.48f, 0.36f}, kBlack));  // a tall hat
  m.parts.push_back(P({0, 2.66f, 0.1f}, {0.08f, 0.22f, 0.08f}, kRedEye));
  m.parts.push_back(P({0.3f, 1.45f, 0.5f}, {0.09f, 0.12f, 1.4f}, kDarkWood));  // the rifle
  // The wood ends at z = 1.2 and the iron barrel at 1.35, so 0.15 of the barrel shows in front.
  m.parts.push_back(P({0.3f, 1.5f, 1.1f}, {0.05f, 0.05f, 0.5f}, kIron));
  // The chest's front is at z = 0.18. This strap reaches 0.195, so it lies visibly on the tunic
  // instead of sharing its surface.
  m.parts.push_back(P({0, 1.35f, 0.185f}, {0.6f, 0.1f, 0.02f}, kIvory, 1, 1, {0, 0, 35}));
  return m;
}

Model Swordman() {
  const Color red{0.72f, 0.14f, 0.14f, 1};
  Model m = Humanoid(kSteel, Shade(red, 0.8f), 0.8f);
  m.parts.push_back(P({0, 1.1f, 0}, {0.84f, 0.35f, 0.4f}, red, 1.1f, 1.1f));       // a skirt
  m.parts.push_back(P({0, 2.08f, 0}, {0.42f, 0.32f, 0.42f}, kSteel, 0.8f, 0.8f));  // helmet
  m.parts.push_back(P({0, 2.34f, -0.04f}, {0.08f, 0.26f, 0.4f}, red));             // plume
  m.parts.push_back(P({-0.6f, 1.3f, 0.22f}, {0.1f, 0.85f, 0.65f}, kSteel));        // shield
  m.parts.push_back(P({-0.66f, 1.3f, 0.22f}, {0.04f, 0.4f, 0.3f}, red));
  // Blade and guard have the same tilt of 30 degrees, which keeps them square to each other. The
  // guard sits about 0.57 down the blade from its middle, just at the lower end, as half the
  // length is 0.55. Move or tilt both together.
  m.parts.push_back(P({0.52f, 1.85f, 0.35f}, {0.08f, 1.1f, 0.08f}, kSteel, 1, 1, {30, 0, 0}));
  m.parts.push_back(P({0.52f, 1.35f, 0.08f}, {0.34f, 0.07f, 0.1f}, kGold, 1, 1, {30, 0, 0}));
  m.scale = 1.05f;
  return m;
}

// The shaft reaches from 0.1 to 3.4 and the point starts at 3.35, so they overlap by 0.05. The red
// band at 3.32 covers the place just under the joint.
Model Spearman() {
  const Color tan{0.82f, 0.52f, 0.16f, 1};
  Model m = Humanoid(tan, Color{0.4f, 0.25f, 0.12f, 1});
  m.parts.push_back(P({0, 2.2f, 0}, {0.44f, 0.14f, 0.44f}, kDarkWood, 0.7f, 0.7f));
  m.parts.push_back(P({0.42f, 1.75f, 0.22f}, {0.07f, 3.3f, 0.07f}, kWood));  // a long spear
  m.parts.push_back(Pyramid({0.42f, 3.6f, 0.22f}, {0.18f, 0.5f, 0.08f}, kSteel));
  m.parts.push_back(P({0.42f, 3.32f, 0.22f}, {0.14f, 0.08f, 0.14f}, kRedEye));
  return m;
}

// Uses a narrower trunk of 0.55. The blue part over it is 0.58 wide and 0.38 deep, a little larger
// than the trunk, so it shows as clothing on top.
Model Worker() {
  Model m = Humanoid(Color{0.85f, 0.85f, 0.78f, 1}, Color{0.3f, 0.35f, 0.55f, 1}, 0.55f);
  m.parts.push_back(P({0, 1.25f, 0.02f}, {0.58f, 0.6f, 0.38f}, Color{0.3f, 0.35f, 0.55f, 1}));
  m.parts.push_back(P({0, 2.2f, 0}, {0.44f, 0.16f, 0.44f}, Color{0.98f, 0.82f, 0.1f, 1}, 0.8f));
  m.parts.push_back(P({0, 2.13f, 0.12f}, {0.5f, 0.04f, 0.5f}, Color{0.98f, 0.82f, 0.1f, 1}));
  m.parts.push_back(P({0.35f, 1.55f, -0.1f}, {0.06f, 0.06f, 1.1f}, kWood, 1, 1, {-35, 0, 0}));
  m.parts.push_back(P({0.35f, 1.9f, -0.55f}, {0.06f, 0.5f, 0.08f}, kSteel, 0.3f, 1, {-35, 0, 0}));
  m.scale = 0.8f;
  return m;
}

// The origin is the middle of the sack, not its underside: the sack spans y from -0.2 to 0.2. The
// gold pieces start just below its top, so they look half packed in.
Model GoldLoad() {
  Model m;
  m.parts = {P({0, 0, 0}, {0.55f, 0.4f, 0.45f}, Color{0.62f, 0.45f, 0.25f, 1}, 0.8f, 0.8f),
             P({-0.1f, 0.28f, 0.05f}, {0.22f, 0.2f, 0.22f}, kGold, 0.6f, 0.6f, {0, 30, 0}),
             P({0.12f, 0.3f, -0.06f}, {0.2f, 0.22f, 0.2f}, kGold, 0.6f, 0.6f, {0, 60, 0})};
  return m;
}

Model House() {
  const Color wall{0.93f, 0.86f, 0.7f, 1};
  const Color roof{0.68f, 0.2f, 0.15f, 1};
  const Color glass{0.55f, 0.8f, 0.95f, 1};
  Model m;
  m.parts = {P({0, 0.3f, 0}, {16.6f, 0.6f, 6.6f}, Color{0.55f, 0.52f, 0.5f, 1}),
             P({0, 2.8f, 0}, {16, 4.4f, 6}, wall), P({0, 6.2f, 0}, {17, 2.6f, 7}, roof, 1, 0),
             P({5, 7.2f, 0.8f}, {1, 2.6f, 1}, Color{0.5f, 0.3f, 0.25f, 1}),
             P({-8.05f, 5.9f, 0}, {0.1f, 1.6f, 3.0f}, wall, 1, 0)};
  // Front and back get the same door and windows. The walls end at z = 3, so parts 0.1 thick
  // centred at 3.02 stand out by 0.07.
  for (float z : {-3.02f, 3.02f}) {
    m.parts.push_back(P({0, 1.9f, z}, {2.2f, 3.0f, 0.1f}, kDarkWood));
    for (float x : {-5.0f, 5.0f}) {
      m.parts.push_back(P({x, 3.2f, z}, {2.4f, 1.8f, 0.1f}, Color{0.95f, 0.95f, 0.95f, 1}));
      // Multiplying moves the glass outwards on both sides: 3.02 becomes 3.035 and -3.02 becomes
      // -3.035. Adding a fixed amount would sink it into the frame on one side.
      m.parts.push_back(P({x, 3.2f, z * 1.005f}, {2.0f, 1.4f, 0.1f}, glass));
    }
  }
  return m;
}

// The entrance is on the -x side. The dark opening lies at the foot of the rock's face at x = -4,
// with the timber frame a little further out so it stands in front of the black.
Model Mine() {
  const Color rock{0.52f, 0.47f, 0.42f, 1};
  Model m;
  m.parts = {P({0, 1.6f, 0}, {8, 3.2f, 8}, rock, 0.55f, 0.55f),
             P({0.6f, 3.9f, 0.4f}, {4, 1.4f, 4}, Shade(rock, 0.9f), 0.4f, 0.4f, {0, 20, 0}),
             P({-4.05f, 1.2f, 0}, {0.3f, 2.4f, 2.4f}, kBlack),
             P({-4.25f, 1.3f, -1.3f}, {0.35f, 2.6f, 0.35f}, kWood),
             P({-4.25f, 1.3f, 1.3f}, {0.35f, 2.6f, 0.35f}, kWood),
             P({-4.25f, 2.7f, 0}, {0.4f, 0.4f, 3.1f}, kWood)};
  // Three lumps lie on the ground before the entrance and two sit on the rock.
  for (const Vec3 at : {Vec3{-5, 0.25f, 1.9f}, Vec3{-4.6f, 0.25f, -2.2f}, Vec3{-5.5f, 0.2f, -1.2f},
                        Vec3{2, 3.3f, -2}, Vec3{-2, 2.2f, 2.6f}})
    m.parts.push_back(P(at, {0.6f, 0.5f, 0.6f}, kGold, 0.5f, 0.5f, {0, 35, 0}));
  return m;
}

Model DefeatLine() {
  Model m;
  m.parts.push_back(P({0, 0.03f, 0}, {40, 0.06f, 0.8f}, Color{0.85f, 0.12f, 0.1f, 1}));
  // Eleven posts, hence <=: they stand 4 apart from -20 to 20, the two ends of the 40 wide strip.
  for (int i = 0; i <= 10; ++i)
    m.parts.push_back(
        P({-20.0f + 4.0f * static_cast<float>(i), 0.6f, 0}, {0.3f, 1.2f, 0.3f}, kDarkWood));
  // Twenty rails of width 2 centred from -19 to 19 meet edge to edge and cover the same 40. Odd
  // ones are white and even ones red.
  for (int i = 0; i < 20; ++i)
    m.parts.push_back(P({-19.0f + 2.0f * static_cast<float>(i), 0.95f, 0}, {2.0f, 0.18f, 0.14f},
                        i % 2 ? Color{0.95f, 0.95f, 0.92f, 1} : Color{0.85f, 0.12f, 0.1f, 1}));
  return m;
}

// The stages stack without gaps: base 0 to 2, shaft 2 to 8, platform 8 to 8.8, and the battlements
// stand on 8.8. Changing one height means moving what lies above it.
Model TowerModel() {
  const Color stone{0.64f, 0.62f, 0.6f, 1};
  Model m;
  m.parts = {P({0, 1, 0}, {4.6f, 2, 4.6f}, Shade(stone, 0.8f), 0.9f, 0.9f),
             P({0, 5, 0}, {3.7f, 6, 3.7f}, stone, 0.85f, 0.85f),
             P({0, 8.4f, 0}, {4.2f, 0.8f, 4.2f}, Shade(stone, 0.9f)),
             P({0, 1.1f, 2.3f}, {1.2f, 2.0f, 0.1f}, kDarkWood),
             P({0, 5.5f, 1.72f}, {0.35f, 1.2f, 0.1f}, kBlack),
             P({0, 9.55f, 0.7f}, {0.55f, 0.55f, 2.0f}, kIron),
             P({0, 9.3f, 0}, {1.2f, 0.5f, 1.2f}, kWood)};
  for (float x : {-1.75f, 1.75f})
    for (float z : {-1.75f, 1.75f})
      m.parts.push_back(P({x, 9.2f, z}, {0.7f, 0.8f, 0.7f}, stone));
  // The middle of three sides gets a block. The +z side is left open, as the iron barrel points
  // that way.
  for (const Vec3 at : {Vec3{0, 9.1f, -1.75f}, Vec3{-1.75f, 9.1f, 0}, Vec3{1.75f, 9.1f, 0}})
    m.parts.push_back(P(at, {0.6f, 0.6f, 0.6f}, stone));
  m.parts.push_back(P({0, 11.6f, 0}, {0.08f, 3, 0.08f}, kDarkWood));
  m.parts.push_back(P({0.5f, 12.7f, 0}, {1.0f, 0.6f, 0.04f}, Color{0.2f, 0.4f, 0.9f, 1}));
  return m;
}

Model Cage() {
  Model m;
  m.parts = {P({0, 0.3f, 0}, {10, 0.6f, 8}, Color{0.5f, 0.48f, 0.46f, 1}),
             P({0, 10.2f, 0}, {10, 0.4f, 8}, kIron)};
  // Seven bars on both long sides, from x = -4.8 to 4.8. They span y from 0.5 to 10.1, so both
  // ends sink 0.1 into the floor and the roof.
  for (int i = 0; i <= 6; ++i) {
    const float x = -4.8f + 1.6f * static_cast<float>(i);
    for (float z : {-3.8f, 3.8f})
      m.parts.push_back(P({x, 5.3f, z}, {0.2f, 9.6f, 0.2f}, kIron));
  }
  // i runs from 1 to 4, because 0 and 5 would give z = -3.8 and 3.8, the corners where the loop
  // above has already put bars.
  for (int i = 1; i < 5; ++i) {
    const float z = -3.8f + 1.52f * static_cast<float>(i);
    for (float x : {-4.8f, 4.8f})
      m.parts.push_back(P({x, 5.3f, z}, {0.2f, 9.6f, 0.2f}, kIron));
  }
  return m;
}

// Centred on the lock's body rather than its underside. The keyhole is placed on both faces, so it
// shows from either side.
Model Padlock() {
  Model m;
  m.parts = {P({0, 0, 0}, {1.6f, 1.4f, 0.5f}, kGold),
             P({-0.55f, 1.0f, 0}, {0.22f, 0.8f, 0.22f}, kSteel),
             P({0.55f, 1.0f, 0}, {0.22f, 0.8f, 0.22f}, kSteel),
             P({0, 1.42f, 0}, {1.32f, 0.22f, 0.22f}, kSteel),
             P({0, -0.05f, -0.26f}, {0.2f, 0.45f, 0.04f}, kBlack),
             P({0, -0.05f, 0.26f}, {0.2f, 0.45f, 0.04f}, kBlack)};
  m.scale = 1.6f;
  return m;
}

// The origin is the middle of the body, so the feet hang at y = -1.7 instead of standing on 0. A
// wing and the bone along it carry the same swing, so they move as one; the sign is opposite on
// the two sides, and the size of 2 sets wings apart from legs.
Model Dragon() {
  const Color scales{0.62f, 0.1f, 0.12f, 1};
  const Color belly{0.95f, 0.7f, 0.25f, 1};
  const Color wing{0.42f, 0.06f, 0.12f, 1};
  Model m;
  m.parts = {P({0, 0, 0}, {2.2f, 1.8f, 4}, scales, 0.8f, 0.9f),
             P({0, -0.75f, 0.2f}, {1.6f, 0.4f, 3.2f}, belly),
             P({0, 1.2f, 2.4f}, {0.9f, 0.9f, 1.9f}, scales, 1, 1, {-35, 0, 0}),
             P({0, 2.1f, 3.4f}, {1.1f, 0.9f, 1.5f}, scales),
             P({0, 1.85f, 4.35f}, {0.75f, 0.5f, 0.9f}, Shade(scales, 0.85f)),
             Pyramid({-0.35f, 2.8f, 3.0f}, {0.18f, 0.8f, 0.18f}, kIvory, {-40, 0, 0}),
             Pyramid({0.35f, 2.8f, 3.0f}, {0.18f, 0.8f, 0.18f}, kIvory, {-40, 0, 0}),
             P({-2.9f, 0.55f, 0}, {3.8f, 0.12f, 2.8f}, wing, 1, 0.6f, {}, -2),
             P({2.9f, 0.55f, 0}, {3.8f, 0.12f, 2.8f}, wing, 1, 0.6f, {}, 2),
             P({-2.9f, 0.68f, 1.0f}, {3.8f, 0.26f, 0.26f}, scales, 1, 1, {}, -2),
             P({2.9f, 0.68f, 1.0f}, {3.8f, 0.26f, 0.26f}, scales, 1, 1, {}, 2),
             P({0, -0.2f, -2.9f}, {0.8f, 0.7f, 2.4f}, scales, 0.6f, 0.6f, {10, 0, 0}),
             P({0, -0.55f, -4.5f}, {0.4f, 0.3f, 1.4f}, scales, 0.6f, 0.6f, {15, 0, 0}),
             Pyramid({0, -0.75f, -5.3f}, {0.9f, 0.2f, 0.8f}, Shade(scales, 0.7f))};
  for (float z : {1.3f, 0.2f, -0.9f, -2.0f})
    m.parts.push_back(Pyramid({0, 0.95f, z}, {0.3f, 0.55f, 0.45f}, belly));
  Legs(m, 0.75f, -1.2f, 1.1f, {0.45f, 1.0f, 0.45f}, Shade(scales, 0.8f));
  Eyes(m, 0.42f, 2.3f, 3.95f, 0.16f, Color{1, 0.9f, 0.1f, 1});
  return m;
}

// The shaft ends at z = 0.6. The head, turned to point forward, covers 0.59 to 0.85, so its base
// closes over the shaft's end. The origin stays at the shaft's middle.
Model Arrow() {
  Model m;
  m.parts = {P({0, 0, 0}, {0.06f, 0.06f, 1.2f}, kWood),
             Pyramid({0, 0, 0.72f}, {0.16f, 0.26f, 0.16f}, kSteel, {90, 0, 0}),
             P({0, 0, -0.55f}, {0.02f, 0.2f, 0.22f}, kIvory)};
  return m;
}

// One box stretched along z, the direction of flight, shared by "RifleBullet" and "Bolt" with
// their own colour and size.
Model Tracer(Color c, float length, float width) {
  Model m;
  m.parts = {P({0, 0, 0}, {width, width, length}, c)};
  return m;
}

// Both parts have an alpha below 1. The paler front piece is 0.14 high against 0.12, so it stands
// out where they overlap rather than sharing a surface.
Model SwordWave() {
  const Color c{0.55f, 0.9f, 1.0f, 0.85f};
  Model m;
  m.parts = {P({0, 0, 0}, {1.6f, 0.12f, 0.4f}, c, 1, 1, {0, 0, 0}),
             P({0, 0, 0.22f}, {1.0f, 0.14f, 0.3f}, Color{0.85f, 1, 1, 0.9f})};
  return m;
}

// Built like the arrow: the shaft ends at 1.1 and the forward-turned head starts at 1.075.
Model Spear() {
  Model m;
  m.parts = {P({0, 0, 0}, {0.08f, 0.08f, 2.2f}, kWood),
             Pyramid({0, 0, 1.3f}, {0.22f, 0.45f, 0.1f}, kSteel, {90, 0, 0})};
  return m;
}

// Two cubes at different angles pass for a ball. Though 0.8 of the size, the inner one stands on
// its corners and reaches about 0.68 of size above the middle, past the outer cube's 0.5, so both
// colours show.
Model Ball(Color outer, Color inner, float size) {
  Model m;
  m.parts = {P({0, 0, 0}, {size, size, size}, outer, 1, 1, {0, 45, 0}),
             P({0, 0, 0}, {size * 0.8f, size * 0.8f, size * 0.8f}, inner, 1, 1, {45, 0, 45})};
  return m;
}

// The mark starts at 0.07, inside the slab that ends at 0.08, and rises to 0.13. The turn of 45
// degrees makes it a diamond.
Model Pad(Color mark) {
  Model m;
  m.parts = {P({0, 0.04f, 0}, {2.4f, 0.08f, 2.4f}, Color{0.72f, 0.68f, 0.58f, 1}),
             P({0, 0.1f, 0}, {0.9f, 0.06f, 0.9f}, mark, 1, 1, {0, 45, 0})};
  return m;
}

// Sizes are shares of height except the trunk's thickness, which stays 0.5. The stages overlap:
// trunk up to 0.3, lower needles 0.25 to 0.65, top from 0.555 to 1.005, so a height of 6 ends at
// 6.03.
Model Pine(float height) {
  Model m;
  const Color needles{0.16f, 0.42f, 0.2f, 1};
  m.parts = {P({0, height * 0.15f, 0}, {0.5f, height * 0.3f, 0.5f}, kDarkWood),
             P({0, height * 0.45f, 0}, {height * 0.55f, height * 0.4f, height * 0.55f}, needles,
               0.35f, 0.35f),
             Pyramid({0, height * 0.78f, 0}, {height * 0.42f, height * 0.45f, height * 0.42f},
                     Shade(needles, 1.15f))};
  return m;
}

// A single block with its underside at y = 0, tapered unevenly and turned 25 degrees so that it
// looks less like a box.
Model Rock() {
  Model m;
  m.parts = {
      P({0, 0.5f, 0}, {2.2f, 1.0f, 1.8f}, Color{0.55f, 0.55f, 0.56f, 1}, 0.6f, 0.7f, {0, 25, 0})};
  return m;
}

}  // namespace

// The keys are what Find matches, letter for letter and including case: "gold" and "lock" are
// lower case, "Tower" is not. Order matters at the end: models first, then the unit scales, then
// the rotations.
Models::Models() {
  const Color wolf{0.58f, 0.6f, 0.64f, 1}, rhino{0.55f, 0.5f, 0.46f, 1},
      cheetah{0.93f, 0.74f, 0.32f, 1}, bear{0.48f, 0.31f, 0.18f, 1},
      elephant{0.6f, 0.62f, 0.68f, 1};
  byName_["Wolf"] = Wolf(wolf, false);
  byName_["WolfBoss"] = Wolf(Color{0.26f, 0.26f, 0.32f, 1}, true);
  byName_["Rhino"] = Rhino(rhino, false);
  byName_["RhinoBoss"] = Rhino(Color{0.33f, 0.28f, 0.27f, 1}, true);
  byName_["Cheetah"] = Cheetah(cheetah, false);
  byName_["CheetahBoss"] = Cheetah(Color{0.8f, 0.45f, 0.12f, 1}, true);
  byName_["Bear"] = Bear(bear, false);
  byName_["BearBoss"] = Bear(Color{0.22f, 0.14f, 0.1f, 1}, true);
  byName_["Elephant"] = Elephant(elephant, false);
  byName_["ElephantBoss"] = Elephant(Color{0.36f, 0.34f, 0.44f, 1}, true);
  byName_["Archer"] = Archer();
  byName_["Rifleman"] = Rifleman();
  byName_["Swordman"] = Swordman();
  byName_["Spearman"] = Spearman();
  byName_["Worker"] = Worker();
  byName_["gold"] = GoldLoad();
  byName_["House"] = House();
  byName_["GoldMine"] = Mine();
  byName_["DefeatTrigger"] = DefeatLine();
  byName_["Tower"] = TowerModel();
  byName_["DragonCage"] = Cage();
  byName_["lock"] = Padlock();
  byName_["Dragon"] = Dragon();
  byName_["Arrow"] = Arrow();
  byName_["RifleBullet"] = Tracer(Color{1, 0.9f, 0.35f, 1}, 0.9f, 0.12f);
  byName_["SwordWave"] = SwordWave();
  byName_["Spear"] = Spear();
  byName_["TowerBolt"] = Ball(Color{1, 0.55f, 0.1f, 1}, Color{1, 0.9f, 0.4f, 1}, 0.7f);
  byName_["DragonFire"] = Ball(Color{1, 0.35f, 0.05f, 1}, Color{1, 0.85f, 0.2f, 1}, 1.4f);
  byName_["Bolt"] = Tracer(Color{1, 0.95f, 0.6f, 1}, 0.8f, 0.15f);
  byName_["EnemyShot"] = Ball(Color{0.75f, 0.1f, 0.1f, 1}, Color{0.95f, 0.4f, 0.2f, 1}, 0.45f);
  // The marks repeat the main colours written inside the four soldier builders, so a recoloured
  // soldier needs its pad changed here as well.
  byName_["Pad.Archer"] = Pad(Color{0.22f, 0.55f, 0.25f, 1});
  byName_["Pad.Rifleman"] = Pad(Color{0.18f, 0.3f, 0.68f, 1});
  byName_["Pad.Swordman"] = Pad(Color{0.72f, 0.14f, 0.14f, 1});
  byName_["Pad.Spearman"] = Pad(Color{0.82f, 0.52f, 0.16f, 1});
  byName_["Pad"] = Pad(Color{0.6f, 0.6f, 0.6f, 1});
  byName_["Pine.Small"] = Pine(6);
  byName_["Pine.Tall"] = Pine(9);
  byName_["Rock"] = Rock();
  // The units stand larger than life, so that a player reads them from the camera: a wolf in the
  // middle of the lane is some 26 pixels tall on a 1280x720 screen.
  for (const char* unit : {"Wolf", "WolfBoss", "Rhino", "RhinoBoss", "Cheetah", "CheetahBoss",
                           "Bear", "BearBoss", "Elephant", "ElephantBoss"})
    byName_[unit].scale *= 2.3f;
  // Multiplied, not assigned, so a builder's own scale still counts: the Swordman gets 1.05 * 1.8
  // = 1.89 and the Worker 0.8 * 1.8 = 1.44. The names must match the keys above, since [] would
  // add an empty model for a misspelt one.
  for (const char* unit : {"Archer", "Rifleman", "Swordman", "Spearman", "Worker"})
    byName_[unit].scale *= 1.8f;
  // Runs after the last model is stored; one added later would keep its turn without the rotation
  // made from it.
  for (auto& [name, model] : byName_)
    for (Part& part : model.parts)
      part.rotation = rt::Quat::Euler(part.turn);
}

// Gives null for an unknown name, so callers have to check. The pointer leads into this object and
// must not outlive it.
const Model* Models::Find(std::string_view name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

}  // namespace fe
