/*
 * Adapts the off-screen renderer to the FrameDrawer interface by forwarding its calls, with the
 * concrete class hidden behind a factory.
 */
#include "window/FramePictures.h"

#include "frontend/Offscreen.h"

namespace vd {
namespace {

class OffscreenPictures final : public FrameDrawer {
 public:
  void Observe(rt::Engine& engine) override { offscreen_.Observe(engine); }
  bool WritePng(rt::Engine& engine, const std::filesystem::path& file,
                std::string& error) override {
    return offscreen_.WritePng(engine, file, error);
  }

 private:
  // One instance serves both calls, so anything it keeps from Observe is still there for WritePng.
  fe::Offscreen offscreen_;
};

}  // namespace

std::unique_ptr<FrameDrawer> MakeFramePictures() {
  return std::make_unique<OffscreenPictures>();
}

}  // namespace vd
