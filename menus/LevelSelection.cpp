/*
 * Flips through pages of level buttons, one shown at a time, and writes the page number and the
 * star total. The page index lives in the engine's run state, not in the object, so it outlasts
 * the screen. Start brings that index into range and sets each page; after that the paging methods
 * only switch the page they leave and the page they reach.
 */
#include "menus/LevelSelection.h"

#include <algorithm>

#include "battle/BattleState.h"
#include "menus/SceneLoader.h"

#include <string>

#include "platform/Engine.h"

namespace vd {

namespace {
struct Page {
  int current = 0;
};
}  // namespace

int& LevelSelection::currentPage() {
  return rt::Engine::Current()->RunState<Page>().current;
}

void LevelSelection::Show(int page, bool shown) const {
  // A page outside the list or an unset entry is passed over, so callers need not check.
  if (page < 0 || page >= static_cast<int>(pages.size())) return;
  if (rt::SceneObject* p = pages[static_cast<size_t>(page)].get()) p->SetActive(shown);
}

void LevelSelection::ShowPageNumber() const {
  if (rt::Text* label = pageLabel.get())
    label->text = std::to_string(currentPage() + 1) + "/" + std::to_string(pages.size());
}

void LevelSelection::Start() {
  const int count = static_cast<int>(pages.size());
  if (currentPage() < 0 || currentPage() >= count) currentPage() = 0;  // a screen with fewer pages
  for (int page = 0; page < count; ++page)
    Show(page, page == currentPage());
  ShowPageNumber();
  ShowStarTotal();
}

void LevelSelection::ShowStarTotal() const {
  rt::Text* label = starTotalLabel.get();
  if (!label) return;
  const int total = TotalStars(engine().prefs(), levelCount);
  label->text =
      starTotalText + " " + std::to_string(total) + " / " + std::to_string(3 * levelCount);
}

void LevelSelection::NextPage() {
  if (pages.empty()) return;
  // Hidden while the index still names the old page; after the step below it would be lost.
  Show(currentPage(), false);
  currentPage() += 1;
  // With three pages, 2 steps to 3 and wraps to 0.
  if (currentPage() >= static_cast<int>(pages.size())) currentPage() = 0;
  Show(currentPage(), true);
  ShowPageNumber();
}

void LevelSelection::PreviousPage() {
  if (pages.empty()) return;
  Show(currentPage(), false);
  currentPage() -= 1;
  // From the first page the index drops to -1 and wraps to the last, 2 of three pages.
  if (currentPage() < 0) currentPage() = static_cast<int>(pages.size()) - 1;
  Show(currentPage(), true);
  ShowPageNumber();
}

void LevelSelection::Back() {
  SceneLoader::LoadScene("MainMenu", false);
}

std::span<const rt::Operation> LevelSelection::Operations() const {
  static constexpr rt::Operation kOps[] = {rt::Op<&LevelSelection::NextPage>("NextPage"),
                                           rt::Op<&LevelSelection::PreviousPage>("PreviousPage"),
                                           rt::Op<&LevelSelection::Back>("Back")};
  return kOps;
}

}  // namespace vd
