#pragma once
// The places the campaign's battles stand in (content/places.json): each its own sky and light,
// ground and lane, trees and rocks, and its own turn of the battle's music. A level names its
// place in content/levels.json.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UI.h"

namespace vd {

// How the battle's loop is played in a place: its pace, its key and its voice.
struct PlaceMusic {
  float beat = 0.3f;             // seconds a beat
  int shift = 0;                 // semitones up (down when negative) from the battle's own key
  std::string voice = "square";  // "square", "sine", "saw" or "bell"
  bool drums = true;             // the soft hiss on the off-beats
};

struct PlaceDef {
  std::string name;   // what a level calls it by ("meadow")
  std::string title;  // what the level selection calls it ("Meadow")
  rt::Color skyTop{}, skyLow{};
  rt::Color sun{1, 1, 1, 1};  // the light on what stands on the field
  float shade = 0.58f;        // how light a face turned away from the sun still is, 0 to 1
  rt::Color ground{}, lane{};
  std::string trees;  // "pines" or "leafy"
  rt::Color leaves{}, leavesOther{}, trunk{}, rocks{};
  std::optional<rt::Color> snow;  // lying on the trees and the rocks, where it does
  rt::Color swatch{};             // the place's mark on the level selection's buttons
  PlaceMusic music;
};

struct PlacesContent {
  std::vector<PlaceDef> places;  // in the file's order

  const PlaceDef* Find(std::string_view name) const {
    for (const PlaceDef& p : places)
      if (p.name == name) return &p;
    return nullptr;
  }
  // "meadow, autumn, snow, dusk", for messages.
  std::string NamesInWords() const;
};

struct PlacesContentResult {
  std::optional<PlacesContent> content;
  std::string error;
};

PlacesContentResult LoadPlacesContent(const std::filesystem::path& dir);
std::string ParsePlacesContent(std::string_view text, std::string_view source, PlacesContent& out);

// The name of a place's battle loop: the synthesizer reads the variation from it, so the menu
// and battle loops of every place are told apart wherever sounds are cached by name.
std::string BattleLoopName(const PlaceMusic& music);

}  // namespace vd
