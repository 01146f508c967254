// The battle scene: the field from content/field.json, the level from its template, every
// unit's template, and the battle's screens; and the build list of every scene.
#include <optional>
#include <string>

#include "ads/AdsManager.h"
#include "battle/GameStats.h"
#include "battle/Soldier.h"
#include "config/LayersContent.h"
#include "menus/LevelsManager.h"
#include "platform/AdSdk.h"
#include "platform/Log.h"
#include "promo/Builders.h"
#include "promo/OvrinAds.h"
#include "scenes/BattleExtras.h"
#include "scenes/BattlePanels.h"
#include "scenes/DragonBuilder.h"
#include "scenes/EnemyTemplates.h"
#include "scenes/FeedbackBuilder.h"
#include "scenes/LevelTemplates.h"
#include "scenes/LoaderTemplate.h"
#include "scenes/Looks.h"
#include "scenes/Scenes.h"
#include "scenes/SoldierTemplates.h"
#include "scenes/UiParts.h"
#include "scenes/WorkerBuilder.h"
#include "screens/AnimalGuide.h"
#include "screens/CameraScript.h"
#include "screens/CampaignPanel.h"
#include "screens/SettingsPanel.h"
#include "screens/StatsUIController.h"
#include "screens/UIManager.h"

namespace vd {
namespace {

rt::Quat Facing(const Placement& p) {
  return rt::Quat::Euler(p.euler);
}

void BuildCamera(rt::Engine& e, const FieldLayout& field) {
  auto& camera = e.CreateObject("Main Camera");
  camera.tag = "MainCamera";
  camera.AddComponent<rt::Camera>().fieldOfView = field.fieldOfView;
  camera.localPosition = field.camera.position;
  camera.localRotation = Facing(field.camera);
}

// The level's own part of the battle (its wave driver) comes from its template, built by the
// LevelsManager at the spawner's place with the scene's objects; a restart builds it afresh.
void BuildLevelsManager(rt::Engine& e, const FieldLayout& field, int levelCount) {
  auto& o = e.CreateObject("LevelsManager");
  o.localPosition = field.spawner.position;
  o.localRotation = Facing(field.spawner);
  auto& manager = o.AddComponent<LevelsManager>();
  for (int level = 1; level <= levelCount; ++level) {
    const std::string name = LevelTemplateName(level);
    std::optional<rt::Template> t = e.resources().Load(name);
    if (!t) rt::Log::Error("battle: level template \"" + name + "\" is not registered");
    manager.levelTemplates.push_back(t.value_or(rt::Template{}));
  }
  manager.value = std::to_string(GameStats::Get().currentLevel);
}

// The HUD's counters, the video button and the tower's reload ring.
rt::Image& BuildCounters(rt::Engine& e, rt::SceneObject& hud, UIManager& ui,
                         const RectLayout& videoControl) {
  // Each count beside its icon, so a player tells the coins from the energy.
  auto icon = [&](std::string name, std::string sprite, float y) {
    auto& image =
        UiPanel(e, hud, std::move(name), {0, 0}, {40, y}, {52, 52}).AddComponent<rt::Image>();
    image.sprite = std::move(sprite);
    image.raycastTarget = false;
  };
  icon("CoinsIcon", "coin", 34);
  auto& coins = BuildLabel(e, hud, {"CoinsLabel", "", {{0, 0}, {106, 30}, {250, 60}}, 44});
  coins.alignment = rt::Text::Align::Left;
  icon("EnergyIcon", "energy", 99);
  auto& energy = BuildLabel(e, hud, {"EnergyLabel", "", {{0, 0}, {106, 95}, {250, 60}}, 44});
  energy.alignment = rt::Text::Align::Left;
  auto& video = BuildControl(e, hud, {"WatchVideo", "Free video", videoControl});
  auto& stats = ui.gameObject().AddComponent<StatsUIController>();
  stats.coinsLabel = coins;
  stats.energyLabel = energy;
  // The HUD's timer offers it, where a video can come at all.
  if (!rt::NoAdNetwork()) stats.adButton = video.gameObject();
  video.gameObject().SetActive(false);
  video.AddListener([s = rt::Ref<StatsUIController>(stats)] {
    if (s) s->WatchVideo();
    if (s) s->PlayRewardVideo();
  });

  auto& ring = e.CreateObject("TowerReload", &hud);
  // Right of the counters: below them sits the dragon's offer.
  ring.AddComponent<rt::RectTransform>().Place({0, 0}, {370, 36}, {110, 110});
  auto& fill = ring.AddComponent<rt::Image>();
  fill.sprite = "ring";
  fill.fillMethod = rt::Image::Fill::Radial;
  fill.raycastTarget = false;
  return fill;
}

// The publisher's other apps: an icon on the end-of-battle panels, which shows only once the
// promotion feed has come; and, when the house ads run, a native slot on the pause panel (it
// asks its own service as soon as it shows) and the full-screen house ad when the level is left
// through the pause panel's Home.
void BuildHouseAds(BattlePanels& panels) {
  auto box = [](rt::SceneObject* panel) -> rt::SceneObject& {
    rt::SceneObject* b = panel->FindChild("Box");
    return b ? *b : *panel;
  };
  Tandril::BuildIconAd(box(panels.VictoryUI), {.name = "Victory/IconAd", .autoRefresh = true});
  Tandril::BuildIconAd(box(panels.DefeatUI), {.name = "Defeat/IconAd", .autoRefresh = true});
  if (!Tandril::OvrinAds::ads) return;
  Tandril::BuildNativeAd(*panels.PauseUI,
                         {.name = "Pause/NativeAd", .placement = Tandril::PlacementID::Pause});
  rt::SceneObject* home = panels.PauseUI->FindChild("Pause/Home");
  if (rt::Button* button = home ? home->GetComponent<rt::Button>() : nullptr)
    button->AddListener([] {
      if (AdsManager* ads = AdsManager::Instance()) ads->onlevelquitnew();
    });
}

UpgradeBases UpgradeBasesOf(const Content& content) {
  UpgradeBases b;
  const char* const kinds[] = {Soldier::Archer, Soldier::Rifleman, Soldier::Swordman,
                               Soldier::Spearman};
  for (size_t i = 0; i < 4; ++i) {
    const SoldierKind& k = content.soldiers.Kind(kinds[i]);
    b.defenders[i] = {k.health, k.damage, k.attackRange, k.attackSpeed};
  }
  const TowerDef& t = content.enemies.tower;
  b.defenders[4] = {t.health, t.damage, t.attackRange, t.attackSpeed};
  b.dragonDamage = content.dragon.damage;
  b.dragonInterval = content.dragon.attackSpeed;
  return b;
}

}  // namespace

void BuildPlayScene(rt::Engine& e, const Content& content) {
  const FieldLayout& field = content.field;
  ApplyLayers(content.layers, e.physics());
  BuildCamera(e, field);

  BattlePanels panels = BuildBattlePanels(e, content.screens);
  for (const EnemyKindDef& kind : content.enemies.kinds) {
    panels.defeat->titles.push_back(kind.title);
    panels.defeat->hints.push_back(kind.hint);
  }
  panels.rewards->rewards = content.rewards;
  panels.victory->lastLevel = content.LevelCount();
  if (rt::SceneObject* campaign = panels.victory->campaignPanel.get())
    if (auto* closing = campaign->GetComponent<CampaignPanel>())
      closing->levels = content.LevelCount();
  rt::SceneObject& hud = *panels.PlayUI;
  rt::Image& towerReload = BuildCounters(e, hud, *panels.manager, content.screens.hud.videoControl);
  if (const auto& gauge = content.screens.hud.towerGauge) {
    rt::Text& caption = BuildLabel(e, towerReload.gameObject(), gauge->label);
    caption.alignment = rt::Text::Align::Left;
    caption.raycastTarget = false;
    auto& look = caption.gameObject().AddComponent<GaugeCaptionLook>();
    look.gauge = towerReload;
    look.full = gauge->ready;
  }

  BuildLevelsManager(e, field, content.LevelCount());
  BuildDefeatLine(e, field.defeatLine.position, field.defeatLine.size).warningDistance =
      field.fenceWarning;
  BattleState::Approach& approach = BattleState::Of(e).approach;
  approach.fence = field.defeatLine.position;
  approach.toFence = (field.defeatLine.position - field.spawner.position).Normalized();
  BuildMineAndHouse(e, field.mine.position, field.mine.size, field.house.position,
                    field.house.size);
  BuildTower(e, content.enemies.tower, field.tower.position, &towerReload);

  BuildSpawnPoints(e, field.slots);
  BuildSoldierSpawner(e, content.soldiers, MakeSoldierTemplates(content.soldiers),
                      WorkerTemplate(content.workers), field.barracks, hud);
  panels.manager->wrkrUI =
      BuildWorkerPanel(e, content.workers, hud, content.screens.hud.workersControl);
  BuildDragon(e, content.dragon,
              {field.dragonCage, field.dragonLock, field.dragonT0, field.dragonT1, field.dragonT2},
              hud);
  BuildHouseAds(panels);
  BuildUpgradeScreen(e, content.upgrades, panels, UpgradeBasesOf(content));
  BuildBattleControls(e, content.controls, panels);
  if (auto* drag = e.FindObjectOfType<PanelDragBehavior>()) {
    const FieldLayout::CameraLimits& limits = field.cameraLimits;
    drag->minZ = limits.minZ;
    drag->maxZ = limits.maxZ;
    drag->minFieldOfView = limits.minFieldOfView;
    drag->maxFieldOfView = limits.maxFieldOfView;
  }
  if (auto* glide = e.FindObjectOfType<CameraScript>())
    glide->framedForAspect = field.framedForAspect;
  BuildAnimalHud(e, hud, content);
  BuildTutorial(e, content.tutorial, panels);  // over everything else on the HUD
  BuildBattleFeedback(e, content.feedback, panels);
  // Over the pause panel, which opens it.
  SettingsPanel& settings = BuildSettingsPanel(e, *panels.canvas, content.menus.settings);
  if (rt::SceneObject* gear = panels.PauseUI->FindChild("Box"))
    if (rt::SceneObject* control = gear->FindChild("Pause/Settings"))
      OpensSettings(control->GetComponent<rt::Button>(), settings);
  AnimalGuide& animals = BuildAnimalGuide(e, *panels.canvas, content);
  if (rt::SceneObject* box = panels.PauseUI->FindChild("Box"))
    OpensAnimalGuide(&BuildControl(e, *box, content.guide.pauseControl), animals);
  AddWindowsOverBattle(e, {&settings.gameObject(), &animals.gameObject()});
}

void RegisterScenes(rt::Engine& engine, const Content& content, const Settings& settings) {
  RegisterLoaderTemplate(engine, content.screens);
  RegisterLevelTemplates(engine, content);
  // Build index 0: where a run of the whole game begins; the start-up flow moves on to index 1.
  engine.AddScene("StartScene", [&content](rt::Engine& e) { BuildStartScene(e, content); });
  engine.AddScene("MainMenu", [&content, links = MakeStoreLinks(settings)](rt::Engine& e) {
    BuildMainMenuScene(e, content.menus, links, &content);
  });
  engine.AddScene("LevelSelection", [&content](rt::Engine& e) {
    std::vector<const PlaceDef*> places;
    for (int level = 1; level <= static_cast<int>(content.levels.size()); ++level)
      places.push_back(content.PlaceOf(level));
    BuildLevelSelectionScene(e, content.menus, content.LevelCount(), places);
  });
  engine.AddScene("PlayScene", [&content](rt::Engine& e) { BuildPlayScene(e, content); });
}

}  // namespace vd
