#include "config/ControlsContent.h"

namespace vd {

ControlsContentResult LoadControlsContent(const std::filesystem::path&) { return {ControlsContent{}, {}}; }

}  // namespace vd
