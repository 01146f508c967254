/*
 * Reads the upgrade costs, picture names, tab captions and panel layout from JSON into an
 * UpgradeContent. Both entry points pass Read to the shared content loader, and Read calls helpers
 * for the captions, the pictures and the layout. A helper that finds a problem records it in the
 * reader and returns; Read carries on and returns the reader's error text at the end.
 */
#include "config/UpgradeContent.h"

#include <algorithm>

#include "config/JsonReader.h"
#include "config/KnownNames.h"
#include "platform/Log.h"

namespace vd {

namespace {

// The info panel's picture numbers run from 0 to 21.
constexpr size_t kPictures = 22;

// N comes from the target array, so resizing that array in UpgradeContent changes how many
// captions the file must give. `out` is written only after the count has matched.
template <size_t N>
void ReadCaptions(const JsonReader& r, std::string_view key, std::array<std::string, N>& out) {
  const std::vector<std::string> names = r.Names(key);
  if (!r.ok()) return;
  if (names.size() != N) {
    std::string problem = "expected ";
    problem += std::to_string(N) + " captions, got " + std::to_string(names.size());
    r.FailAt(key, problem);
    return;
  }
  for (size_t i = 0; i < N; ++i)
    out[i] = names[i];
}

void ReadImages(const JsonReader& r, std::vector<std::string>& out) {
  out = r.Names("images");
  if (!r.ok()) return;
  // A minimum, not an exact count: further pictures may follow number 21, and the loop below
  // checks their names as well.
  if (out.size() < kPictures) {
    std::string problem = "expected 22 picture names at least (numbers 0 to 21), got ";
    problem += std::to_string(out.size());
    r.FailAt("images", problem);
    return;
  }
  // Ends at the first unknown name. The index in the message counts from 0, like the picture
  // numbers, so "[3]" is the fourth name in the list.
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsKnownSprite(out[i])) continue;
    // Built in place: g++ 12 at -O2 takes "[" + std::string(...) for an overlapping copy.
    std::string problem = "[";
    problem.append(std::to_string(i)).append("]: no picture is called \"");
    problem.append(rt::LogSafe(out[i], 80)).append("\" (the pictures: ");
    problem.append(KnownSpritesInWords()).append(")");
    r.FailAt("images", problem);
    return;
  }
}

void ReadLayout(const JsonReader& l, UpgradeContent::Layout& out) {
  out.boxWidth = l.Number("boxWidth", 100, 1920);
  out.boxHeight = l.Number("boxHeight", 100, 1080);
  out.tabWidth = l.Number("tabWidth", 10, 1920);
  out.tabHeight = l.Number("tabHeight", 10, 1080);
  out.defenceTabsY = l.Number("defenceTabsY", 0, 1080);
  out.upgradeTabsY = l.Number("upgradeTabsY", 0, 1080);
  out.pictureSize = l.Number("pictureSize", 10, 1080);
  out.infoY = l.Number("infoY", 0, 1080);
  // Unlike the fields above, this one and the next two pass their present value as a fallback.
  out.infoStatY = l.Number("infoStatY", 0, 1080, out.infoStatY);
  out.infoLevelY = l.Number("infoLevelY", 0, 1080, out.infoLevelY);
  out.infoCostY = l.Number("infoCostY", 0, 1080, out.infoCostY);
  l.Done();
}

constexpr int kMaxCost = 1000000;

std::string Read(const JsonReader& root, UpgradeContent& out) {
  const std::vector<int> costs = root.Ints("upgradeCosts", out.upgradeCosts.size(), 0, kMaxCost);
  // Copies as many costs as were read, so it relies on Ints returning no more than the size passed
  // to it.
  std::copy(costs.begin(), costs.end(), out.upgradeCosts.begin());
  const char* const keys[] = {"DragonUpgradeCosts_1", "DragonUpgradeCosts_2",
                              "DragonUpgradeCosts_3", "DragonUpgradeCosts_4"};
  // The loop follows the array, not `keys`, so each element needs its key there: element 0 reads
  // "DragonUpgradeCosts_1". Enlarging the array means adding a key as well.
  for (size_t i = 0; i < out.dragonUpgradeCosts.size(); ++i)
    out.dragonUpgradeCosts[i] = root.Int(keys[i], 0, kMaxCost);
  ReadImages(root, out.images);
  out.unavailable = root.Text("unavailable");
  out.towerUnavailable = root.Text("towerUnavailable");
  ReadCaptions(root, "defenceTabs", out.defenceTabs);
  ReadCaptions(root, "upgradeTabs", out.upgradeTabs);
  ReadLayout(root.Object("layout"), out.layout);
  root.Done();
  return root.error();
}

}  // namespace

std::string ParseUpgradeContent(std::string_view text, std::string_view source,
                                UpgradeContent& out) {
  return ParseContentText(text, source, out, Read);
}

UpgradeContentResult LoadUpgradeContent(const std::filesystem::path& dir) {
  return LoadContentFile<UpgradeContentResult>(dir / "upgrades.json", Read);
}

}  // namespace vd
