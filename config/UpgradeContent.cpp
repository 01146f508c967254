#include "config/UpgradeContent.h"

namespace vd {

UpgradeContentResult LoadUpgradeContent(const std::filesystem::path&) { return {UpgradeContent{}, {}}; }

}  // namespace vd
