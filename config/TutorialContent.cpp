#include "config/TutorialContent.h"

namespace vd {

TutorialContentResult LoadTutorialContent(const std::filesystem::path&) { return {TutorialContent{}, {}}; }

}  // namespace vd
