/*
 * Turns a frame's list of drawing commands into textured, coloured triangles and hands them to
 * WebGL in as few draw calls as the order allows. Draw walks the commands in order; shapes, glyphs
 * and pictures all end as vertices in one shared batch, which is sent when the texture changes,
 * when the glyph texture must start over and at the end of the frame. Solid shapes sample a white
 * corner of the glyph texture, so shapes and texts can share a batch. Picture textures are kept
 * between frames, keyed by the picture's address, and freed after disuse.
 */
#include "GlRenderer.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/Log.h"

namespace web {
namespace {

constexpr int kAtlasSide = 2048;
// Textures of pictures left unused this many frames are let go.
constexpr uint64_t kKeepFrames = 90;
// The desktop's text shadow: black letters at 150 of 255 under the coloured ones.
constexpr float kShadowAlpha = 150.0f / 255.0f;

// Positions arrive in pixels with y growing downwards, and clip space runs from -1 to 1 with y
// upwards, hence the flipped y. On an 800 x 600 screen the point (400, 150) becomes (0, 0.5).
const char* kVertexShader = R"(
attribute vec2 position;
attribute vec2 uv;
attribute vec4 colour;
uniform vec2 screen;
varying vec2 vUv;
varying vec4 vColour;
void main() {
  vUv = uv;
  vColour = colour;
  gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, 0, 1);
})";

// One shader serves everything because the vertex colour multiplies the texel: a white texel
// leaves a shape's colour as it is, a glyph texel scales only its alpha by the coverage, and a
// picture is tinted.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D picture;
varying vec2 vUv;
varying vec4 vColour;
void main() {
  gl_FragColor = vColour * texture2D(picture, vUv);
})";

// Clamped first, since a value outside 0 to 1 would not fit the byte after scaling. 0.5 gives
// 127.5, which rounds to 128.
uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// A failure is reported only through `error`, which success leaves untouched, so one string can
// collect the result of several calls; a later failure replaces an earlier one.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("cannot compile a shader: ") + log;
  }
  return shader;
}

// UTF-8 to code points; a broken byte reads as U+FFFD.
std::vector<uint32_t> CodePoints(std::string_view text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The leading bits of the first byte tell how many bytes follow. -1 marks a byte that cannot
    // start a character, such as a stray continuation byte.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the text is refused here, so the loop below cannot read
    // past it. Only one byte is then skipped, and reading resumes at the next.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask drops the length bits of the first byte, and each following byte adds six bits. C3
    // A9 gives 3, then 3 * 64 + 41 = 233, which is U+00E9.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

// Glyphs by size, packed in shelves into one texture whose top left corner is white (the
// shapes' "texture"). When it is full it starts over; the frame's texts are added again.
class GlyphAtlas {
 public:
  // u and v are the corners in the atlas from 0 to 1, the other numbers whole pixels. A glyph
  // without ink, such as a space, keeps a zero size but still has its advance.
  struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int x0 = 0, y0 = 0, width = 0, height = 0;  // offset from the pen on the baseline
    int advance = 0;
  };
  struct Metrics {
    float scale = 0;
    int ascent = 0, height = 0, lineSkip = 0;
  };

  explicit GlyphAtlas(std::vector<unsigned char> font) : font_(std::move(font)) {
    // The font info keeps pointing into these bytes, so font_ must stay unchanged for as long as
    // the atlas lives.
    ok_ = !font_.empty() && stbtt_InitFont(&info_, font_.data(), 0) != 0;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The default minifying filter needs mipmaps, which are not made here. Nearest sampling also
    // keeps neighbouring glyphs from bleeding into each other.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Reset();
  }
  ~GlyphAtlas() { glDeleteTextures(1, &texture_); }

  bool ok() const { return ok_; }
  GLuint texture() const { return texture_; }
  // The middle of the white corner.
  static constexpr float kWhite = 1.0f / kAtlasSide;
  // Called before the atlas starts over, to draw what is batched with the glyphs as they are.
  std::function<void()> beforeReset;

  Metrics MetricsFor(int pixels) {
    Metrics m;
    // The scale maps the font's em square to the pixel size, not its ascent-to-descent height, so
    // m.height can differ from `pixels`.
    m.scale = stbtt_ScaleForMappingEmToPixels(&info_, static_cast<float>(pixels));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
    m.ascent = static_cast<int>(std::ceil(static_cast<float>(ascent) * m.scale));
    // The descent is negative below the baseline, so subtracting it adds its depth. Rounding up
    // keeps a partly covered row inside the box.
    m.height = static_cast<int>(std::ceil(static_cast<float>(ascent - descent) * m.scale));
    m.lineSkip = static_cast<int>(std::ceil(static_cast<float>(ascent - descent + gap) * m.scale));
    return m;
  }

  int Kern(uint32_t a, uint32_t b, float scale) {
    return static_cast<int>(std::lround(static_cast<float>(stbtt_GetCodepointKernAdvance(
                                            &info_, static_cast<int>(a), static_cast<int>(b))) *
                                        scale));
  }

  // Rasterises a glyph on first use and answers from the map after that. The reference holds only
  // until a later call starts the atlas over, because that empties the map.
  const Glyph& Find(uint32_t codePoint, int pixels) {
    // The size fills the upper 32 bits and the code point the lower ones, so the same letter at
    // two sizes has two entries.
    const uint64_t key = (static_cast<uint64_t>(pixels) << 32) | codePoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    const float scale = stbtt_ScaleForMappingEmToPixels(&info_, static_cast<float>(pixels));
    Glyph g;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info_, static_cast<int>(codePoint), &advance, &bearing);
    // Whole pixels, as the desktop's hinted glyphs advance.
    g.advance = static_cast<int>(std::lround(static_cast<float>(advance) * scale));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&info_, static_cast<int>(codePoint), scale, scale, &x0, &y0, &x1,
                                &y1);
    g.x0 = x0;
    g.y0 = y0;
    g.width = x1 - x0;
    g.height = y1 - y0;
    if (g.width > 0 && g.height > 0) {
      if (!Place(g.width, g.height)) {
        // Quads already batched carry coordinates into the present atlas contents, so they must be
        // drawn before Reset wipes those.
        if (beforeReset) beforeReset();
        Reset();
        // A glyph that does not fit even an empty atlas is remembered as an empty one: it draws
        // nothing, takes no room in the line, and does not cause another reset at each use.
        if (!Place(g.width, g.height)) return glyphs_[key] = Glyph{};
      }
      std::vector<unsigned char> alpha(static_cast<size_t>(g.width * g.height));
      stbtt_MakeCodepointBitmap(&info_, alpha.data(), g.width, g.height, g.width, scale, scale,
                                static_cast<int>(codePoint));
      std::vector<unsigned char> pixelsLa(alpha.size() * 2);
      for (size_t i = 0; i < alpha.size(); ++i) {
        // Luminance stays at full white and the coverage goes into alpha, so blending softens the
        // edges without darkening the text's colour.
        pixelsLa[2 * i] = 255;
        pixelsLa[2 * i + 1] = alpha[i];
      }
      glBindTexture(GL_TEXTURE_2D, texture_);
      // Rows are packed without padding. A glyph 3 pixels wide has rows of 6 bytes, while the
      // default alignment of 4 would make GL expect 8.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, placedX_, placedY_, g.width, g.height, GL_LUMINANCE_ALPHA,
                      GL_UNSIGNED_BYTE, pixelsLa.data());
      g.u0 = static_cast<float>(placedX_) / kAtlasSide;
      g.v0 = static_cast<float>(placedY_) / kAtlasSide;
      g.u1 = static_cast<float>(placedX_ + g.width) / kAtlasSide;
      g.v1 = static_cast<float>(placedY_ + g.height) / kAtlasSide;
    }
    return glyphs_[key] = g;
  }

 private:
  void Reset() {
    glyphs_.clear();
    std::vector<unsigned char> clear(static_cast<size_t>(kAtlasSide) * kAtlasSide * 2, 0);
    // Two by two texels are white because kWhite falls on the point where the four meet; whichever
    // of them nearest sampling picks, the result is white.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        clear[(static_cast<size_t>(y) * kAtlasSide + static_cast<size_t>(x)) * 2] =
            clear[(static_cast<size_t>(y) * kAtlasSide + static_cast<size_t>(x)) * 2 + 1] = 255;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, kAtlasSide, kAtlasSide, 0,
                 GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, clear.data());
    // The first shelf begins 4 pixels in and is at least 4 high, so neither a glyph beside the
    // white corner nor one on the next shelf can overwrite it.
    shelfX_ = 4;
    shelfY_ = 0;
    shelfHeight_ = 4;
  }

  // Finds room on the current shelf, or opens a new one under it, and leaves the position in
  // placedX_ and placedY_. The extra pixel in each direction keeps glyphs apart. In a fresh atlas
  // a 10 x 12 glyph lands at (4, 0), moves shelfX_ to 15 and makes the shelf 13 high.
  bool Place(int w, int h) {
    if (w + 1 > kAtlasSide || h + 1 > kAtlasSide) return false;
    if (shelfX_ + w + 1 > kAtlasSide) {
      shelfY_ += shelfHeight_;
      shelfX_ = 0;
      shelfHeight_ = 0;
    }
    if (shelfY_ + h + 1 > kAtlasSide) return false;
    placedX_ = shelfX_;
    placedY_ = shelfY_;
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h + 1);
    return true;
  }

  std::vector<unsigned char> font_;
  stbtt_fontinfo info_{};
  bool ok_ = false;
  GLuint texture_ = 0;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0, placedX_ = 0, placedY_ = 0;
};

GlRenderer::GlRenderer(std::vector<unsigned char> font) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error_);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error_);
  if (!error_.empty()) {
    rt::Log::Error(error_);
    return;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Locations take effect only at linking, so they are bound before it. The numbers must match the
  // attribute pointers set in Flush.
  glBindAttribLocation(program, 0, "position");
  glBindAttribLocation(program, 1, "uv");
  glBindAttribLocation(program, 2, "colour");
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    error_ = "cannot link the shaders";
    rt::Log::Error(error_);
    return;
  }
  // Set only after a successful link, as ok() tests just this. A bad font further down sets the
  // error text but leaves the renderer able to draw shapes and pictures.
  program_ = program;
  glUseProgram(program_);
  screenUniform_ = glGetUniformLocation(program_, "screen");
  glUniform1i(glGetUniformLocation(program_, "picture"), 0);
  glGenBuffers(1, &buffer_);
  atlas_ = std::make_unique<GlyphAtlas>(std::move(font));
  if (!atlas_->ok()) {
    error_ = "the font could not be read; texts are not drawn";
    rt::Log::Error(error_);
  }
  // The callback keeps a bare `this`, which holds because the renderer owns the atlas and cannot
  // be copied.
  atlas_->beforeReset = [this] { Flush(); };
}

GlRenderer::~GlRenderer() {
  for (auto& [key, p] : pictures_)
    glDeleteTextures(1, &p.texture);
  // Released here by hand.
  atlas_.reset();
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (program_) glDeleteProgram(program_);
}

// Must be called before adding vertices that need this texture. The flush comes before the change,
// since the waiting vertices belong to the old texture; this also keeps the commands' painting
// order.
void GlRenderer::Use(GLuint texture) {
  if (texture == current_) return;
  Flush();
  current_ = texture;
}

void GlRenderer::Flush() {
  if (batch_.empty()) return;
  // Bound anew at each flush because glyph and picture uploads bind their own textures in between.
  glBindTexture(GL_TEXTURE_2D, current_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(GlVertex)),
               batch_.data(), GL_STREAM_DRAW);
  constexpr auto kStride = static_cast<GLsizei>(sizeof(GlVertex));
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride, nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<const void*>(offsetof(GlVertex, u)));
  // The `GL_TRUE` normalises the bytes, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                        reinterpret_cast<const void*>(offsetof(GlVertex, rgba)));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
  batch_.clear();
}

// Adds to the batch without choosing a texture; the atlas must already be in use for the white
// coordinates to mean white.
void GlRenderer::Triangle(const fe::Vertex& a, const fe::Vertex& b, const fe::Vertex& c) {
  for (const fe::Vertex* v : {&a, &b, &c})
    batch_.push_back({v->x,
                      v->y,
                      GlyphAtlas::kWhite,
                      GlyphAtlas::kWhite,
                      {Byte(v->color.r), Byte(v->color.g), Byte(v->color.b), Byte(v->color.a)}});
}

void GlRenderer::Quad(float x0, float y0, float x1, float y1, rt::Color color, float u0, float v0,
                      float u1, float v1) {
  // A negative u0, the default, asks for a plain coloured quad, which needs the atlas in use.
  // Pictures pass 0 and so keep their own coordinates.
  if (u0 < 0) u0 = v0 = u1 = v1 = GlyphAtlas::kWhite;
  const GlVertex a{x0, y0, u0, v0, {Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)}};
  GlVertex b = a, c = a, d = a;
  b.x = x1;
  b.u = u1;
  c.x = x1;
  c.y = y1;
  c.u = u1;
  c.v = v1;
  d.y = y1;
  d.v = v1;
  // Two triangles share the diagonal from a to c; without an index buffer those corners are
  // written twice.
  batch_.insert(batch_.end(), {a, b, c, a, c, d});
}

void GlRenderer::RoundedRect(const fe::Command& c) {
  // Row by row as the desktop fills it: the corners' rows in the top and bottom colours, the
  // straight middle in bands of one shade stepping down.
  const rt::Rect r = c.rect;
  const float radius = std::round(c.radius);
  const float x0 = std::round(r.x), x1 = std::round(r.x + r.width);
  const float y0 = std::round(r.y), y1 = std::round(r.y + r.height);
  const float top = y0 + radius, bottom = y1 - radius;
  for (int side = 0; side < 2 && radius > 0; ++side) {
    int n = 0;
    for (float i = 0; i < radius && n < 128; ++i, ++n) {
      const float d = radius - i - 0.5f;
      // The inset is how far the circle's edge lies from the side at the row's middle. For a
      // radius of 4 the rows from the outside in are inset by 2, 1, 0 and 0 pixels.
      const float inset = std::round(radius - std::sqrt(std::max(0.0f, radius * radius - d * d)));
      const float y = side == 0 ? y0 + i : y1 - 1 - i;
      Quad(x0 + inset, y, x1 - inset, y + 1, side == 0 ? c.color : c.color2);
    }
  }
  constexpr float kBand = 6;
  for (float y = top; y < bottom; y += kBand) {
    const float h = std::min(kBand, bottom - y);
    // The shade is taken at the band's middle, as a share of the full height. With y from 0 to 40
    // and a radius of 4, the first band covers 4 to 10 and gets 7 / 40 = 0.175; the last is cut to
    // 34 to 36 and gets 0.875.
    const float t = r.height > 0 ? (y + h / 2 - r.y) / r.height : 0;
    Quad(x0, y, x1, y + h, fe::Mix(c.color, c.color2, std::clamp(t, 0.0f, 1.0f)));
  }
}

void GlRenderer::Text(const fe::Command& c) {
  if (!atlas_->ok() || c.text.empty()) return;
  const int pixels = std::max(6, static_cast<int>(std::lround(c.fontSize)));
  const int wrap = std::max(1, static_cast<int>(c.rect.width));
  const GlyphAtlas::Metrics m = atlas_->MetricsFor(pixels);
  const std::vector<uint32_t> text = CodePoints(c.text);

  // Adds up advances and kerning just as `lay` moves its pen, kerning only inside the range; the
  // two must agree or the alignment goes off. Measuring may rasterise glyphs, and so may flush the
  // batch.
  auto width = [&](size_t from, size_t to) {
    int w = 0;
    for (size_t i = from; i < to; ++i) {
      w += atlas_->Find(text[i], pixels).advance;
      if (i + 1 < to) w += atlas_->Kern(text[i], text[i + 1], m.scale);
    }
    return w;
  };
  // Lines as the desktop's font library makes them: at line breaks, and between words where a
  // line with a space would pass the box's width.
  struct Line {
    size_t from, to;
    int width;
  };
  std::vector<Line> lines;
  const bool words = c.text.find(' ') != std::string::npos;
  size_t start = 0;
  // The end of the text counts as a line break too, so there is at least one line and lines.size()
  // - 1 below cannot go under zero.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n') continue;
    size_t from = start;
    // Say the box is 100 wide, "aa bb" measures 90 and "aa bb cc" 140: the cut falls on the second
    // space and "cc" is left for the next line. The space at the cut is dropped.
    while (words && width(from, i) > wrap) {
      // The last space that keeps the line inside the box, or the first one at all.
      size_t cut = std::string::npos;
      for (size_t k = from; k < i; ++k)
        if (text[k] == ' ') {
          if (cut != std::string::npos && width(from, k) > wrap) break;
          cut = k;
        }
      // A single word wider than the box stays whole and sticks out.
      if (cut == std::string::npos) break;
      lines.push_back({from, cut, width(from, cut)});
      from = cut + 1;
    }
    lines.push_back({from, i, width(from, i)});
    start = i + 1;
  }
  int boxWidth = 0;
  for (const Line& l : lines)
    boxWidth = std::max(boxWidth, l.width);
  const int shadow = static_cast<int>(std::lround(c.shadow));
  const int boxHeight = m.height + static_cast<int>(lines.size() - 1) * m.lineSkip + shadow;
  // The shadow widens the box before it is placed, so text and shadow are centred together; `lay`
  // takes it off again when aligning the lines. In a 200 pixel rect, lines of 90 and 40 with a
  // shadow of 2 make a box of 92, placed 54 in, and the shorter line starts 25 further.
  boxWidth += shadow;
  float x = c.rect.x + (c.rect.width - static_cast<float>(boxWidth)) / 2;
  if (c.align == rt::Text::Align::Left) x = c.rect.x;
  if (c.align == rt::Text::Align::Right) x = c.rect.x + c.rect.width - static_cast<float>(boxWidth);
  x = std::round(x);
  const float y = std::round(c.rect.y + (c.rect.height - static_cast<float>(boxHeight)) / 2);

  // Chosen only after measuring: until here the batch may still belong to a picture, and a flush
  // during measuring has to draw it with that texture.
  Use(atlas_->texture());
  auto lay = [&](float dx, float dy, rt::Color colour) {
    for (size_t n = 0; n < lines.size(); ++n) {
      const Line& l = lines[n];
      float pen = x + dx;
      if (c.align == rt::Text::Align::Center)
        pen += static_cast<float>((boxWidth - shadow - l.width) / 2);
      if (c.align == rt::Text::Align::Right) pen += static_cast<float>(boxWidth - shadow - l.width);
      const float baseline = y + dy + static_cast<float>(m.ascent) +
                             static_cast<float>(static_cast<int>(n) * m.lineSkip);
      for (size_t i = l.from; i < l.to; ++i) {
        const GlyphAtlas::Glyph g = atlas_->Find(text[i], pixels);
        // Glyphs without ink add no quad, but the pen still moves on.
        if (g.width > 0)
          Quad(pen + static_cast<float>(g.x0), baseline + static_cast<float>(g.y0),
               pen + static_cast<float>(g.x0 + g.width),
               baseline + static_cast<float>(g.y0 + g.height), colour, g.u0, g.v0, g.u1, g.v1);
        pen += static_cast<float>(g.advance);
        if (i + 1 < l.to) pen += static_cast<float>(atlas_->Kern(text[i], text[i + 1], m.scale));
      }
    }
  };
  // The shadow goes into the batch first so that the letters cover it. Its alpha follows the
  // text's, so both fade together.
  if (shadow > 0)
    lay(static_cast<float>(shadow), static_cast<float>(shadow),
        {0, 0, 0, kShadowAlpha * c.color.a});
  lay(0, 0, c.color);
}

void GlRenderer::Picture(const fe::Command& c) {
  const rt::Picture* p = c.picture.get();
  // The upload reads width * height * 4 bytes, so a picture with fewer is skipped instead of being
  // read past its end.
  if (!p || p->width <= 0 || p->height <= 0 ||
      p->rgba.size() < static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * 4)
    return;
  auto it = pictures_.find(p);
  if (it != pictures_.end() && it->second.picture.expired()) {
    glDeleteTextures(1, &it->second.texture);  // another picture at the same address
    pictures_.erase(it);
    it = pictures_.end();
  }
  if (it == pictures_.end()) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // WebGL 1 samples a texture whose sides are not powers of two only without mipmaps and with
    // clamped edges, so these settings are needed for pictures of arbitrary size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p->width, p->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 p->rgba.data());
    it = pictures_.emplace(p, CachedPicture{c.picture, texture, 0}).first;
    current_ = 0;  // the bind above changed the texture under the batch's
  }
  it->second.lastUsed = frame_;
  Use(it->second.texture);
  Quad(c.rect.x, c.rect.y, c.rect.x + c.rect.width, c.rect.y + c.rect.height, c.color, 0, 0, 1, 1);
}

void GlRenderer::Evict() {
  // The scan runs on every 30th frame only. A picture last used in frame 10 is 80 frames old at
  // frame 90 and stays; at frame 120 it is 110 old and goes.
  if (frame_ % 30 != 0) return;
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames || it->second.picture.expired()) {
      glDeleteTextures(1, &it->second.texture);
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderer::Draw(const fe::DrawList& list) {
  // Without a program the atlas was not made either, so nothing below may run.
  if (!ok()) return;
  ++frame_;
  glViewport(0, 0, list.width, list.height);
  glClearColor(list.clear.r, list.clear.g, list.clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  // The second pair leaves the buffer's alpha at the 1 it was cleared to, whatever is blended over
  // it.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glUseProgram(program_);
  glUniform2f(screenUniform_, static_cast<float>(list.width), static_cast<float>(list.height));
  glActiveTexture(GL_TEXTURE0);
  for (int i = 0; i < 3; ++i)
    glEnableVertexAttribArray(static_cast<GLuint>(i));
  // The batch is empty here, since the last frame ended with a flush, so the texture can be set
  // without going through Use.
  current_ = atlas_->texture();
  for (const fe::Command& c : list.commands) {
    switch (c.kind) {
      case fe::CommandKind::Polygon: {
        Use(atlas_->texture());
        const fe::Vertex* v = &list.vertices[c.first];
        // A fan around the first vertex, which suits convex outlines: five vertices give 0 1 2, 0
        // 2 3 and 0 3 4. Fewer than three give nothing.
        for (uint32_t i = 1; i + 1 < c.count; ++i)
          Triangle(v[0], v[i], v[i + 1]);
        break;
      }
      case fe::CommandKind::Rect:
        Use(atlas_->texture());
        Quad(c.rect.x, c.rect.y, c.rect.x + c.rect.width, c.rect.y + c.rect.height, c.color);
        break;
      case fe::CommandKind::RoundedRect:
        Use(atlas_->texture());
        RoundedRect(c);
        break;
      case fe::CommandKind::Text:
        Text(c);
        break;
      case fe::CommandKind::Picture:
        Picture(c);
        break;
    }
  }
  // The last batch must be drawn before Evict, which may delete textures.
  Flush();
  Evict();
}

}  // namespace web
