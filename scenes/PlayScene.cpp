#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/StatsUIController.h"
#include "platform/Log.h"
#include "scenes/Scenes.h"
#include "screens/UIManager.h"

namespace vd {
namespace {

rt::Text& Label(rt::Engine& e, rt::SceneObject& parent, std::string name, rt::Vec2 anchor,
                rt::Vec2 at, rt::Vec2 size, float fontSize = 40) {
  auto& o = e.CreateObject(std::move(name), &parent);
  o.AddComponent<rt::RectTransform>().Place(anchor, at, size);
  auto& text = o.AddComponent<rt::Text>();
  text.fontSize = fontSize;
  text.raycastTarget = false;
  return text;
}

// A control's object name is the operation it is bound to.
rt::Button& Control(rt::Engine& e, rt::SceneObject& parent, std::string name, std::string caption,
                    rt::Vec2 anchor, rt::Vec2 at, rt::Vec2 size) {
  auto& o = e.CreateObject(std::move(name), &parent);
  o.AddComponent<rt::RectTransform>().Place(anchor, at, size);
  o.AddComponent<rt::Image>().sprite = "button";
  auto& button = o.AddComponent<rt::Button>();
  auto& caption_ = Label(e, o, "Caption", {0.5f, 0.5f}, {}, size, 36);
  caption_.text = std::move(caption);
  return button;
}

// Until the enemies of the battle exist, a released enemy is a marker on the field.
rt::Template EnemyMarker(std::string name) {
  return rt::Template(std::move(name), [](rt::SceneObject& root) {
    root.tag = "Enemy";
    root.AddComponent<rt::SphereCollider>().radius = 1;
  });
}

void BuildWaves(EnemySpawner& spawner, const Content& content) {
  const LevelSpec* level = content.Level(GameStats::currentLevel);
  if (!level) {
    rt::Log::Error("battle: no wave table for level " + std::to_string(GameStats::currentLevel));
    return;
  }
  for (const WaveSpec& spec : level->waves) {
    Wave wave;
    wave.wait = spec.wait;
    int* counts[] = {&wave.wolves,    &wave.wolfboss,    &wave.rhinos, &wave.rhinosboss,
                     &wave.cheetas,   &wave.cheetaboss,  &wave.bears,  &wave.bearboss,
                     &wave.elephants, &wave.elephantboss};
    for (size_t i = 0; i < spec.counts.size(); ++i)
      *counts[i] = spec.counts[i];
    spawner.waves.push_back(wave);
  }
}

}  // namespace

void BuildPlayScene(rt::Engine& e, const Content& content) {
  auto& camera = e.CreateObject("Main Camera");
  camera.tag = "MainCamera";
  camera.AddComponent<rt::Camera>();
  camera.localPosition = {85, 40, 160};
  camera.localRotation = rt::Quat::Euler(35, 180, 0);

  auto& canvas = e.CreateObject("Canvas");
  canvas.AddComponent<rt::Canvas>();
  auto& hud = e.CreateObject("PlayUI", &canvas);
  hud.AddComponent<rt::RectTransform>().Stretch();

  auto& coins = Label(e, hud, "CoinsLabel", {0, 0}, {40, 30}, {300, 60});
  auto& energy = Label(e, hud, "EnergyLabel", {0, 0}, {40, 100}, {300, 60});
  auto& wave = Label(e, hud, "WaveLabel", {0.5f, 0}, {0, 30}, {900, 60});
  auto& video = Control(e, hud, "WatchVideo", "Free video", {1, 0}, {-40, 30}, {300, 100});

  auto& managers = e.CreateObject("UIManager");
  auto& ui = managers.AddComponent<UIManager>();
  ui.waveTimeLabel = wave;
  auto& stats = managers.AddComponent<StatsUIController>();
  stats.coinsLabel = coins;
  stats.energyLabel = energy;
  stats.adButton = video.gameObject();
  video.gameObject().SetActive(false);  // offered by the HUD's timer
  video.AddListener([s = rt::Ref<StatsUIController>(stats)] {
    if (s) s->WatchVideo();
  });

  auto& spawnPoint = e.CreateObject("EnemySpawner");
  spawnPoint.localPosition = {85, 0, 20};
  auto& spawner = spawnPoint.AddComponent<EnemySpawner>();
  spawner.wolf = EnemyMarker("Wolf");
  spawner.wolfboss = EnemyMarker("WolfBoss");
  spawner.rhino = EnemyMarker("Rhino");
  spawner.rhinoboss = EnemyMarker("RhinoBoss");
  spawner.cheetah = EnemyMarker("Cheetah");
  spawner.cheetahboss = EnemyMarker("CheetahBoss");
  spawner.bear = EnemyMarker("Bear");
  spawner.bearboss = EnemyMarker("BearBoss");
  spawner.elephant = EnemyMarker("Elephant");
  spawner.elephantboss = EnemyMarker("ElephantBoss");
  BuildWaves(spawner, content);
}

void RegisterScenes(rt::Engine& engine, const Content& content) {
  engine.AddScene("PlayScene", [&content](rt::Engine& e) { BuildPlayScene(e, content); });
}

}  // namespace vd
