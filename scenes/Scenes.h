#pragma once
// Builders of the game's scenes and templates from the authored content.
#include "config/Content.h"
#include "config/Settings.h"
#include "menus/StoreLinks.h"
#include "platform/Engine.h"

namespace vd {

// Adds every scene of the game to the engine's build list, in build order ("StartScene",
// "MainMenu", "LevelSelection", "PlayScene"), and the templates they copy to its resources.
// The store addresses come from `settings`.
void RegisterScenes(rt::Engine& engine, const Content& content, const Settings& settings = {});

// The start scene: the privacy consent, the loading panel and the ads' start-up.
void BuildStartScene(rt::Engine& engine, const Content& content);

// The battle scene of GameStats::Get().currentLevel.
void BuildPlayScene(rt::Engine& engine, const Content& content);

// The main menu with its more-apps, rating and share panels; with the whole content, its
// animals' guide too.
void BuildMainMenuScene(rt::Engine& engine, const MenusContent& content, const StoreLinks& links,
                        const Content* all = nullptr);

// The level selection: the level buttons on pages, and the page and back controls. One button for
// each of the campaign's `levelCount` levels, over as many pages as they fill. With the place of
// every level (`places[i]` is level i + 1's), each button stands on its place's colour and each
// page names its places.
void BuildLevelSelectionScene(rt::Engine& engine, const MenusContent& content, int levelCount,
                              const std::vector<const PlaceDef*>& places = {});

class SettingsPanel;
// The settings panel and its reset question, hidden, over everything else on `canvas`.
SettingsPanel& BuildSettingsPanel(rt::Engine& engine, rt::SceneObject& canvas,
                                  const SettingsPanelLayout& def);
// A press on `button` opens the panel.
void OpensSettings(rt::Button* button, SettingsPanel& settings);

class AnimalGuide;
// The next wave's preview, the new animal's card and the boss banner, on the battle's HUD.
void BuildAnimalHud(rt::Engine& engine, rt::SceneObject& hud, const Content& content);
// The animals' guide and its kind's page, hidden, over everything else on `canvas`.
AnimalGuide& BuildAnimalGuide(rt::Engine& engine, rt::SceneObject& canvas, const Content& content);
// A press on `button` opens the guide.
void OpensAnimalGuide(rt::Button* button, AnimalGuide& guide);

// The message over every scene for what the system did with a request; kept across scenes.
void BuildToast(rt::Engine& engine, const ToastLayout& def);

}  // namespace vd
