#pragma once
// Frames drawn without a screen: SDL's software renderer over a memory surface, the same
// drawing code as the window's. Used for --snapshot pictures and by the benchmarks.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "frontend/SceneDrawer.h"
#include "frontend/SdlRenderer.h"

namespace fe {

class Workers;

class Offscreen {
 public:
  Offscreen();
  ~Offscreen();
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  // Builds the frame's drawing list without drawing it, so the feedback on the field (which
  // follows what changes from frame to frame) is under way when a picture is taken.
  void Observe(rt::Engine& engine) { drawer_.Build(engine, list_); }
  // Draws the engine's scene at its screen size; false with `error` set when it cannot.
  bool Draw(rt::Engine& engine, std::string& error);
  // The frame drawn last.
  std::shared_ptr<const rt::Picture> Pixels() const;
  // Draws the scene and writes it as a PNG file.
  bool WritePng(rt::Engine& engine, const std::filesystem::path& file, std::string& error);

  // Fills the shapes of a frame in strips of rows on `threads` threads, the caller's among them
  // (1, the default: on the caller's alone). The pixels are the same however many.
  void SpreadOver(int threads);

  SceneDrawer& drawer() { return drawer_; }
  // Pixels the shapes have written in every frame drawn so far: opaque fills, then blends.
  uint64_t filled() const { return backend_ ? backend_->raster().filled() : 0; }
  uint64_t blended() const { return backend_ ? backend_->raster().blended() : 0; }
  const DrawList& list() const { return list_; }

 private:
  bool Prepare(int width, int height, std::string& error);
  void Spread();

  SceneDrawer drawer_;
  DrawList list_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderer> backend_;
  std::unique_ptr<Workers> workers_;
};

// Writes eight-bit RGBA pixels as a PNG file.
bool WritePng(const rt::Picture& picture, const std::filesystem::path& file, std::string& error);

}  // namespace fe
