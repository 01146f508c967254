#include "screens/UIManager.h"

namespace vd {

void UIManager::ShowUI(UIType, bool) {}

}  // namespace vd
