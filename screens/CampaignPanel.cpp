/*
 * Reads the star counts from the preference store each time the panel is enabled and keeps no
 * copy, so stars won in a replay appear the next time it shows. ShortOfThree collects the
 * unfinished levels, InWords turns them into readable text, and whether that list is empty decides
 * which of the two closing objects is visible.
 */
#include "screens/CampaignPanel.h"

#include <algorithm>
#include <utility>

#include "battle/BattleState.h"
#include "platform/Engine.h"

namespace vd {
namespace {

// Replaces each occurrence of the key. The search goes on after the inserted value, so a value
// that itself contained the key could not loop for ever.
void Fill(std::string& text, std::string_view key, const std::string& value) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
}

}  // namespace

std::vector<int> CampaignPanel::ShortOfThree(const rt::PrefStore& prefs, int levels) {
  std::vector<int> out;
  for (int level = 1; level <= levels; ++level)
    if (BestStars(prefs, level) < 3) out.push_back(level);
  return out;
}

// Expects ascending levels without duplicates, as ShortOfThree gives them. For 4, 5, 7, 8, 9 the
// runs are 4 to 5 and 7 to 9, which become the parts "4", "5" and "7-9".
std::string CampaignPanel::InWords(const std::vector<int>& levels, int mostShown) {
  // Runs of levels in a row; a run of two reads better as "4, 5" than "4-5".
  std::vector<std::pair<int, int>> runs;
  for (int level : levels) {
    if (!runs.empty() && runs.back().second + 1 == level)
      runs.back().second = level;
    else
      runs.push_back({level, level});
  }
  std::vector<std::string> parts;
  // Runs parallel to the parts: how many levels each one stands for. The limit counts parts but
  // the remainder counts levels, so the example above with mostShown 2 reads "4, 5 and 3 more".
  std::vector<int> sizes;
  for (const auto& [first, last] : runs) {
    if (last - first >= 2) {
      parts.push_back(std::to_string(first) + "-" + std::to_string(last));
      sizes.push_back(last - first + 1);
      continue;
    }
    for (int level = first; level <= last; ++level) {
      parts.push_back(std::to_string(level));
      sizes.push_back(1);
    }
  }
  std::string words;
  size_t shown = parts.size();
  if (mostShown > 0 && parts.size() > static_cast<size_t>(mostShown))
    shown = static_cast<size_t>(mostShown);
  int rest = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i >= shown) {
      rest += sizes[i];
      continue;
    }
    if (!words.empty()) words += ", ";
    words += parts[i];
  }
  if (rest > 0) words += " and " + std::to_string(rest) + " more";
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
    Fill(text, "{levels}", InWords(missing, mostShown));
    label->text = std::move(text);
    // With no level missing the filled-in list would be empty, so the label is hidden.
    label->gameObject().SetActive(!missing.empty());
  }
  if (rt::SceneObject* all = allThree.get()) all->SetActive(missing.empty());
}

}  // namespace vd
