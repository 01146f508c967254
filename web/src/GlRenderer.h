#pragma once
// Draws a DrawList with WebGL (through emscripten's GL): every shape as triangles with its
// corner colours, texts from a glyph atlas rasterised with stb_truetype from the same DejaVu
// font the desktop's SDL_ttf uses, pictures as textures. One shader, batched by texture.
#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/DrawList.h"

namespace web {

class GlyphAtlas;

class GlRenderer {
 public:
  // `font`: the TrueType file's bytes (kept). Needs the current GL context.
  explicit GlRenderer(std::vector<unsigned char> font);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool ok() const { return program_ != 0; }
  const std::string& error() const { return error_; }

  // Clears the drawing buffer (list.width x list.height pixels) and draws every command.
  void Draw(const fe::DrawList& list);

 private:
  struct GlVertex {
    float x, y, u, v;
    uint8_t rgba[4];
  };
  struct CachedPicture {
    std::weak_ptr<const rt::Picture> picture;
    GLuint texture = 0;
    uint64_t lastUsed = 0;
  };
  void Use(GLuint texture);
  void Flush();
  void Triangle(const fe::Vertex& a, const fe::Vertex& b, const fe::Vertex& c);
  void Quad(float x0, float y0, float x1, float y1, rt::Color color, float u0 = -1, float v0 = 0,
            float u1 = 0, float v1 = 0);
  void RoundedRect(const fe::Command& c);
  void Text(const fe::Command& c);
  void Picture(const fe::Command& c);
  void Evict();

  std::string error_;
  GLuint program_ = 0, buffer_ = 0;
  GLint screenUniform_ = -1;
  GLuint current_ = 0;  // the texture of the batch
  std::unique_ptr<GlyphAtlas> atlas_;
  std::vector<GlVertex> batch_;
  std::unordered_map<const rt::Picture*, CachedPicture> pictures_;
  uint64_t frame_ = 0;
};

}  // namespace web
