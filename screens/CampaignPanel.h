#pragma once
// The campaign's closing panel, over the victory of its last level: the stars won over all the
// levels and the levels still short of three, read from the store each time it shows.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/PrefStore.h"
#include "platform/UI.h"

namespace vd {

class CampaignPanel : public rt::Behaviour {
 public:
  int levels = 0;  // how many levels the campaign has
  rt::Ref<rt::Text> starsLabel;
  std::string starsText;  // what it says, "{stars}" and "{most}" filled in
  rt::Ref<rt::Text> shortLabel;
  std::string shortText;              // what it says, "{levels}" filled in: "4, 12, 27"
  int mostShown = 0;                  // runs listed before "and N more"; 0: all
  rt::Ref<rt::SceneObject> allThree;  // shows in place of the short list when there is none

  // The levels below three stars, in order.
  static std::vector<int> ShortOfThree(const rt::PrefStore& prefs, int levels);
  // "4, 12, 27"; three or more levels in a row as one run, "4-12"; past `mostShown` runs (0:
  // no limit), the rest counted, "1-3, 5 and 9 more".
  static std::string InWords(const std::vector<int>& levels, int mostShown = 0);

  void OnEnable() override;
};

}  // namespace vd
