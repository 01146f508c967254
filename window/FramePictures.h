#pragma once
// The --snapshot pictures drawn with the window's renderer, off screen.
#include <memory>

#include "app/Snapshots.h"

namespace vd {

std::unique_ptr<FrameDrawer> MakeFramePictures();

}  // namespace vd
