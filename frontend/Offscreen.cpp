#include "frontend/Offscreen.h"

#include <stb_image_write.h>

namespace fe {

Offscreen::~Offscreen() {
  backend_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

bool Offscreen::Prepare(int width, int height, std::string& error) {
  if (surface_ && surface_->w == width && surface_->h == height) return true;
  backend_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface_) {
    error = std::string("cannot make a picture to draw into: ") + SDL_GetError();
    return false;
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    error = std::string("cannot start the software renderer: ") + SDL_GetError();
    return false;
  }
  backend_ = std::make_unique<SdlRenderer>(renderer_);
  if (surface_->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(surface_))
    backend_->DrawShapesInto(surface_);
  return true;
}

bool Offscreen::Draw(rt::Engine& engine, std::string& error) {
  if (!Prepare(engine.screenWidth(), engine.screenHeight(), error)) return false;
  drawer_.Build(engine, list_);
  backend_->Draw(list_);
  return true;
}

std::shared_ptr<const rt::Picture> Offscreen::Pixels() const {
  return backend_ ? backend_->ReadPixels() : nullptr;
}

bool Offscreen::WritePng(rt::Engine& engine, const std::filesystem::path& file,
                         std::string& error) {
  if (!Draw(engine, error)) return false;
  const auto pixels = Pixels();
  if (!pixels) {
    error = std::string("cannot read the drawn picture: ") + SDL_GetError();
    return false;
  }
  return fe::WritePng(*pixels, file, error);
}

bool WritePng(const rt::Picture& picture, const std::filesystem::path& file, std::string& error) {
  if (stbi_write_png(file.string().c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                     picture.width * 4) == 0) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace fe
