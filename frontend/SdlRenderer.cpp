#include "frontend/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/Log.h"

namespace fe {
namespace {

Uint8 Byte(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

SDL_Color ToSdl(rt::Color c) {
  return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// Textures left unused this many frames are let go.
constexpr uint64_t kKeepFrames = 90;

}  // namespace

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

SdlRenderer::~SdlRenderer() {
  for (auto& [key, t] : texts_)
    SDL_DestroyTexture(t.texture);
  for (auto& [key, p] : pictures_)
    SDL_DestroyTexture(p.texture);
  for (auto& [size, font] : fonts_)
    TTF_CloseFont(font);
  if (ttfStarted_) TTF_Quit();
}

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
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  const SDL_Color clear = ToSdl(list.clear);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
  SDL_RenderClear(renderer_);
  for (const Command& c : list.commands) {
    if (c.kind == CommandKind::Polygon) {
      // A fan of triangles, gathered so runs of polygons go to the renderer in one call.
      const Vertex* v = &list.vertices[c.first];
      auto sdl = [](const Vertex& p) {
        return SDL_Vertex{{p.x, p.y}, ToSdl(p.color), {0, 0}};
      };
      for (uint32_t i = 1; i + 1 < c.count; ++i) {
        batch_.push_back(sdl(v[0]));
        batch_.push_back(sdl(v[i]));
        batch_.push_back(sdl(v[i + 1]));
      }
      continue;
    }
    FlushGeometry();
    switch (c.kind) {
      case CommandKind::Rect: {
        const SDL_Color col = ToSdl(c.color);
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
        const SDL_FRect r{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
        SDL_RenderFillRectF(renderer_, &r);
        break;
      }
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
  FlushGeometry();
  Evict();
}

void SdlRenderer::FlushGeometry() {
  if (batch_.empty()) return;
  SDL_RenderGeometry(renderer_, nullptr, batch_.data(), static_cast<int>(batch_.size()), nullptr,
                     0);
  batch_.clear();
}

void SdlRenderer::DrawText(const Command& c) {
  const int pixels = std::max(6, static_cast<int>(std::lround(c.fontSize)));
  const int wrap = std::max(1, static_cast<int>(c.rect.width));
  std::string key = std::to_string(pixels);
  key += '/';
  key += std::to_string(wrap);
  key += '/';
  key += std::to_string(static_cast<int>(c.align));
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
      surface = TTF_RenderUTF8_Blended_Wrapped(font, c.text.c_str(), white,
                                               static_cast<Uint32>(wrap));
    } else {
      surface = TTF_RenderUTF8_Blended(font, c.text.c_str(), white);
    }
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
  SDL_SetTextureColorMod(t.texture, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(t.texture, col.a);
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
  if (!p || p->width <= 0 || p->height <= 0 ||
      p->rgba.size() < static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * 4)
    return;
  auto it = pictures_.find(p);
  if (it != pictures_.end() && it->second.picture.expired()) {
    SDL_DestroyTexture(it->second.texture);  // another picture at the same address
    pictures_.erase(it);
    it = pictures_.end();
  }
  if (it == pictures_.end()) {
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, p->width, p->height);
    if (!texture) return;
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
