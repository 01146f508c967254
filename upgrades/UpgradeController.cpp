#include "upgrades/UpgradeController.h"

#include "platform/Look.h"

#include "battle/Dragon.h"
#include "battle/GameStats.h"
#include "battle/Soldier.h"
#include "battle/Tower.h"
#include "screens/AudioManager.h"
#include "screens/UIManager.h"

namespace vd {

namespace {

// What the panel shows for one pair. `picture` is an index into the controller's `images`, so
// reordering those pictures means renumbering the table.
struct PanelEntry {
  const char* title = nullptr;  // none: the panel has no entry for the pair
  int picture = 0;
};

// Rows by UpgradeType (Health to Speed), columns by DefenceType (Archer to Dragon).
constexpr PanelEntry kInfoPanel[4][6] = {
    {{"Archer's Health", 0},
     {"Rifleman's Health", 1},
     {"Swordman's Health", 3},
     {"Spearman's Health", 2},
     {},  // nothing in the battle hurts the tower, so its strength is not for sale
     {}},
    {{"Archer's Damage Power", 5},
     {"Rifleman's Damage Power", 6},
     {"Swordman's Damage Power", 8},
     {"Spearman's Damage Power", 7},
     {"Tower's Damage Power", 9},
     {"Dragon's Damage Power", 20}},
    {{"Archer's Shoot Range", 10},
     {"Rifleman's Shoot Range", 11},
     {"Swordman's Shoot Range", 13},
     {"Spearman's Shoot Range", 12},
     {"Tower's Shoot Range", 14},
     {}},
    {{"Archer's Attack Speed", 15},
     {"Rifleman's Attack Speed", 16},
     {"Swordman's Attack Speed", 18},
     {"Spearman's Attack Speed", 17},
     {"Tower's Attack Speed", 19},
     {"Dragon's Attack Speed", 21}},
};

constexpr int kLevels = 4;  // a stat's last level
static_assert(std::tuple_size_v<decltype(UpgradeController::upgradeCosts)> == kLevels);
// The dragon's own picture (its damage) and the tower's (its strength), for the pairs they
// have no upgrade for.
constexpr int kDragonPicture = 20;
constexpr int kTowerPicture = 4;

// Returns null both for a pair marked {} and for values outside the table. The range check matters
// because the setters cast plain integers: a type of 0 gives row -1. Range for the dragon lands on
// an empty entry and is null too.
const PanelEntry* FindEntry(UpgradeType u, DefenceType d) {
  const int row = static_cast<int>(u) - 1;
  const int column = static_cast<int>(d) - 1;
  if (row < 0 || row >= 4 || column < 0 || column >= 6) return nullptr;
  const PanelEntry& entry = kInfoPanel[row][column];
  return entry.title ? &entry : nullptr;
}

// The soldier kind's name, or none for the tower and the dragon.
const char* KindName(DefenceType d) {
  // The default also catches values that are no defender, so callers must still tell tower and
  // dragon apart themselves.
  switch (d) {
    case DefenceType::Archer:
      return Soldier::Archer;
    case DefenceType::Rifleman:
      return Soldier::Rifleman;
    case DefenceType::Swordman:
      return Soldier::Swordman;
    case DefenceType::Spearman:
      return Soldier::Spearman;
    default:
      return nullptr;
  }
}

// Reads the level from the class that owns the stat. A pair without a stat, such as the dragon's
// health, gives 0, which is also the level of a stat not yet upgraded; ask FindEntry whether the
// pair is for sale.
int LevelOf(UpgradeType u, DefenceType d) {
  if (const char* kind = KindName(d)) {
    switch (u) {
      case UpgradeType::Health:
        return Soldier::GetHealthUpgradeLevel(kind);
      case UpgradeType::Damage:
        return Soldier::GetDamageUpgradeLevel(kind);
      case UpgradeType::Range:
        return Soldier::GetAttackRangeUpgradeLevel(kind);
      case UpgradeType::Speed:
        return Soldier::GetAttackSpeedUpgradeLevel(kind);
    }
  } else if (d == DefenceType::Tower) {
    switch (u) {
      case UpgradeType::Health:
        return Tower::GetHealthUpgradeLevel();
      case UpgradeType::Damage:
        return Tower::GetDamageUpgradeLevel();
      case UpgradeType::Range:
        return Tower::GetAttackRangeUpgradeLevel();
      case UpgradeType::Speed:
        return Tower::GetAttackSpeedUpgradeLevel();
    }
  } else if (d == DefenceType::Dragon) {
    if (u == UpgradeType::Damage) return Dragon::GetDamageUpgradeLevel();
    if (u == UpgradeType::Speed) return Dragon::GetAttackSpeedUpgradeLevel();
  }
  return 0;
}

// Raises the stat by way of the same branches as LevelOf, and the two must stay in step, or one
// stat would be paid for and another shown. It checks neither price nor last level, which is left
// to Upgrade.
void UpgradePair(UpgradeType u, DefenceType d) {
  if (const char* kind = KindName(d)) {
    switch (u) {
      case UpgradeType::Health:
        return Soldier::UpgradeHealth(kind);
      case UpgradeType::Damage:
        return Soldier::UpgradeDamage(kind);
      case UpgradeType::Range:
        return Soldier::UpgradeAttackRange(kind);
      case UpgradeType::Speed:
        return Soldier::UpgradeAttackSpeed(kind);
    }
  } else if (d == DefenceType::Tower) {
    switch (u) {
      case UpgradeType::Health:
        return Tower::UpgradeHealth();
      case UpgradeType::Damage:
        return Tower::UpgradeDamage();
      case UpgradeType::Range:
        return Tower::UpgradeAttackRange();
      case UpgradeType::Speed:
        return Tower::UpgradeAttackSpeed();
    }
  } else if (d == DefenceType::Dragon) {
    if (u == UpgradeType::Damage) return Dragon::UpgradeDamage();
    if (u == UpgradeType::Speed) return Dragon::UpgradeAttackSpeed();
  }
}

// Gives "3/4" for 3. Price and UpdateInfoPanel compare against this exact text, so its form and
// the 4 in it must change together with them and kLevels.
std::string LevelText(int level) {
  std::string text = std::to_string(level);
  text += "/4";
  return text;
}

void SetText(const rt::Ref<rt::Text>& label, const std::string& text) {
  if (label) label->text = text;
}

// Makes Upgrade reachable by name. The array has static storage, so the span returned by
// Operations() stays valid.
constexpr rt::Operation kOperations[] = {
    rt::Op<&UpgradeController::Upgrade>("Upgrade"),
};

}  // namespace

// Opens LevelOf to code outside this file, with the same 0 for pairs that have no stat.
int StoredUpgradeLevel(UpgradeType u, DefenceType d) {
  return LevelOf(u, d);
}

std::span<const rt::Operation> UpgradeController::Operations() const {
  return kOperations;
}

// Sets the fields directly instead of using the setters, so the panel is refreshed, and its click
// played, once rather than twice.
void UpgradeController::Awake() {
  defenceType = DefenceType::Archer;
  upgradeType = UpgradeType::Health;
  UpdateInfoPanel();
}

// The number is not checked here; one outside the table ends up as an unavailable pair.
void UpgradeController::SetUpgradeType(int type) {
  upgradeType = static_cast<UpgradeType>(type);
  UpdateInfoPanel();
}

bool UpgradeController::HasUpgrade(UpgradeType u, DefenceType d) {
  return FindEntry(u, d) != nullptr;
}

void UpgradeController::SetDefenceType(int type) {
  defenceType = static_cast<DefenceType>(type);
  // One rule for every defender: the stat chosen before stays where the defender has an
  // upgrade in it; otherwise its tab opens on its first stat that has one (the tower has no
  // Health, the dragon no Health nor Range, and their tabs are gone).
  if (!HasUpgrade(upgradeType, defenceType))
    for (int u = 1; u <= 4; ++u)
      if (HasUpgrade(static_cast<UpgradeType>(u), defenceType)) {
        upgradeType = static_cast<UpgradeType>(u);
        break;
      }
  LayOutStatTabs();
  UpdateInfoPanel();
}

void UpgradeController::LayOutStatTabs() {
  int offered = 0;
  for (int u = 1; u <= 4; ++u)
    offered += HasUpgrade(static_cast<UpgradeType>(u), defenceType);
  int slot = 0;
  for (int u = 1; u <= 4; ++u) {
    rt::SceneObject* tab = statTabs[static_cast<size_t>(u - 1)].get();
    if (!tab) continue;
    const bool shown = HasUpgrade(static_cast<UpgradeType>(u), defenceType);
    tab->SetActive(shown);
    if (!shown) continue;
    if (auto* rect = tab->GetComponent<rt::RectTransform>())
      rect->anchoredPosition.x =
          (static_cast<float>(slot) - static_cast<float>(offered - 1) / 2) * statTabStep;
    ++slot;
  }
}

void UpgradeController::Upgrade() {
  // A full stat, or a pair with no upgrade behind it, has nothing to sell: nothing is charged
  // and nothing raised past the last level, whoever presses.
  const bool onSale =
      FindEntry(upgradeType, defenceType) && LevelOf(upgradeType, defenceType) < kLevels;
  if (onSale) {
    if (GameStats::Get().energy < upgradeCost) {
      if (UIManager* manager = UIManager::defaultManager().get())
        manager->ShowUI(UIType::Shop, true);
    } else {
      const GameStats::OneFlush purchase;  // the energy paid and the level bought, together
      GameStats::AddEnergy(-upgradeCost);
      UpgradePair(upgradeType, defenceType);
    }
  }
  UpdateInfoPanel();
}

void UpgradeController::UpdateInfoPanel() {
  PlayTabClickSound();
  std::string levelText;
  const PanelEntry* entry = FindEntry(upgradeType, defenceType);
  if (entry) {
    SetText(titleLabel, entry->title);
    levelText = LevelText(LevelOf(upgradeType, defenceType));
    imageIndex = entry->picture;
  } else {
    // Keeping the previous pair's texts would offer that pair's price for nothing.
    SetText(titleLabel, defenceType == DefenceType::Tower ? towerUnavailable : unavailable);
    // Nor should the picture show the defender chosen before: the defender shows itself.
    if (defenceType == DefenceType::Dragon) imageIndex = kDragonPicture;
    if (defenceType == DefenceType::Tower) imageIndex = kTowerPicture;
  }
  SetText(upgradeLevel, levelText);
  if (upgradeButton) upgradeButton->interactable = entry && levelText != "4/4";
  upgradeCost = Price(levelText);
  SetText(costLabel, std::to_string(upgradeCost));
  ShowOnLooks(levelText);
  if (image && imageIndex >= 0 && static_cast<size_t>(imageIndex) < images.size())
    image->sprite = images[static_cast<size_t>(imageIndex)];
}

void UpgradeController::ShowOnLooks(const std::string& levelText) {
  // The level reads as one, the last as the maximum, which has no price.
  if (rt::Look* look = upgradeLevel ? rt::Look::Of(&upgradeLevel->gameObject()) : nullptr)
    look->caption = levelText.empty()    ? ""
                    : levelText == "4/4" ? "Level 4/4: the maximum"
                                         : "Level " + levelText;
  const bool onSale = upgradeButton && upgradeButton->interactable;
  if (rt::Look* look = costLabel ? rt::Look::Of(&costLabel->gameObject()) : nullptr)
    look->hidden = upgradeButton && !onSale;
  if (rt::Look* look = upgradeButton ? rt::Look::Of(&upgradeButton->gameObject()) : nullptr)
    look->price = upgradeCost;
}

int UpgradeController::Price(const std::string& levelText) const {
  const int dragonPrices[kLevels] = {DragonUpgradeCosts_1, DragonUpgradeCosts_2,
                                     DragonUpgradeCosts_3, DragonUpgradeCosts_4};
  const int* prices = defenceType == DefenceType::Dragon ? dragonPrices : upgradeCosts.data();
  for (int level = 0; level < kLevels; ++level)
    if (levelText == LevelText(level)) return prices[level];
  return 0;
}

void UpgradeController::PlayTabClickSound() {
  if (AudioManager* audio = AudioManager::defaultManager()) audio->PlayTabClickSound();
}

}  // namespace vd
