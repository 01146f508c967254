#pragma once
// Builders a scene uses to place the house-ads displays under its UI objects, and the
// full-screen template. Each control is named after the operation it is bound to.
//
//   IconAd& icon = BuildIconAd(*victoryPanel, {.name = "Victory/IconAd", .autoRefresh = true});
//   BuildNativeAd(*pausePanel, {.placement = PlacementID::Pause});
#include <string>

#include "platform/Engine.h"
#include "platform/Template.h"
#include "promo/IconAd.h"
#include "promo/NativeAd.h"
#include "promo/TandrilInterstitialAd.h"

namespace vd::Tandril {

struct IconAdLayout {
  // The tap target; a scene with two displays prefixes the panel ("Victory/IconAd").
  std::string name = "IconAd";
  bool autoRefresh = false;
  int RefreshRate = 30;
  rt::Vec2 anchor{1, 0};  // where in the parent, (0,0) top left
  rt::Vec2 position{-140, 140};
  rt::Vec2 size{180, 180};
  std::string frameSprite = "promo_icon_frame";
};

// An icon display under `parent`: the display's object with a frame image and the icon (a raw
// image, starting clear so that it fades in) as children, both hidden until a picture comes.
IconAd& BuildIconAd(rt::SceneObject& parent, const IconAdLayout& layout = {});

struct NativeAdLayout {
  std::string name = "NativeAd";
  PlacementID placement = PlacementID::Exit;
  rt::Vec2 anchor{0.5f, 1};
  rt::Vec2 position{0, -170};
  rt::Vec2 size{600, 300};
};

// A native slot under `parent`: the slot's object holds its raw image and the slot itself.
NativeAd& BuildNativeAd(rt::SceneObject& parent, const NativeAdLayout& layout = {});

// The template "interstitial": a full-screen canvas, disabled until shown, with a shade, the
// picture, and the controls "Install" and "Close".
rt::Template InterstitialTemplate();

// Registers the templates the house ads load by name.
void RegisterPromoTemplates(rt::Resources& resources);

}  // namespace vd::Tandril
