#pragma once
// Draws a DrawList with an SDL renderer (a window's, or a software one over a surface for
// pictures without a screen). Texts are drawn with SDL_ttf in DejaVu Sans and kept as
// textures while they are in use; pictures are uploaded once.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/DrawList.h"
#include "frontend/Raster.h"

namespace fe {

inline constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class SdlRenderer {
 public:
  // Does not own `renderer`; it must outlive this.
  explicit SdlRenderer(SDL_Renderer* renderer, std::string fontFile = kFontFile);
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Where the renderer draws into a memory surface of RGBA32 pixels (a software renderer),
  // shapes are filled straight into it, several times faster than through the renderer;
  // nearest first (Raster::Release) unless `inOrder`, the plainer way to the same picture.
  void DrawShapesInto(SDL_Surface* surface, bool inOrder = false) {
    direct_ = surface;
    inOrder_ = inOrder;
  }

  // Clears the target and draws every command; presenting is the caller's.
  void Draw(const DrawList& list);
  // The pixels drawn so far, as eight-bit RGBA rows from the top.
  std::shared_ptr<const rt::Picture> ReadPixels() const;

  // Why texts are not drawn, if they are not (no font file).
  const std::string& fontError() const { return fontError_; }
  size_t cachedTexts() const { return texts_.size(); }
  // The direct drawing's pixel counts (Raster::filled, blended).
  const Raster& raster() const { return raster_; }
  Raster& raster() { return raster_; }

 private:
  struct CachedText {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
  };
  struct CachedPicture {
    std::weak_ptr<const rt::Picture> picture;
    SDL_Texture* texture = nullptr;
    uint64_t lastUsed = 0;
  };
  void FlushGeometry();
  void Slice(const Vertex* v, uint32_t n, float top, float bottom);
  void DrawText(const Command& c);
  void DrawRoundedRect(const Command& c);
  using RowFill = std::function<void(rt::Color, const SDL_FRect*, int)>;
  static void RoundedRows(const Command& c, const RowFill& fill);
  void DrawDirect(const DrawList& list);
  void DrawPicture(const Command& c);
  TTF_Font* Font(int pixels);
  void Evict();

  SDL_Renderer* renderer_;
  std::string fontFile_;
  std::string fontError_;
  bool ttfStarted_ = false;
  std::unordered_map<int, TTF_Font*> fonts_;
  std::unordered_map<std::string, CachedText> texts_;
  std::unordered_map<const rt::Picture*, CachedPicture> pictures_;
  std::vector<SDL_Vertex> batch_;
  bool batchOpaque_ = false;
  uint64_t frame_ = 0;
  SDL_Surface* direct_ = nullptr;
  bool inOrder_ = false;
  Raster raster_;  // the direct drawing's, kept for its buffers
};

}  // namespace fe
