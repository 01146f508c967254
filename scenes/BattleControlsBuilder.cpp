#include "scenes/BattleExtras.h"

namespace vd {

void BuildBattleControls(rt::Engine&, const ControlsContent&, BattlePanels&) {}

}  // namespace vd
