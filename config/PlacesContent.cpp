/*
 * Turns places.json into the list of PlaceDefs and builds the sound name that carries a place's
 * music settings. Read goes through the places in the file's order and stops at the first that
 * fails; ReadPlace fills one of them, with Colour and OneOf checking the texts that must have a
 * set form. Read appends straight to `out`, which lets it look for repeated names among the places
 * already there, and which also means that a failed read leaves the earlier places in the object
 * it was given.
 */
#include "config/PlacesContent.h"

#include <cstdio>

#include "config/JsonReader.h"

namespace vd {
namespace {

// The words a file may use; OneOf lists them in this order in its message.
constexpr std::string_view kVoices[] = {"square", "sine", "saw", "bell"};
constexpr std::string_view kTrees[] = {"pines", "leafy"};

// Gives -1 for any other character, so that a bad digit is told apart from a true 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#rrggbb".
rt::Color Colour(const JsonReader& r, std::string_view key) {
  const std::string text = r.Text(key);
  // A read that has already failed returns here, so the form of a text that was not read is not
  // judged.
  if (!r.ok()) return {};
  rt::Color c{0, 0, 0, 1};
  // The length is settled before the loop, which reads up to text[6].
  bool good = text.size() == 7 && text[0] == '#';
  float* channels[] = {&c.r, &c.g, &c.b};
  // Two digits a channel: "#ff8000" gives 255, 128 and 0, so about 1, 0.5 and 0. Alpha stays 1.
  // The first bad digit ends the loop.
  for (size_t i = 0; good && i < 3; ++i) {
    const int hi = HexDigit(text[1 + 2 * i]), lo = HexDigit(text[2 + 2 * i]);
    good = hi >= 0 && lo >= 0;
    *channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  if (!good) r.FailAt(key, "expected a colour \"#rrggbb\", got \"" + text + "\"");
  return c;
}

template <size_t N>
std::string OneOf(const JsonReader& r, std::string_view key, const std::string_view (&names)[N],
                  std::string fallback) {
  // The fallback goes through the same check as a value from the file, so it has to be one of
  // `names`.
  std::string value = r.Text(key, fallback);
  if (!r.ok()) return value;
  for (std::string_view n : names)
    if (n == value) return value;
  std::string words;
  for (std::string_view n : names) {
    if (!words.empty()) words += '|';
    words += n;
  }
  r.FailAt(key, "expected one of " + words + ", got \"" + value + "\"");
  return value;
}

PlaceDef ReadPlace(const JsonReader& p) {
  PlaceDef place;
  place.name = p.Name("name");
  place.title = p.Text("title");
  if (p.ok() && place.title.empty()) p.FailAt("title", "must not be empty");
  const JsonReader sky = p.Object("sky");
  place.skyTop = Colour(sky, "top");
  place.skyLow = Colour(sky, "low");
  sky.Done();
  const JsonReader light = p.Object("light");
  place.sun = Colour(light, "sun");
  place.shade = light.Number("shade", 0, 1);
  light.Done();
  place.ground = Colour(p, "ground");
  place.lane = Colour(p, "lane");
  const JsonReader trees = p.Object("trees");
  place.trees = OneOf(trees, "shape", kTrees, "pines");
  place.leaves = Colour(trees, "leaves");
  // Falls back to the main leaf colour, which therefore has to be read first.
  place.leavesOther = trees.Has("leavesOther") ? Colour(trees, "leavesOther") : place.leaves;
  place.trunk = Colour(trees, "trunk");
  trees.Done();
  place.rocks = Colour(p, "rocks");
  if (p.Has("snow")) place.snow = Colour(p, "snow");
  place.swatch = Colour(p, "swatch");
  const JsonReader music = p.Object("music");
  place.music.beat = music.Number("beat", 0.1f, 1.5f);
  // An octave down to an octave up.
  place.music.shift = music.Int("shift", -12, 12);
  place.music.voice = OneOf(music, "voice", kVoices, "square");
  place.music.drums = music.Bool("drums", true);
  music.Done();
  p.Done();
  return place;
}

std::string Read(const JsonReader& root, PlacesContent& out) {
  const auto places = root.Objects("places", 1);
  root.Done();
  // A problem found in one place shows in root.ok() and ends the loop.
  for (size_t i = 0; i < places.size() && root.ok(); ++i) {
    PlaceDef place = ReadPlace(places[i]);
    // Looked up before the place is added, or it would find itself.
    if (root.ok() && out.Find(place.name))
      places[i].FailAt("name", "\"" + place.name + "\" is named twice");
    out.places.push_back(std::move(place));
  }
  return root.error();
}

}  // namespace

std::string PlacesContent::NamesInWords() const {
  std::string words;
  for (const PlaceDef& p : places) {
    if (!words.empty()) words += ", ";
    words += p.name;
  }
  return words;
}

std::string ParsePlacesContent(std::string_view text, std::string_view source, PlacesContent& out) {
  return ParseContentText(text, source, out, Read);
}

PlacesContentResult LoadPlacesContent(const std::filesystem::path& dir) {
  return LoadContentFile<PlacesContentResult>(dir / "places.json", Read);
}

// With the header's defaults this gives "music_battle?beat=0.3&shift=0&voice=square&drums=1".
// Equal settings give equal names, so two places with the same music share one. %g keeps six
// significant digits; beats that differ only beyond those also share a name.
std::string BattleLoopName(const PlaceMusic& music) {
  // Ample for the ranges and voices ReadPlace accepts, which need fewer than 60 characters;
  // snprintf would cut a longer name short.
  char text[96];
  std::snprintf(text, sizeof text, "music_battle?beat=%g&shift=%d&voice=%s&drums=%d",
                static_cast<double>(music.beat), music.shift, music.voice.c_str(),
                music.drums ? 1 : 0);
  return text;
}

}  // namespace vd
