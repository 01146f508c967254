#pragma once
// The level selection screen: pages of level buttons flipped with next and previous, and the
// way back to the main menu.
#include <span>
#include <vector>

#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

class LevelSelection : public rt::Behaviour {
 public:
  // The page the screen takes as shown; kept for the whole process, so the player comes back
  // to the page they left.
  static int& currentPage();  // kept for the whole run

  std::vector<rt::Ref<rt::SceneObject>> pages;  // in paging order
  rt::Ref<rt::Text> pageLabel;                  // "1/3": the page shown of how many
  rt::Ref<rt::Text> starTotalLabel;             // "Stars 27 / 90": the best of every level
  std::string starTotalText = "Stars";          // what stands before the figures
  int levelCount = 0;                           // the campaign's levels, as the content lists them

  void NextPage();
  void PreviousPage();
  void Back();

  // On opening, shows pages[currentPage] and hides the others.
  void Start() override;
  std::span<const rt::Operation> Operations() const override;

 private:
  void Show(int page, bool shown) const;
  void ShowPageNumber() const;
  void ShowStarTotal() const;
};

}  // namespace vd
