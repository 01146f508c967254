// The menus' content: the shipped file loads, and a broken one is refused with the file, the
// place and the problem.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "config/Content.h"
#include "config/MenusContent.h"

namespace {

// Reads the file afresh on each call, so a change made to one returned document never reaches the
// next. The parse throws if the file is absent or is not JSON.
nlohmann::json Shipped() {
  std::ifstream in(vd::DefaultContentDir() / "menus.json");
  return nlohmann::json::parse(in);
}

TEST(MenusContent, ShippedFileLoadsWithEveryControl) {
  auto loaded = vd::LoadMenusContent(vd::DefaultContentDir());
  ASSERT_TRUE(loaded.content) << loaded.error;
  const vd::MenusContent& m = *loaded.content;
  EXPECT_EQ(m.mainMenu.title.text, "Varandel");
  EXPECT_EQ(m.mainMenu.controls.size(), vd::kMainMenuControls.size());
  EXPECT_EQ(m.mainMenu.stars.count, 5);
  // At 10 buttons a page, 30 levels fill exactly 3 pages.
  EXPECT_EQ(m.levelSelection.grid.pageCount(30), 3);  // the shipped 30 levels
}

// Each case makes one change to the shipped document, so the expected numbers depend on the
// shipped layout too. With a width of 400, 5 columns take 2000 of the 2240 reported; the other 240
// come from values left as shipped, and altering those means updating the message here.
TEST(MenusContent, BrokenFilesAreNamed) {
  const struct {
    const char* pointer;   // where the change goes
    nlohmann::json value;  // null: the key is removed
    const char* error;
  } cases[] = {
      {"/mainMenu/controls/Quit", nullptr, "m.json: mainMenu.controls.Quit: missing"},
      {"/mainMenu/controls/Exit",
       {{"caption", "x"}},
       "m.json: mainMenu.controls.Exit: unknown key"},
      {"/levelSelection/buttons/columns", 11,
       "m.json: levelSelection.buttons.columns: expected at most perPage (10)"},
      {"/levelSelection/buttons/width", 400,
       "m.json: levelSelection.buttons: a page's 5 columns are 2240 wide, more than the screen's "
       "1920"},
      {"/levelSelection/buttons/y", 400,
       "m.json: levelSelection.buttons: a page's 2 rows reach off the screen's 1080"},
      {"/levelSelection/buttons/perPage", 0,
       "m.json: levelSelection.buttons.perPage: expected a whole number from 1 to 30"},
      {"/mainMenu/ratePanel/stars/count", 8,
       "m.json: mainMenu.ratePanel.stars: the row of stars (1170 wide) does not fit the panel's "
       "box (1000)"},
      {"/mainMenu/sharePanel/title/anchor", "middle",
       "m.json: mainMenu.sharePanel.title.anchor: expected one of top-left"},
  };
  for (const auto& c : cases) {
    nlohmann::json doc = Shipped();
    const nlohmann::json::json_pointer at(c.pointer);
    // Null is the sign for removal, so no case can set a member to null itself. An assignment also
    // creates a member that is not there yet, which is how the unknown "Exit" gets in.
    if (c.value.is_null())
      doc[at.parent_pointer()].erase(at.back());
    else
      doc[at] = c.value;
    vd::MenusContent out;
    const std::string error = vd::ParseMenusContent(doc.dump(), "m.json", out);
    // Just the start of the message is compared, as the anchor's list of allowed words goes on
    // after "top-left".
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.pointer;
  }
}

}  // namespace
