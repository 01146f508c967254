#include "frontend/Raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fe {
namespace {

void ToBytes(rt::Color c, uint8_t out[4]) {
  // Rounded half away from zero, as std::lround does: for 0 to 255, adding a half in double
  // (exact) and dropping the fraction.
  const float v[4] = {c.r, c.g, c.b, c.a};
  for (int i = 0; i < 4; ++i)
    out[i] = static_cast<uint8_t>(
        static_cast<int>(static_cast<double>(std::clamp(v[i], 0.0f, 1.0f) * 255) + 0.5));
}

uint32_t Word(const uint8_t rgba[4]) {
  uint32_t word;
  std::memcpy(&word, rgba, 4);
  return word;
}

// std::ceil and the conversion in one, without the library's rounding: what truncation gives,
// one more where it fell short.
[[maybe_unused]] int Ceil(float v) {
  const int t = static_cast<int>(v);
  return t + (static_cast<float>(t) < v ? 1 : 0);
}

// Two at once (a row's ends), the same as Ceil each.
void Ceil2(float a, float b, int& ca, int& cb) {
#if defined(__SSE2__)
  // Packed, so that no conversion waits on what its register held before.
  const __m128 v = _mm_setr_ps(a, b, 0, 0);
  const __m128i t = _mm_cvttps_epi32(v);
  const __m128i up = _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(t), v));
  const __m128i c = _mm_sub_epi32(t, up);
  ca = _mm_cvtsi128_si32(c);
  cb = _mm_cvtsi128_si32(_mm_srli_si128(c, 4));
#else
  ca = Ceil(a);
  cb = Ceil(b);
#endif
}

// `n` pixels of one colour from `p` on.
void Fill(uint32_t* p, int n, uint32_t colour) {
#if defined(__SSE2__)
  if (n >= 4) {
    // Four at a time, the last four ending where the stretch does (over some of the others).
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    for (int i = 0; i + 4 <= n; i += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), four);
    return;
  }
#endif
  for (int i = 0; i < n; ++i)
    p[i] = colour;
}

// A polygon's colour (its corners' average) and the rows it covers, `y0` to `y1` (past the
// end) within a picture `height` rows high; false when it draws nothing.
bool Measure(const Vertex* v, size_t n, int height, uint8_t rgba[4], int& y0, int& y1,
             float* left = nullptr, float* right = nullptr) {
  if (n < 3) return false;
  rt::Color sum{0, 0, 0, 0};
  float top = v[0].y, bottom = v[0].y;
  if (left) *left = v[0].x, *right = v[0].x;
  for (size_t i = 0; i < n; ++i) {
    if (left) *left = std::min(*left, v[i].x), *right = std::max(*right, v[i].x);
    sum.r += v[i].color.r;
    sum.g += v[i].color.g;
    sum.b += v[i].color.b;
    sum.a += v[i].color.a;
    top = std::min(top, v[i].y);
    bottom = std::max(bottom, v[i].y);
  }
  const float k = 1.0f / static_cast<float>(n);
  ToBytes({sum.r * k, sum.g * k, sum.b * k, sum.a * k}, rgba);
  if (rgba[3] == 0) return false;
  y0 = std::max(0, static_cast<int>(std::ceil(top - 0.5f)));
  y1 = std::min(height, static_cast<int>(std::ceil(bottom - 0.5f)));
  return y0 < y1;
}

// Calls `span(y, x0, x1)` for rows y0 to y1 of a convex polygon: the pixels whose centres lie
// inside, columns not yet clipped. Down the two chains of edges from the top corner to the
// bottom one, each row a multiply-add per side: a convex polygon meets a row's centre line in
// one stretch.
template <class SpanFn>
void Rows(const Vertex* v, size_t n, int y0, int y1, SpanFn&& span) {
  size_t topIndex = 0, bottomIndex = 0;
  for (size_t i = 1; i < n; ++i) {
    if (v[i].y < v[topIndex].y) topIndex = i;
    if (v[i].y > v[bottomIndex].y) bottomIndex = i;
  }
  struct Chain {
    const Vertex* v;
    size_t n;
    bool forward;
    size_t at;        // the edge from v[at] to v[next]
    size_t next = 0;  // (at ± 1, round the polygon)
    float slope = 0;
    float x = 0, y = 0;
    size_t After(size_t i) const {
      if (forward) return i + 1 == n ? 0 : i + 1;
      return i == 0 ? n - 1 : i - 1;
    }
    void Start() {
      next = After(at);
      Aim();
    }
    void Aim() {
      const Vertex& a = v[at];
      const Vertex& b = v[next];
      x = a.x;
      y = a.y;
      slope = (b.x - a.x) / (b.y - a.y);
    }
    // Moves on to the edge that crosses height `cy`; false once past the bottom.
    bool Reach(float cy, size_t bottom) {
      if (v[next].y > cy) return true;
      do {
        at = next;
        if (at == bottom) return false;
        next = After(at);
      } while (v[next].y <= cy);
      Aim();
      return true;
    }
    float X(float cy) const { return x + (cy - y) * slope; }
  };
  Chain one{v, n, true, topIndex}, other{v, n, false, topIndex};
  one.Start();
  other.Start();
  for (int y = y0; y < y1; ++y) {
    const float cy = static_cast<float>(y) + 0.5f;
    if (!one.Reach(cy, bottomIndex) || !other.Reach(cy, bottomIndex)) break;
    const float a = one.X(cy), b = other.X(cy);
    int x0, x1;
    Ceil2(std::min(a, b) - 0.5f, std::max(a, b) - 0.5f, x0, x1);
    span(y, x0, x1);
  }
}

// A rectangle's pixels: those whose centres lie inside, as the polygons are filled.
void RectBounds(rt::Rect r, int height, int& x0, int& x1, int& y0, int& y1) {
  x0 = static_cast<int>(std::ceil(r.x - 0.5f));
  x1 = static_cast<int>(std::ceil(r.x + r.width - 0.5f));
  y0 = std::max(0, static_cast<int>(std::ceil(r.y - 0.5f)));
  y1 = std::min(height, static_cast<int>(std::ceil(r.y + r.height - 0.5f)));
}

// The open runs of one word of a row's written-pixel mask, taken in order and joined to the
// run before when they touch: [from, to) is the run being gathered, handed to `done` when the
// next one starts apart from it.
template <typename Done>
inline void JoinRuns(uint64_t open, int w, int& from, int& to, Done&& done) {
  while (open != 0) {
    const int s = std::countr_zero(open);
    const uint64_t rest = ~(open >> s);
    const int length = rest == 0 ? 64 - s : std::countr_zero(rest);
    const int start = w * 64 + s;
    if (start != to) {
      done();
      from = start;
    }
    to = start + length;
    open &= length == 64 ? 0 : ~(((uint64_t{1} << length) - 1) << s);
  }
}

}  // namespace

void Raster::Into(uint8_t* pixels, int width, int height, int pitch) {
  pixels_ = pixels;
  width_ = width;
  height_ = height;
  pitch_ = pitch;
  held_.clear();
}

void Raster::Span(int y, int x0, int x1, const uint8_t rgba[4], uint64_t& filled,
                  uint64_t& blended) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_);
  if (y < 0 || y >= height_ || x0 >= x1) return;
  uint8_t* p = pixels_ + static_cast<ptrdiff_t>(y) * pitch_ + static_cast<ptrdiff_t>(x0) * 4;
  const int n = x1 - x0;
  if (rgba[3] == 255) {
    filled += static_cast<uint64_t>(n);
    Fill(reinterpret_cast<uint32_t*>(p), n, Word(rgba));
    return;
  }
  blended += static_cast<uint64_t>(n);
  const uint32_t a = rgba[3], keep = 255 - a;
  const uint32_t r = rgba[0] * a, g = rgba[1] * a, b = rgba[2] * a;
  int i = 0;
#if defined(__SSE2__)
  // Four pixels at once, in sixteen-bit lanes, to the same bytes as the loop below: a colour
  // channel is (c * a + p * keep + 127) / 255, alpha a + p * keep / 255 (at most 255), and
  // x / 255 is (x + 1) * 257 >> 16 for every x these reach (under 65535).
  const auto lanes = [](uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    const auto s = [](uint32_t v) { return static_cast<short>(static_cast<uint16_t>(v)); };
    return _mm_setr_epi16(s(c0), s(c1), s(c2), s(c3), s(c0), s(c1), s(c2), s(c3));
  };
  const __m128i add = lanes(r + 128, g + 128, b + 128, 1), over = lanes(0, 0, 0, a);
  const __m128i keeps = _mm_set1_epi16(static_cast<short>(keep)), k257 = _mm_set1_epi16(257);
  const __m128i zero = _mm_setzero_si128();
  const auto mix = [&](__m128i q) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(q, keeps), add);
    return _mm_add_epi16(_mm_mulhi_epu16(t, k257), over);
  };
  for (; i + 4 <= n; i += 4, p += 16) {
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i low = mix(_mm_unpacklo_epi8(q, zero)), high = mix(_mm_unpackhi_epi8(q, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < n; ++i, p += 4) {
    p[0] = static_cast<uint8_t>((r + p[0] * keep + 127) / 255);
    p[1] = static_cast<uint8_t>((g + p[1] * keep + 127) / 255);
    p[2] = static_cast<uint8_t>((b + p[2] * keep + 127) / 255);
    p[3] = static_cast<uint8_t>(std::min<uint32_t>(255, a + p[3] * keep / 255));
  }
}

void Raster::Clear(rt::Color c) {
  uint8_t rgba[4];
  ToBytes(c, rgba);
  rgba[3] = 255;
  for (int y = 0; y < height_; ++y)
    Span(y, 0, width_, rgba, filled_, blended_);
}

void Raster::Rect(rt::Rect r, rt::Color c) {
  uint8_t rgba[4];
  ToBytes(c, rgba);
  if (rgba[3] == 0) return;
  int x0, x1, y0, y1;
  RectBounds(r, height_, x0, x1, y0, y1);
  for (int y = y0; y < y1; ++y)
    Span(y, x0, x1, rgba, filled_, blended_);
}

void Raster::Polygon(const Vertex* v, size_t n) {
  uint8_t rgba[4];
  int y0, y1;
  if (!Measure(v, n, height_, rgba, y0, y1)) return;
  Rows(v, n, y0, y1, [&](int y, int x0, int x1) { Span(y, x0, x1, rgba, filled_, blended_); });
}

void Raster::HoldClear(rt::Color c) {
  Held h{nullptr, 0, 0, width_, 0, height_, {}};
  ToBytes(c, h.rgba);
  h.rgba[3] = 255;
  held_.push_back(h);
}

void Raster::HoldRect(rt::Rect r, rt::Color c) {
  Held h{nullptr, 0, 0, 0, 0, 0, {}};
  ToBytes(c, h.rgba);
  if (h.rgba[3] == 0) return;
  RectBounds(r, height_, h.x0, h.x1, h.y0, h.y1);
  h.x0 = std::max(h.x0, 0);
  h.x1 = std::min(h.x1, width_);
  if (h.x0 < h.x1 && h.y0 < h.y1) held_.push_back(h);
}

void Raster::HoldPolygon(const Vertex* v, size_t n) {
  Held h{v, static_cast<uint32_t>(n), 0, 0, 0, 0, {}};
  float left = 0, right = 0;
  if (!Measure(v, n, height_, h.rgba, h.y0, h.y1, &left, &right)) return;
  // A pixel to spare each side: the columns the rows reach, whatever the rounding.
  h.x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
  h.x1 = std::min(width_, static_cast<int>(std::ceil(right)) + 1);
  if (h.x0 < h.x1) held_.push_back(h);
}

bool Raster::RowHidden(int first, int last, int y) const {
  const uint64_t* full = full_.data() + static_cast<ptrdiff_t>(y) * fullPerRow_;
  for (int w = first; w <= last;) {
    const int k = w >> 6;
    uint64_t want = ~uint64_t{0} << (w & 63);
    if (k == last >> 6) want &= ~uint64_t{0} >> (63 - (last & 63));
    if ((full[k] & want) != want) return false;
    w = (k + 1) * 64;
  }
  return true;
}

bool Raster::Open(int x0, int x1, int& y0, int& y1) const {
  const int first = x0 >> 6, last = (x1 - 1) >> 6;
  while (y0 < y1 && RowHidden(first, last, y0))
    ++y0;
  while (y1 > y0 && RowHidden(first, last, y1 - 1))
    --y1;
  return y0 < y1;
}

void Raster::Cover(int y, int x0, int x1, uint32_t colour, Band& band) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_);
  if (x0 >= x1) return;
  uint64_t* closed = closed_.data() + static_cast<ptrdiff_t>(y) * wordsPerRow_;
  auto* row = reinterpret_cast<uint32_t*>(pixels_ + static_cast<ptrdiff_t>(y) * pitch_);
  const int first = x0 >> 6, last = (x1 - 1) >> 6;
  const uint64_t head = ~uint64_t{0} << (x0 & 63), tail = ~uint64_t{0} >> (63 - ((x1 - 1) & 63));
  if (first == last) {
    // Within one word, the most common stretch: wholly open or wholly written is quick.
    const uint64_t want = head & tail, open = want & ~closed[first];
    if (open == 0) return;
    if (open == want) {
      closed[first] |= want;
      if (closed[first] == ~uint64_t{0})
        full_[static_cast<size_t>(y) * static_cast<size_t>(fullPerRow_) +
              static_cast<size_t>(first >> 6)] |= uint64_t{1} << (first & 63);
      Fill(row + x0, x1 - x0, colour);
      band.filled += static_cast<uint64_t>(x1 - x0);
      return;
    }
  }
  // Open stretches next to each other across words are filled as one.
  int from = 0, to = 0;
  const auto fill = [&] {
    if (from < to) {
      Fill(row + from, to - from, colour);
      band.filled += static_cast<uint64_t>(to - from);
    }
  };
  for (int w = first; w <= last; ++w) {
    uint64_t want = ~uint64_t{0};
    if (w == first) want &= head;
    if (w == last) want &= tail;
    uint64_t open = want & ~closed[w];
    if (open == 0) continue;
    closed[w] |= open;
    if (closed[w] == ~uint64_t{0})
      full_[static_cast<size_t>(y) * static_cast<size_t>(fullPerRow_) +
            static_cast<size_t>(w >> 6)] |= uint64_t{1} << (w & 63);
    JoinRuns(open, w, from, to, fill);
  }
  fill();
}

void Raster::Note(int y, int x0, int x1, uint32_t shape, Band& band) {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_);
  if (x0 >= x1) return;
  const uint64_t* closed = closed_.data() + static_cast<ptrdiff_t>(y) * wordsPerRow_;
  int from = 0, to = 0;
  const auto note = [&] {
    if (from < to) band.blends.push_back({y, from, to, shape});
  };
  const int first = x0 >> 6, last = (x1 - 1) >> 6;
  for (int w = first; w <= last; ++w) {
    uint64_t want = ~uint64_t{0};
    if (w == first) want &= ~uint64_t{0} << (x0 & 63);
    if (w == last) want &= ~uint64_t{0} >> (63 - ((x1 - 1) & 63));
    uint64_t open = want & ~closed[w];
    JoinRuns(open, w, from, to, note);
  }
  note();
}

void Raster::SpreadOver(int bands, Spread spread, size_t fromShapes) {
  spreadBands_ = std::max(1, bands);
  spreadFrom_ = fromShapes;
  spread_ = std::move(spread);
}

void Raster::Release() {
  if (held_.empty()) return;
  if (held_.size() < maskFrom_) {
    for (const Held& h : held_) {
      if (h.corners)
        Rows(h.corners, h.n, h.y0, h.y1,
             [&](int y, int x0, int x1) { Span(y, x0, x1, h.rgba, filled_, blended_); });
      else
        for (int y = h.y0; y < h.y1; ++y)
          Span(y, h.x0, h.x1, h.rgba, filled_, blended_);
    }
    held_.clear();
    return;
  }
  // The mask over the rows the shapes reach, open; columns past the right edge count as
  // written, so a row's last word can fill up.
  int top = height_, bottom = 0;
  for (const Held& h : held_) {
    top = std::min(top, h.y0);
    bottom = std::max(bottom, h.y1);
  }
  wordsPerRow_ = (width_ + 63) / 64;
  fullPerRow_ = (wordsPerRow_ + 63) / 64;
  closed_.resize(static_cast<size_t>(wordsPerRow_) * static_cast<size_t>(height_));
  full_.resize(static_cast<size_t>(fullPerRow_) * static_cast<size_t>(height_));
  const auto rowStart = [](int y, int perRow) {
    return static_cast<ptrdiff_t>(y) * static_cast<ptrdiff_t>(perRow);
  };
  std::fill(closed_.begin() + rowStart(top, wordsPerRow_),
            closed_.begin() + rowStart(bottom, wordsPerRow_), 0);
  std::fill(full_.begin() + rowStart(top, fullPerRow_),
            full_.begin() + rowStart(bottom, fullPerRow_), 0);
  if (const int spare = wordsPerRow_ * 64 - width_; spare > 0)
    for (int y = top; y < bottom; ++y)
      closed_[static_cast<size_t>(rowStart(y + 1, wordsPerRow_) - 1)] = ~uint64_t{0}
                                                                        << (64 - spare);
  const int rows = bottom - top;
  const int count = spread_ && held_.size() >= spreadFrom_ ? std::min(spreadBands_, rows) : 1;
  bands_.resize(static_cast<size_t>(count));
  for (int b = 0; b < count; ++b) {
    Band& band = bands_[static_cast<size_t>(b)];
    band.y0 = top + static_cast<int>(static_cast<int64_t>(rows) * b / count);
    band.y1 = top + static_cast<int>(static_cast<int64_t>(rows) * (b + 1) / count);
    band.blends.clear();
    band.filled = band.blended = 0;
  }
  if (count == 1)
    Draw(bands_[0]);
  else
    spread_(count, [this](int b) { Draw(bands_[static_cast<size_t>(b)]); });
  for (const Band& band : bands_) {
    filled_ += band.filled;
    blended_ += band.blended;
  }
  held_.clear();
}

void Raster::Draw(Band& band) {
  // Nearest first. A see-through shape is seen where nothing opaque in front of it covers the
  // pixel; it blends over whatever ends up beneath, so its open stretches wait until then.
  for (size_t i = held_.size(); i-- > 0;) {
    const Held& h = held_[i];
    // Only the rows from the first to the last with something still open.
    int y0 = std::max(h.y0, band.y0), y1 = std::min(h.y1, band.y1);
    if (!Open(h.x0, h.x1, y0, y1)) continue;
    const auto shape = static_cast<uint32_t>(i);
    const bool opaque = h.rgba[3] == 255;
    const uint32_t colour = Word(h.rgba);
    if (!h.corners) {
      for (int y = y0; y < y1; ++y)
        opaque ? Cover(y, h.x0, h.x1, colour, band) : Note(y, h.x0, h.x1, shape, band);
    } else if (opaque) {
      Rows(h.corners, h.n, y0, y1, [&](int y, int x0, int x1) { Cover(y, x0, x1, colour, band); });
    } else {
      Rows(h.corners, h.n, y0, y1, [&](int y, int x0, int x1) { Note(y, x0, x1, shape, band); });
    }
  }
  // Back to front, as they were held.
  for (size_t i = band.blends.size(); i-- > 0;) {
    const Blend& b = band.blends[i];
    Span(b.y, b.x0, b.x1, held_[b.shape].rgba, band.filled, band.blended);
  }
}
}  // namespace fe
