#pragma once
// The names content may give pictures and sounds by: those the interface draws and the sound
// families the synthesizer makes. Another name would show a plain box or play a bare blip, so
// content naming one is refused at load with the file and the place.
#include <string>
#include <string_view>

namespace vd {

// "button", "panel", "star_on", ..., and "upgrade.0" to "upgrade.21".
bool IsKnownSprite(std::string_view name);
// A name holding one of the synthesizer's words ("click", "tab", "bow", "_death", ...).
bool IsKnownClip(std::string_view name);

// For messages: what a picture or a sound may be called.
std::string KnownSpritesInWords();
std::string KnownClipWordsInWords();

}  // namespace vd
