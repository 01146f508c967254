#pragma once
// One level's button on the selection screen: locked until the level before it is won,
// otherwise it starts that level's battle.
#include <span>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

class LevelButton : public rt::Behaviour {
 public:
  int level = 1;
  rt::Ref<rt::SceneObject> lockImage;
  rt::Ref<rt::Text> titleLabel;
  rt::Ref<rt::SceneObject> wonMark;   // shows on a level already won
  rt::Ref<rt::SceneObject> nextMark;  // shows on the next level to play
  // Shows, once the last level is won, on every level short of three stars.
  rt::Ref<rt::SceneObject> shortMark;
  int lastLevel = 0;  // the campaign's last level; 0: not known, no level is marked short
  // The best stars won on the level, lit from the left; the row shows on a level won.
  std::vector<rt::Ref<rt::Image>> stars;
  std::string starOn = "star_on", starOff = "star_off";

  // Once, when the screen starts: locked or not by "levels_played", and the label.
  void Start() override;
  void OnClick();

  bool locked() const { return locked_; }
  std::span<const rt::Operation> Operations() const override;

 private:
  bool locked_ = true;
};

}  // namespace vd
