#include "screens/CampaignPanel.h"

#include <algorithm>

#include "battle/BattleState.h"
#include "platform/Engine.h"

namespace vd {
namespace {

int BestStars(const rt::PrefStore& prefs, int level) {
  return std::clamp(prefs.GetInt(StarsKey(level), 0), 0, 3);
}

void Fill(std::string& text, std::string_view key, const std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
}

}  // namespace

int CampaignPanel::TotalStars(const rt::PrefStore& prefs, int levels) {
  int total = 0;
  for (int level = 1; level <= levels; ++level)
    total += BestStars(prefs, level);
  return total;
}

std::vector<int> CampaignPanel::ShortOfThree(const rt::PrefStore& prefs, int levels) {
  std::vector<int> out;
  for (int level = 1; level <= levels; ++level)
    if (BestStars(prefs, level) < 3) out.push_back(level);
  return out;
}

std::string CampaignPanel::InWords(const std::vector<int>& levels) {
  std::string words;
  for (int level : levels) {
    if (!words.empty()) words += ", ";
    words += std::to_string(level);
  }
  return words;
}

void CampaignPanel::OnEnable() {
  const rt::PrefStore& prefs = engine().prefs();
  if (rt::Text* label = starsLabel.get()) {
    std::string text = starsText;
    Fill(text, "{stars}", std::to_string(TotalStars(prefs, levels)));
    Fill(text, "{most}", std::to_string(3 * levels));
    label->text = std::move(text);
  }
  const std::vector<int> missing = ShortOfThree(prefs, levels);
  if (rt::Text* label = shortLabel.get()) {
    std::string text = shortText;
    Fill(text, "{levels}", InWords(missing));
    label->text = std::move(text);
    label->gameObject().SetActive(!missing.empty());
  }
  if (rt::SceneObject* all = allThree.get()) all->SetActive(missing.empty());
}

}  // namespace vd
