#pragma once
// The rating panel: a row of star buttons lit up to the one picked, and a way to the game's
// page in the store.
#include <span>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

class StarScript : public rt::Behaviour {
 public:
  int currentStars = 1;
  std::string starOn;                        // sprite of a lit star
  std::string starOff;                       // sprite of an unlit star
  std::vector<rt::Ref<rt::Button>> buttons;  // from the first star
  // Set with the scene from the settings (see StoreLinks).
  std::string storePageAddress;

  // Lights the first `stars` star buttons.
  void SetStars(int stars);
  // Opens the game's store page, whatever the stars.
  void Rate();

  std::span<const rt::Operation> Operations() const override;
};

}  // namespace vd
