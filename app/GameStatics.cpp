/*
 * Puts the static counters, flags, lists and instance pointers that battles, menus, ads and audio
 * share back to a start value, so that a second game in one process does not begin with the first
 * one's leftovers. It is one run of plain assignments and clears with no checks, so it belongs
 * between two games, when nothing still works with those statics.
 */
#include "app/GameStatics.h"

#include "ads/AdsManager.h"
#include "ads/RewardPanel.h"

#include "battle/Dragon.h"
#include "battle/Enemy.h"
#include "battle/EnemySpawner.h"
#include "battle/GameStats.h"
#include "battle/SpawnPointManager.h"
#include "battle/StatsUIController.h"
#include "menus/LevelSelection.h"
#include "menus/SceneLoader.h"
#include "promo/PromoSupport.h"
#include "promo/TandrilInterstitialAd.h"
#include "screens/AudioManager.h"
#include "screens/SmallControls.h"
#include "screens/UIManager.h"

namespace vd {

void ResetGameStatics() {
  vd::GameStats::Reset();
  vd::EnemySpawner::enemies.clear();
  vd::StatsUIController::instance = nullptr;
  vd::UIManager::defaultManager = nullptr;
  vd::Dragon::emnies.clear();
  vd::Dragon_Move::checkToStart = false;
  vd::Dragon_Move::v = 0;
  vd::Dragon_Move::u = 0;
  vd::Dragon_Move::blTrip = false;
  vd::SpawnPointManager::_instance = nullptr;
  vd::SceneLoader::sceneToLoad.clear();
  vd::SceneLoader::showad = false;
  vd::LevelSelection::currentPage = 0;
  vd::Tandril::TandrilInterstitialAd::visible = false;
  vd::Enemy::soldierRoll = {};
  vd::AudioManager::_instance = nullptr;
  vd::BackgroundChecker::RunningInBackground = false;
  vd::CaptureScreenshot::frameGrabber = nullptr;
  vd::AdsManager::_instance = nullptr;
  vd::AdsManager::BannerAtLeft = false;
  // Unlike the other flags here, this one goes back to true.
  vd::adInitialize::initializeOnce = true;
  vd::rewardedbtnssss::instance = nullptr;
  vd::Tandril::ForgetFailedPictures();
  // Every new process-wide static gets its line here.
}

}  // namespace vd
