/*
 * Turns the JSON of menus.json into a MenusContent, one reader function to each section. A reader
 * takes the JsonReader of its own object, asks for the keys with the range each may have, and
 * calls Done() after the last one, or leaves that to a caller with more keys to read. Readers
 * carry on after a problem and may return a half-filled layout, so Read asks root.ok() once at the
 * end before it hands anything out. Parsing from text and loading from a directory both go through
 * Read and so keep the same rules.
 */
#include "config/MenusContent.h"

#include <cmath>

#include "config/JsonReader.h"
#include "config/LayoutReaders.h"
#include "platform/UI.h"

namespace vd {
namespace {

rt::Vec2 ReadBox(const JsonReader& r) {
  const JsonReader box = r.Object("box");
  const rt::Vec2 size{box.Number("width", 100, rt::Canvas::kReferenceWidth),
                      box.Number("height", 100, rt::Canvas::kReferenceHeight)};
  box.Done();
  return size;
}

// A panel's box, labels and controls; the caller reads any other keys, then calls Done().
template <size_t N>
PanelLayout ReadPanel(const JsonReader& r, std::string_view name,
                      const std::array<std::string_view, N>& controls) {
  PanelLayout panel;
  panel.name = std::string(name);
  panel.box = ReadBox(r);
  panel.labels = ReadLabels(r);
  // N is deduced from the list passed in, so panels with two, three or six bound controls share
  // this reader.
  panel.controls = ReadControls(r, controls);
  return panel;
}

MainMenuLayout ReadMainMenu(const JsonReader& r) {
  MainMenuLayout menu;
  menu.title = ReadLabel(r.Object("title"), "Title");
  menu.controls = ReadControls(r, kMainMenuControls);

  // The reader is kept in a variable because ReadPanel leaves Done() to its caller.
  const JsonReader more = r.Object("morePanel");
  menu.morePanel = ReadPanel(more, "MorePanel", kMorePanelControls);
  more.Done();

  const JsonReader rate = r.Object("ratePanel");
  menu.ratePanel = ReadPanel(rate, "RatePanel", kRatePanelControls);
  // Must follow ReadPanel: the stars are read against the box from the file, and before it is
  // filled that box is still the default 1000 by 600.
  menu.stars = ReadStars(rate.Object("stars"), menu.ratePanel.box);
  rate.Done();

  const JsonReader share = r.Object("sharePanel");
  menu.sharePanel = ReadPanel(share, "SharePanel", kSharePanelControls);
  menu.shareTitle = ReadLabel(share.Object("title"), "ShareTitle");
  menu.shareSubject = ReadLabel(share.Object("subject"), "ShareSubject");
  menu.shareText = ReadLabel(share.Object("text"), "ShareText");
  share.Done();

  // Each key is paired with a pointer to the field it fills, so both rectangles are read in the
  // same way.
  for (auto [key, rect] :
       {std::pair{"iconAd", &menu.iconAd}, std::pair{"nativeAd", &menu.nativeAd}}) {
    const JsonReader place = r.Object(key);
    *rect = ReadRect(place);
    place.Done();
  }
  r.Done();
  return menu;
}

// More buttons than this on one page would not fit the screen at any size they could be read.
constexpr int kMostButtonsOnAPage = 30;

LevelGridLayout ReadGrid(const JsonReader& r) {
  LevelGridLayout grid;
  // The least value of 1 matters here and for columns: pageCount() divides by perPage and rows()
  // by columns.
  grid.perPage = r.Int("perPage", 1, kMostButtonsOnAPage);
  grid.columns = r.Int("columns", 1, kMostButtonsOnAPage);
  grid.size = {r.Number("width", 40, rt::Canvas::kReferenceWidth),
               r.Number("height", 40, rt::Canvas::kReferenceHeight)};
  grid.gap = r.Number("gap", 0, 500);
  grid.y = r.Number("y", -kLayoutReach, kLayoutReach);
  // From here on, a last argument taken from the grid itself is the default set in the header,
  // passed as the fallback.
  grid.fontSize = r.Number("fontSize", 8, 200, grid.fontSize);
  grid.lockSprite = r.Sprite("lock");
  grid.wonSprite = r.Sprite("won", grid.wonSprite);
  // The limits of markSize, starSize and placeBorder are worked out from the button's size and the
  // gap, so those two have to be read first.
  grid.markSize = r.Number("markSize", 16, grid.size.x, grid.markSize);
  grid.nextText = r.Text("next", grid.nextText);
  // A third of the button's width at most, so that three stars fit in a row: on a button 220 wide,
  // up to about 73 each.
  grid.starSize = r.Number("starSize", 8, grid.size.x / 3, grid.starSize);
  grid.starOn = r.Sprite("starOn", grid.starOn);
  grid.starOff = r.Sprite("starOff", grid.starOff);
  // At most half the gap, so the plates of two neighbouring buttons can meet but not overlap: a
  // gap of 60 allows 30.
  grid.placeBorder = r.Number("placeBorder", 0, grid.gap / 2, grid.placeBorder);
  grid.shortText = r.Text("short", grid.shortText);
  r.Done();
  // The sums below need values that were read well; rows() would divide by columns.
  if (!r.ok()) return grid;
  // A page is all on the screen at once: nothing may stand off the canvas.
  const float width = static_cast<float>(grid.columns) * grid.size.x +
                      static_cast<float>(grid.columns - 1) * grid.gap;
  // rows() rounds up, so a last row only partly filled counts in full. With the header's defaults,
  // 10 buttons in 5 columns make 2 rows: the page is 5 * 220 + 4 * 60 = 1340 wide and 2 * 220 + 60
  // = 500 high, which leaves y free to move up to 290 either way from the centre.
  const float height = static_cast<float>(grid.rows()) * grid.size.y +
                       static_cast<float>(grid.rows() - 1) * grid.gap;
  // One problem at most is reported from this chain. The height is tested by halves because y
  // shifts the grid's centre away from the screen's; there is no such shift sideways, so the whole
  // width is compared.
  if (grid.columns > grid.perPage)
    r.FailAt("columns", "expected at most perPage (" + std::to_string(grid.perPage) + ")");
  else if (width > rt::Canvas::kReferenceWidth)
    r.Fail("a page's " + std::to_string(grid.columns) + " columns are " +
           std::to_string(static_cast<int>(width)) + " wide, more than the screen's 1920");
  else if (height / 2 + std::abs(grid.y) > rt::Canvas::kReferenceHeight / 2)
    r.Fail("a page's " + std::to_string(grid.rows()) + " rows reach off the screen's 1080");
  return grid;
}

LevelSelectionLayout ReadLevelSelection(const JsonReader& r) {
  LevelSelectionLayout selection;
  selection.title = ReadLabel(r.Object("title"), "Title");
  selection.grid = ReadGrid(r.Object("buttons"));
  selection.page = ReadLabel(r.Object("page"), "PageIndicator");
  selection.starTotal = ReadLabel(r.Object("starTotal"), "StarTotal");
  // Optional: without the key, places stays empty and no error is raised.
  if (r.Has("places")) selection.places = ReadLabel(r.Object("places"), "Places");
  selection.controls = ReadControls(r, kLevelSelectionControls);
  r.Done();
  return selection;
}

std::string Read(const JsonReader& root, MenusContent& out) {
  // Filled apart from `out`, so a failed read leaves the caller's content as it was.
  MenusContent content;
  content.mainMenu = ReadMainMenu(root.Object("mainMenu"));
  content.levelSelection = ReadLevelSelection(root.Object("levelSelection"));
  {
    const JsonReader settings = root.Object("settings");
    content.settings.panel = ReadPanel(settings, "SettingsPanel", kSettingsControls);
    content.settings.fullScreenText = settings.Text("fullScreen");
    content.settings.pauseText = settings.Text("pauseOnFocusLoss");
    // Nested in the settings object, so it is read and closed before settings.Done().
    const JsonReader confirm = settings.Object("confirm");
    content.settings.confirm = ReadPanel(confirm, "ResetConfirm", kResetConfirmControls);
    confirm.Done();
    settings.Done();
  }
  {
    const JsonReader toast = root.Object("toast");
    content.toast.label = ReadLabel(toast.Object("label"), "Toast");
    content.toast.seconds = toast.Number("seconds", 0.5f, 30);
    content.toast.copied = toast.Text("copied");
    content.toast.openFailed = toast.Text("openFailed");
    toast.Done();
  }
  root.Done();
  if (!root.ok()) return root.error();
  out = std::move(content);
  // An empty string means success.
  return {};
}

}  // namespace

std::string ParseMenusContent(std::string_view text, std::string_view source, MenusContent& out) {
  return ParseContentText(text, source, out, Read);
}

MenusContentResult LoadMenusContent(const std::filesystem::path& dir) {
  return LoadContentFile<MenusContentResult>(dir / "menus.json", Read);
}

}  // namespace vd
