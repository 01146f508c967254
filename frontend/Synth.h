#pragma once
// The game's sounds, made in code: the waveform is picked by the clip's name as the content
// files give it ("button_click", "rifle_shot", "wolfboss_death", "victory", ...).
#include <cstdint>
#include <string_view>
#include <vector>

namespace fe {

// Mono 16-bit samples at `rate` samples a second. Every name gives a sound; names of one
// family (shots, growls, deaths) share a waveform and differ in pitch.
std::vector<int16_t> SynthesizeClip(std::string_view name, int rate);

}  // namespace fe
