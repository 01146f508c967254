#pragma once
// A model drawn in the interface: an animal in the wave preview, on its card and in the guide,
// seen from a little above and in front, fitted to its box, turning if its look says so.
#include "frontend/DrawList.h"
#include "frontend/Models.h"
#include "platform/Look.h"

namespace fe {

// `look.model` inside `r` (screen pixels); `now` in real seconds turns it. A look naming no
// known model draws nothing.
void DrawPortrait(DrawList& out, const Models& models, const rt::Look& look, rt::Rect r, double now,
                  const rt::SceneObject* source);

// The colour a model not met yet is drawn in, whatever its parts' colours.
inline constexpr rt::Color kSilhouette{0.07f, 0.08f, 0.11f, 0.92f};

}  // namespace fe
