/*
 * Draws a frame into a memory surface and can save it as a PNG. Draw first lets Prepare fit the
 * surface, renderer and backend to the engine's screen size, then has the scene drawer fill the
 * list and the backend play it. Pixels reads back the result and is null while there is no
 * backend, so WritePng draws first and reads after. Failures come back as false with a message in
 * `error`.
 */
#include "frontend/Offscreen.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <stb_image_write.h>

namespace fe {

// The backend goes first because it uses the renderer, and the renderer goes before the surface it
// draws into.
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
  // Cleared so that a failure to make the surface below leaves no dangling pointer for the
  // destructor.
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
  // Shapes may go straight into the pixels when the bytes lie R, G, B, A and no lock is needed to
  // reach them.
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
  // Encoded in memory first: the encoder's own file writing does not report a failed write,
  // and a full disk must not pass for a picture.
  std::string bytes;
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
  };
  if (stbi_write_png_to_func(append, &bytes, picture.width, picture.height, 4, picture.rgba.data(),
                             picture.width * 4) == 0) {
    error = "cannot write " + file.string() + ": the picture does not encode";
    return false;
  }
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    error = "cannot write " + file.string() + ": " + std::generic_category().message(errno);
    return false;
  }
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
  // Kept now, since fclose may overwrite errno. The close runs even after a failed write, so the
  // handle is released.
  const int code = errno;
  if (std::fclose(out) != 0 || !written) {
    error = "cannot write " + file.string() + ": " +
            std::generic_category().message(written ? errno : code);
    return false;
  }
  return true;
}

}  // namespace fe
