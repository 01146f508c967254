#include "scenes/BattleExtras.h"

namespace vd {

void BuildUpgradeScreen(rt::Engine&, const UpgradeContent&, BattlePanels&) {}

}  // namespace vd
