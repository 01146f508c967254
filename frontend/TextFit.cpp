#include "frontend/TextFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fe {
namespace {

// Advances of DejaVu Sans in thousandths of the font size, for ' ' (32) to '~' (126).
constexpr uint16_t kAscii[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361,  318, 337, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632,
    575, 775, 752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635,  611, 732, 684, 989, 685,
    611, 685, 390, 337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352,  635, 634, 278, 278, 579,
    278, 974, 634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592,  525, 636, 337, 636, 838};
// Outside ASCII, the game's few symbols (arrows, ellipsis, signs) are about an em wide.
constexpr uint16_t kOther = 1000;
constexpr float kLine = 1.165f;
// Pixels kept clear at each side of a box, so letters never touch its edge.
constexpr float kPad = 0.04f;
constexpr float kSmallest = 9;

// The next code point of UTF-8 text; bad bytes count as one character each.
uint32_t Next(std::string_view s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  uint32_t cp = c & (0x3F >> extra);
  for (; extra > 0 && i < s.size(); --extra)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

float Advance(uint32_t cp) {
  return (cp >= 32 && cp < 127 ? kAscii[cp - 32] : kOther) / 1000.0f;
}

// The width of each line and the number of lines, breaking between words at `width`.
template <class F>
int Lines(std::string_view text, float size, float width, F&& eachLine) {
  const float space = Advance(' ') * size;
  int lines = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view paragraph = text.substr(start, end - start);
    float line = -1;  // none yet
    size_t w = 0;
    while (w <= paragraph.size()) {
      size_t e = paragraph.find(' ', w);
      if (e == std::string_view::npos) e = paragraph.size();
      const float word = TextWidth(paragraph.substr(w, e - w), size);
      if (line < 0) {
        line = word;
      } else if (line + space + word <= width) {
        line += space + word;
      } else {
        eachLine(line);
        ++lines;
        line = word;
      }
      w = e + 1;
    }
    eachLine(std::max(0.0f, line));
    ++lines;
    start = end + 1;
  }
  return lines;
}

}  // namespace

float TextWidth(std::string_view text, float size) {
  float em = 0;
  for (size_t i = 0; i < text.size();)
    em += Advance(Next(text, i));
  return em * size;
}

float LineHeight(float size) {
  return kLine * size;
}

int LineCount(std::string_view text, float size, float width) {
  return Lines(text, size, width, [](float) {});
}

bool TextFits(std::string_view text, rt::Rect box, float size) {
  const float width = box.width * (1 - 2 * kPad);
  float widest = 0;
  const int lines = Lines(text, size, width, [&](float w) { widest = std::max(widest, w); });
  return widest <= width && static_cast<float>(lines) * LineHeight(size) <= box.height + 0.5f;
}

float FitFontSize(std::string_view text, rt::Rect box, float size) {
  auto fits = [&](float s) { return TextFits(text, box, s); };
  // The backend draws whole pixel sizes.
  if (fits(std::round(size))) return size;
  float s = std::floor(size);
  while (s > kSmallest && !fits(s))
    s -= 1;
  return std::max(s, std::min(size, kSmallest));
}

rt::Rect InkRect(std::string_view text, rt::Rect box, float size, rt::Text::Align align) {
  float widest = 0;
  const int lines =
      Lines(text, size, std::max(1.0f, box.width), [&](float w) { widest = std::max(widest, w); });
  const float tall = static_cast<float>(lines) * LineHeight(size) * 0.8f;  // ascent to descent
  float x = box.x + (box.width - widest) / 2;
  if (align == rt::Text::Align::Left) x = box.x;
  if (align == rt::Text::Align::Right) x = box.x + box.width - widest;
  return {x, box.y + (box.height - tall) / 2, widest, tall};
}

}  // namespace fe
