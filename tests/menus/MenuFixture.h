#pragma once
// The two menu scenes built from the shipped content, a stand-in battle scene, and presses
// through the event system as a player's.
#include <gtest/gtest.h>

#include <string>

#include "config/Content.h"
#include "config/MenusContent.h"
#include "platform/System.h"
#include "scenes/LoaderTemplate.h"
#include "scenes/Scenes.h"
#include "support/EngineFixture.h"

namespace vdtest {

class MenuTest : public EngineTest {
 protected:
  static constexpr const char* kStore = "https://store.example/";

  MenuTest() {
    auto loaded = vd::LoadMenusContent(vd::DefaultContentDir());
    if (!loaded.content) ADD_FAILURE() << loaded.error;
    menus = loaded.content.value_or(vd::MenusContent{});
    vd::Settings settings;
    settings.storeBase = kStore;
    links = vd::MakeStoreLinks(settings);
    engine.SetSystem(&system);
    vd::RegisterLoaderTemplate(engine, vd::ScreensContent{});
    engine.AddScene("MainMenu", [this](rt::Engine& e) { vd::BuildMainMenuScene(e, menus, links); });
    engine.AddScene("LevelSelection",
                    [this](rt::Engine& e) { vd::BuildLevelSelectionScene(e, menus, levelCount); });
    engine.AddScene("PlayScene", [](rt::Engine& e) { e.CreateObject("Battle"); });
  }

  void Open(const char* scene) {
    engine.LoadScene(scene);
    Frames(1);
  }
  // A press and release at the control's place: a hidden or covered control ignores it.
  void Click(const std::string& name) {
    rt::SceneObject* o = engine.Find(name);
    if (!o) o = engine.FindIncludingInactive(name);
    ASSERT_NE(o, nullptr) << name;
    const rt::Vec2 at = o->GetComponent<rt::RectTransform>()->ScreenRect().center();
    engine.Post({rt::InputEvent::Kind::PointerDown, at});
    engine.Post({rt::InputEvent::Kind::PointerUp, at});
    Frames(1);
  }
  bool Shown(const std::string& name) const { return engine.Find(name) != nullptr; }

  vd::MenusContent menus;
  int levelCount = 30;  // the shipped campaign's; a test may build a shorter one
  vd::StoreLinks links;
  rt::RecordingSystem system;
};

}  // namespace vdtest
