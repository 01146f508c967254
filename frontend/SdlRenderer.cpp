/*
 * Turns a DrawList into pixels by one of two routes. Without a direct surface, Draw gathers
 * polygons into batch_ and sends them to SDL in runs, flushing before other shapes so the list's
 * order holds. With one, DrawDirect lets Raster write shapes into the surface's memory and uses
 * SDL just for texts and pictures. Both routes share the texture caches, whose entries carry the
 * number of the last frame that drew them. Draw raises that number first and Evict runs last, so
 * nothing is dropped for age in the frame that uses it.
 */
#include "frontend/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "frontend/Raster.h"
#include "platform/Log.h"

namespace fe {
namespace {

// The most corners Slice can take, as the clipping arrays are fixed. Each of ClipBand's two passes
// writes at most two corners per corner read, so 32 grow to at most 64 in `mid` and 128 in `out`.
constexpr uint32_t kMaxCorners = 32;

// Clamps before scaling, since a value outside 0..1 would wrap in the cast to eight bits. Halves
// round up: 0.5 gives 127.5, then 128.
Uint8 Byte(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

SDL_Color ToSdl(rt::Color c) {
  return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// Textures left unused this many frames are let go.
constexpr uint64_t kKeepFrames = 90;

// A software renderer tests every pixel of a triangle's bounding box; a big polygon goes to it
// in horizontal bands, whose boxes it mostly fills.
constexpr float kSliceArea = 40000;
// Band height in pixels. A polygon 200 wide and 300 high covers 60000, over the limit, and is cut
// into seven bands, the last 12 high.
constexpr float kBand = 48;

SDL_Vertex ToSdl(const Vertex& p) {
  return SDL_Vertex{{p.x, p.y}, ToSdl(p.color), {0, 0}};
}

// The point where the edge from a to b crosses height y, with the colour mixed in the same
// proportion. An edge from (0, 0) to (10, 40) cut at 10 has t = 0.25 and x = 2.5. The two ends
// must differ in height, or the division is by zero; ClipBand calls it just for edges whose ends
// lie on opposite sides.
Vertex Between(const Vertex& a, const Vertex& b, float y) {
  const float t = (y - a.y) / (b.y - a.y);
  return {a.x + (b.x - a.x) * t, y, Mix(a.color, b.color, t)};
}

// White letters over their own dark copy, a little down and right: one texture for both, so
// a tint colours the letters and leaves the shadow dark. Frees `text`.
SDL_Surface* WithShadow(SDL_Surface* text, int offset) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, text->w + offset, text->h + offset, 32,
                                                    SDL_PIXELFORMAT_RGBA32);
  // Without memory for the copy the plain text goes back, not freed, so the caller owns exactly
  // one surface either way.
  if (!out) return text;
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 0, 0, 0, 0));
  SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_BLEND);
  // The modulation turns the white letters black, at 150/255 of their alpha, for the first blit.
  // It has to be reset before the second blit, or the letters themselves would come out dark.
  SDL_SetSurfaceColorMod(text, 0, 0, 0);
  SDL_SetSurfaceAlphaMod(text, 150);
  SDL_Rect at{offset, offset, text->w, text->h};
  SDL_BlitSurface(text, nullptr, out, &at);
  SDL_SetSurfaceColorMod(text, 255, 255, 255);
  SDL_SetSurfaceAlphaMod(text, 255);
  at = {0, 0, text->w, text->h};
  SDL_BlitSurface(text, nullptr, out, &at);
  SDL_FreeSurface(text);
  return out;
}

// The part of a convex polygon between two heights.
size_t ClipBand(const Vertex* in, size_t n, float y0, float y1, Vertex* out) {
  Vertex mid[kMaxCorners * 2];
  size_t m = 0;
  // The first pass keeps what lies at or below y0 on the screen, the second what lies at or above
  // y1. Going from y = 40 to y = 60 with y0 = 48, the first corner is dropped, the crossing at 48
  // is added, and the corner at 60 is kept on its own turn. With nothing left, m is 0 and the
  // second loop does not run.
  for (size_t i = 0; i < n; ++i) {
    const Vertex& a = in[i];
    const Vertex& b = in[(i + 1) % n];
    if (a.y >= y0) mid[m++] = a;
    if ((a.y >= y0) != (b.y >= y0)) mid[m++] = Between(a, b, y0);
  }
  size_t k = 0;
  for (size_t i = 0; i < m; ++i) {
    const Vertex& a = mid[i];
    const Vertex& b = mid[(i + 1) % m];
    if (a.y <= y1) out[k++] = a;
    if ((a.y <= y1) != (b.y <= y1)) out[k++] = Between(a, b, y1);
  }
  return k;
}

}  // namespace

// A missing font or a failed library start does not throw: the reason stays in fontError_, Font
// then returns null, and shapes and pictures still draw.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::string fontFile)
    : renderer_(renderer), fontFile_(std::move(fontFile)) {
  if (TTF_Init() != 0) {
    fontError_ = std::string("cannot start the font library: ") + TTF_GetError();
  } else {
    ttfStarted_ = true;
    std::error_code ec;
    if (!std::filesystem::exists(fontFile_, ec))
      fontError_ = "no font at " + fontFile_ + " (Debian package fonts-dejavu-core)";
  }
  if (!fontError_.empty()) rt::Log::Error(fontError_);
}

// The textures belong to the renderer, which must still exist here. Fonts are closed before
// TTF_Quit, which runs only if TTF_Init succeeded.
SdlRenderer::~SdlRenderer() {
  for (auto& [key, t] : texts_)
    SDL_DestroyTexture(t.texture);
  for (auto& [key, p] : pictures_)
    SDL_DestroyTexture(p.texture);
  for (auto& [size, font] : fonts_)
    TTF_CloseFont(font);
  if (ttfStarted_) TTF_Quit();
}

// Opens each pixel size once and keeps it until destruction. A failed open sets fontError_, which
// stops later calls at the first test, so the error is logged once; texts already cached as
// textures still draw.
TTF_Font* SdlRenderer::Font(int pixels) {
  if (!fontError_.empty()) return nullptr;
  auto it = fonts_.find(pixels);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(fontFile_.c_str(), pixels);
  if (!font) {
    fontError_ = std::string("cannot open the font ") + fontFile_ + ": " + TTF_GetError();
    rt::Log::Error(fontError_);
    return nullptr;
  }
  fonts_[pixels] = font;
  return font;
}

void SdlRenderer::Draw(const DrawList& list) {
  ++frame_;
  if (direct_) {
    DrawDirect(list);
    return;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  const SDL_Color clear = ToSdl(list.clear);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
  SDL_RenderClear(renderer_);
  for (const Command& c : list.commands) {
    if (c.kind == CommandKind::Polygon) {
      // A fan of triangles, gathered so runs of polygons go to the renderer in one call.
      const Vertex* v = &list.vertices[c.first];
      auto sdl = [](const Vertex& p) { return ToSdl(p); };
      // Opaque runs go without blending, which the software renderer fills far faster.
      bool opaque = true;
      for (uint32_t i = 0; i < c.count; ++i)
        opaque = opaque && v[i].color.a >= 1;
      // A batch has a single blend mode, so a change of opacity ends the run. The flush comes
      // before the assignment because FlushGeometry reads batchOpaque_ for the polygons already
      // gathered.
      if (opaque != batchOpaque_) {
        FlushGeometry();
        batchOpaque_ = opaque;
      }
      float top = v[0].y, bottom = v[0].y, left = v[0].x, right = v[0].x;
      for (uint32_t i = 1; i < c.count; ++i) {
        top = std::min(top, v[i].y);
        bottom = std::max(bottom, v[i].y);
        left = std::min(left, v[i].x);
        right = std::max(right, v[i].x);
      }
      // A polygon with more than kMaxCorners corners goes as a plain fan whatever its size,
      // because Slice's arrays could not hold it.
      if ((bottom - top) * (right - left) > kSliceArea && c.count <= kMaxCorners) {
        Slice(v, c.count, top, bottom);
        continue;
      }
      // Every triangle shares corner 0, which fills the shape correctly if it is convex. Five
      // corners give three triangles, nine vertices.
      for (uint32_t i = 1; i + 1 < c.count; ++i) {
        batch_.push_back(sdl(v[0]));
        batch_.push_back(sdl(v[i]));
        batch_.push_back(sdl(v[i + 1]));
      }
      continue;
    }
    // Polygons earlier in the list must reach the renderer before this command, or they would
    // cover it.
    FlushGeometry();
    switch (c.kind) {
      case CommandKind::Rect: {
        const SDL_Color col = ToSdl(c.color);
        SDL_SetRenderDrawBlendMode(renderer_,
                                   col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
        const SDL_FRect r{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
        SDL_RenderFillRectF(renderer_, &r);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        break;
      }
      case CommandKind::RoundedRect:
        DrawRoundedRect(c);
        break;
      case CommandKind::Text:
        DrawText(c);
        break;
      case CommandKind::Picture:
        DrawPicture(c);
        break;
      case CommandKind::Polygon:
        break;
    }
  }
  // The last run of polygons has no later command to flush it.
  FlushGeometry();
  Evict();
}

// Adds to batch_ without drawing, so Draw must have settled batchOpaque_ first. Neighbouring bands
// meet at the same height, and a band left with fewer than three corners adds no triangle.
void SdlRenderer::Slice(const Vertex* v, uint32_t n, float top, float bottom) {
  Vertex band[kMaxCorners * 4];
  for (float y0 = top; y0 < bottom; y0 += kBand) {
    const size_t k = ClipBand(v, n, y0, std::min(bottom, y0 + kBand), band);
    for (size_t i = 1; i + 1 < k; ++i) {
      batch_.push_back(ToSdl(band[0]));
      batch_.push_back(ToSdl(band[i]));
      batch_.push_back(ToSdl(band[i + 1]));
    }
  }
}

// Leaves the renderer in blend mode, and clearing the vector keeps its memory for the next run.
void SdlRenderer::FlushGeometry() {
  if (batch_.empty()) return;
  SDL_SetRenderDrawBlendMode(renderer_, batchOpaque_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, nullptr, batch_.data(), static_cast<int>(batch_.size()), nullptr,
                     0);
  batch_.clear();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Works out the rows and leaves the filling to `fill`, so the SDL route and the direct route get
// the same shape.
void SdlRenderer::RoundedRows(const Command& c, const RowFill& fill) {
  // In rows: the corners' rows in the top and bottom colours, each in one call, and the
  // straight middle in bands of one shade stepping down.
  const rt::Rect r = c.rect;
  const float radius = std::round(c.radius);
  const float x0 = std::round(r.x), x1 = std::round(r.x + r.width);
  const float y0 = std::round(r.y), y1 = std::round(r.y + r.height);
  const float top = y0 + radius, bottom = y1 - radius;
  SDL_FRect rows[128];
  // Side 0 runs down from the top edge, side 1 up from the bottom edge, with the same insets. A
  // zero radius skips both.
  for (int side = 0; side < 2 && radius > 0; ++side) {
    int n = 0;
    for (float i = 0; i < radius && n < 128; ++i, ++n) {
      // Distance from the row's middle to the corner circle's centre. With radius 8 the outermost
      // row has d = 7.5 and inset 5, the innermost d = 0.5 and inset 0.
      const float d = radius - i - 0.5f;
      const float inset = std::round(radius - std::sqrt(std::max(0.0f, radius * radius - d * d)));
      rows[n] = {x0 + inset, side == 0 ? y0 + i : y1 - 1 - i, x1 - x0 - 2 * inset, 1};
    }
    fill(side == 0 ? c.color : c.color2, rows, n);
  }
  constexpr float kBand = 6;
  for (float y = top; y < bottom; y += kBand) {
    const float h = std::min(kBand, bottom - y);
    // The shade is taken at the band's middle, as a share of the whole height. For a rectangle at
    // y = 0, 100 high with radius 8, the first band spans 8 to 14 and gets t = 0.11.
    const float t = r.height > 0 ? (y + h / 2 - r.y) / r.height : 0;
    const SDL_FRect band{x0, y, x1 - x0, h};
    fill(Mix(c.color, c.color2, std::clamp(t, 0.0f, 1.0f)), &band, 1);
  }
}

void SdlRenderer::DrawRoundedRect(const Command& c) {
  // Both ends must be opaque, since the middle bands mix the two colours.
  const bool opaque = c.color.a >= 1 && c.color2.a >= 1;
  SDL_SetRenderDrawBlendMode(renderer_, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  RoundedRows(c, [this](rt::Color colour, const SDL_FRect* rows, int n) {
    const SDL_Color col = ToSdl(colour);
    SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
    SDL_RenderFillRectsF(renderer_, rows, n);
  });
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::DrawDirect(const DrawList& list) {
  // Shapes straight into the pixels, held from one text or picture to the next and filled
  // nearest first (Raster::Release); texts and pictures through the renderer, whose queue is
  // emptied before the next shape so the order holds.
  raster_.Into(static_cast<uint8_t*>(direct_->pixels), direct_->w, direct_->h, direct_->pitch);
  // Empties SDL's queue first, so that nothing queued earlier lands on top of the shapes written
  // here.
  SDL_RenderFlush(renderer_);
  const bool held = !inOrder_;
  held ? raster_.HoldClear(list.clear) : raster_.Clear(list.clear);
  const auto rect = [&](rt::Rect r, rt::Color colour) {
    held ? raster_.HoldRect(r, colour) : raster_.Rect(r, colour);
  };
  bool queued = false;
  // Texts and pictures wait in SDL's queue while shapes go to memory by another path. Flushing
  // before a shape that follows them keeps them underneath it; `queued` avoids needless flushes
  // between shapes.
  auto settle = [&] {
    if (queued) SDL_RenderFlush(renderer_);
    queued = false;
  };
  for (const Command& c : list.commands) {
    switch (c.kind) {
      case CommandKind::Polygon:
        settle();
        held ? raster_.HoldPolygon(&list.vertices[c.first], c.count)
             : raster_.Polygon(&list.vertices[c.first], c.count);
        break;
      case CommandKind::Rect:
        settle();
        rect(c.rect, c.color);
        break;
      case CommandKind::RoundedRect:
        settle();
        RoundedRows(c, [&rect](rt::Color colour, const SDL_FRect* rows, int n) {
          for (int i = 0; i < n; ++i)
            rect({rows[i].x, rows[i].y, rows[i].w, rows[i].h}, colour);
        });
        break;
      case CommandKind::Text:
        // Shapes held so far must be in the pixels before the text is blended over them.
        raster_.Release();
        DrawText(c);
        queued = true;
        break;
      case CommandKind::Picture:
        raster_.Release();
        DrawPicture(c);
        queued = true;
        break;
    }
  }
  // Writes the shapes after the last text or picture; settle has already flushed anything drawn
  // before them. The flush below then covers a list that ends in a text or picture.
  raster_.Release();
  SDL_RenderFlush(renderer_);
  Evict();
}

void SdlRenderer::DrawText(const Command& c) {
  const int pixels = std::max(6, static_cast<int>(std::lround(c.fontSize)));
  const int wrap = std::max(1, static_cast<int>(c.rect.width));
  // The key holds whatever changes the texture's pixels: size, wrap width, alignment, shadow and
  // the text. Colour is left out because it is applied at drawing time, so one texture serves
  // every tint. The text comes last, so a slash inside it cannot be mistaken for a separator.
  std::string key = std::to_string(pixels);
  key += '/';
  key += std::to_string(wrap);
  key += '/';
  key += std::to_string(static_cast<int>(c.align));
  key += '/';
  key += std::to_string(static_cast<int>(std::lround(c.shadow)));
  key += '/';
  key += c.text;
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TTF_Font* font = Font(pixels);
    if (!font) return;
    int width = 0, height = 0;
    TTF_SizeUTF8(font, c.text.c_str(), &width, &height);
    SDL_Surface* surface = nullptr;
    const SDL_Color white{255, 255, 255, 255};
    // Lines break between words only: a single word wider than its box overflows it a little
    // rather than losing its last letter to a line of its own.
    const bool words = c.text.find(' ') != std::string::npos;
    if ((width > wrap && words) || c.text.find('\n') != std::string::npos) {
      TTF_SetFontWrappedAlign(font, c.align == rt::Text::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                    : c.align == rt::Text::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                        : TTF_WRAPPED_ALIGN_CENTER);
      surface =
          TTF_RenderUTF8_Blended_Wrapped(font, c.text.c_str(), white, static_cast<Uint32>(wrap));
    } else {
      surface = TTF_RenderUTF8_Blended(font, c.text.c_str(), white);
    }
    // A failure caches nothing, so the next frame tries again.
    if (!surface) return;
    if (c.shadow > 0) surface = WithShadow(surface, static_cast<int>(std::lround(c.shadow)));
    if (!surface) return;
    CachedText t;
    t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    t.width = surface->w;
    t.height = surface->h;
    SDL_FreeSurface(surface);
    if (!t.texture) return;
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    it = texts_.emplace(std::move(key), t).first;
  }
  CachedText& t = it->second;
  t.lastUsed = frame_;
  const SDL_Color col = ToSdl(c.color);
  // Set on each draw, because the last text to use this texture may have had another colour.
  SDL_SetTextureColorMod(t.texture, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(t.texture, col.a);
  // Centred unless the alignment says otherwise. A texture 81 wide in a box at x = 10, 200 wide,
  // gives 69.5, rounded to 70 so that letters sit on whole pixels and stay sharp.
  float x = c.rect.x + (c.rect.width - static_cast<float>(t.width)) / 2;
  if (c.align == rt::Text::Align::Left) x = c.rect.x;
  if (c.align == rt::Text::Align::Right) x = c.rect.x + c.rect.width - static_cast<float>(t.width);
  const float y = c.rect.y + (c.rect.height - static_cast<float>(t.height)) / 2;
  const SDL_FRect to{std::round(x), std::round(y), static_cast<float>(t.width),
                     static_cast<float>(t.height)};
  SDL_RenderCopyF(renderer_, t.texture, nullptr, &to);
}

void SdlRenderer::DrawPicture(const Command& c) {
  const rt::Picture* p = c.picture.get();
  // The upload reads width * height * 4 bytes, so a shorter buffer is turned away. The factors are
  // widened before multiplying, as the product could overflow an int.
  if (!p || p->width <= 0 || p->height <= 0 ||
      p->rgba.size() < static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * 4)
    return;
  auto it = pictures_.find(p);
  // The map is keyed by address alone. The weak pointer tells whether the picture the texture was
  // made from still lives, without keeping it alive.
  if (it != pictures_.end() && it->second.picture.expired()) {
    SDL_DestroyTexture(it->second.texture);  // another picture at the same address
    pictures_.erase(it);
    it = pictures_.end();
  }
  if (it == pictures_.end()) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, p->width, p->height);
    if (!texture) return;
    // Copied just once, so a later change to the same picture's pixels would not show.
    SDL_UpdateTexture(texture, nullptr, p->rgba.data(), p->width * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    it = pictures_.emplace(p, CachedPicture{c.picture, texture, 0}).first;
  }
  it->second.lastUsed = frame_;
  const SDL_Color col = ToSdl(c.color);
  SDL_SetTextureColorMod(it->second.texture, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(it->second.texture, col.a);
  const SDL_FRect to{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
  SDL_RenderCopyF(renderer_, it->second.texture, nullptr, &to);
}

// Looks through the caches every 30th frame. A text last drawn in frame 100 survives frame 180, at
// an age of 80, and goes in frame 210, at 110. Pictures whose owner has let them go do not wait
// for that age.
void SdlRenderer::Evict() {
  if (frame_ % 30 != 0) return;
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames || it->second.picture.expired()) {
      SDL_DestroyTexture(it->second.texture);
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Returns null if the size or the pixels cannot be read. Rows are packed with no padding, w * 4
// bytes each.
std::shared_ptr<const rt::Picture> SdlRenderer::ReadPixels() const {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
  auto picture = std::make_shared<rt::Picture>();
  picture->width = w;
  picture->height = h;
  picture->rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, picture->rgba.data(),
                           w * 4) != 0)
    return nullptr;
  for (size_t i = 3; i < picture->rgba.size(); i += 4)
    picture->rgba[i] = 255;  // the screen has no see-through pixels
  return picture;
}

}  // namespace fe
