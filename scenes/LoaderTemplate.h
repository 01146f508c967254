#pragma once
// The loading screen that SceneLoader copies over the scene being left.
#include "config/ScreensContent.h"
#include "platform/Engine.h"

namespace vd {

// The template "SceneLoader": a canvas drawn over everything with an opaque backdrop (which
// also takes every press meant for the scene beneath); the title of the scene coming, a tip and
// a progress bar, which stay; the blinking "Loading" text and a row of dots shown in turn.
rt::Template LoaderTemplate(const LoaderLayout& def);

// Registers it among the engine's resources, where SceneLoader::LoadScene finds it; once per
// engine, before the first scene change.
void RegisterLoaderTemplate(rt::Engine& engine, const ScreensContent& content);

}  // namespace vd
