#pragma once
// What an object looks like on screen, as the game says it. The front end draws the field's
// things and the interface's special cases from their looks alone (with the runtime's own
// components: transforms, images, texts, buttons), never from a game class, a name or a label.
//
// Most of a look is set once, by whoever builds the object; what follows the game from frame to
// frame is set where it happens (a hit, a death) or, where it is the game's state as it stands
// (a pose, a purse against a price), by a look of the game's own that Refresh brings up to date
// just before the object is drawn.
#include <cstdint>
#include <string>

#include "platform/Math.h"
#include "platform/Object.h"

namespace rt {

class Look : public Behaviour {
 public:
  // How the object stands on the field; None: not on the field (a control, a label).
  enum class Shape : uint8_t {
    None,
    Animal,      // runs on four legs, falls on its side
    Fighter,     // walks, leans into a shot, falls backwards
    Worker,      // walks
    Prop,        // a model that stands where it is put
    Winged,      // flaps its wings, drawn where its parent (the body that moves) is
    Projectile,  // its model and a fading trail in its glow
    Spark,       // a hit's or a muzzle's flash: a star in its glow
    HealthBar,   // the fill of the image below it, over its unit
  };
  // What the object tells the field about the lane it draws.
  enum class Lane : uint8_t {
    None,
    Start,  // where the lane begins (the enemies' start)
    Line,   // the line before its end: the lane reaches at least here and is as wide as its box
    End,    // where the lane ends (the house)
  };
  enum class Pose : uint8_t { Move, Attack, Shoot, Dead, Fly, Rest };
  // A tab of a group of tabs: the chosen one stands out, the others step back.
  enum class Choice : uint8_t { None, Chosen, NotChosen };

  // ---- On the field ----
  Shape shape = Shape::None;
  Lane lane = Lane::None;
  std::string model;     // the model drawn; the shape's own when it names none known
  bool ownScale = true;  // drawn at the object's scale; false: at the model's size
  Pose pose = Pose::Move;
  float poseTime = 0;     // seconds in the pose
  double hitAt = -1e9;    // game time of the last hit: the unit flashes for a moment after it
  int payout = 0;         // what its death (or a worker's delivery) pays, rising where it happens
  bool carrying = false;  // a worker's load: when it goes, the payout rises
  bool ringOnArrival = false;  // a ring where it appears, when it comes in play (a purchase)
  bool hostile = false;        // an enemy: its health bar is as wide as its model
  std::string title;           // a boss: its bar also shows along the top of the screen, so named
  bool bobs = false;           // bobs a little, so the player sees it can be tapped
  float ready = -1;            // a reload ring over it, 0 to 1 (full: ready); negative: none
  Color glow{1, 1, 1, 1};      // a projectile's trail, a spark's colour
  bool big = false;            // a big spark

  // ---- Controls and labels ----
  int price = -1;                // what a spending control asks, as its label shows it; -1: none
  bool affordable = true;        // false: the control is dimmed and its price label red
  Ref<SceneObject> priceLabel;   // where a spending control's price shows
  std::string caption;           // shown in place of the label's text, when not empty
  bool readyTone = false;        // the label in the colour of what is ready to use
  Choice choice = Choice::None;  // a tab
  std::string badge;             // the picture before a label's text ("energy")
  bool hidden = false;           // not drawn
  bool fades = true;             // a label of a disabled control fades with it
  bool glowsWhenReady = false;   // a control that glows while it can be pressed, dark while not
  bool done = false;             // a control drawn disabled, while it still takes presses
  bool overCues = false;         // it and all under it drawn over the battle's flying numbers
  bool givesWay = false;  // it and all under it not drawn while a window covers the battle (Cues.h)

  // ---- A model shown in the interface (an image's look) ----
  bool portrait = false;    // the image shows `model`, seen from a little above and in front
  float turn = 210;         // degrees the model stands turned about its height
  float turnSpeed = 0;      // degrees a real second it keeps turning
  bool silhouette = false;  // drawn as a dark shape only (not known yet)

  // Brings what follows the game's state up to date; the front end calls it before it reads
  // the look, once a picture.
  virtual void Refresh() {}

  // The look of `o`, if it has one.
  static Look* Of(const SceneObject* o) { return o ? o->GetComponent<Look>() : nullptr; }
};

}  // namespace rt
