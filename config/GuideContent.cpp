/*
 * Reads the settings of the wave preview, the new animal's card, the boss banner and the animals'
 * guide from JSON into a GuideContent. Parsing from text and loading from a file share one Read,
 * which goes through the sections in order and returns the first problem. Besides the range of
 * single values it checks that the guide's grid fits in its box.
 */
#include "config/GuideContent.h"

#include "config/JsonReader.h"
#include "config/LayoutReaders.h"

namespace vd {
namespace {

constexpr float kLongestShow = 60;

std::string Read(const JsonReader& root, GuideContent& out) {
  const JsonReader p = root.Object("preview");
  // ReadRect gets the section's own reader, so the rectangle's keys sit beside "fontSize" and the
  // others, and Done must wait until both are read.
  out.preview.rect = ReadRect(p);
  out.preview.fontSize = p.Number("fontSize", 8, 200);
  out.preview.countWidth = p.Number("countWidth", 1, kLayoutReach);
  out.preview.gap = p.Number("gap", 0, kLayoutReach);
  out.preview.boss = p.Text("boss");
  out.preview.lastWave = p.Text("lastWave");
  p.Done();

  const JsonReader c = root.Object("card");
  out.card.rect = ReadRect(c);
  out.card.heading = c.Text("heading");
  out.card.fontSize = c.Number("fontSize", 8, 200);
  out.card.seconds = c.Number("seconds", 0.5f, kLongestShow);
  out.card.slideSeconds = c.Number("slideSeconds", 0, 5);
  c.Done();

  const JsonReader b = root.Object("banner");
  out.banner.seconds = b.Number("seconds", 0.5f, kLongestShow);
  out.banner.sound = b.Clip("sound");
  out.banner.label = ReadLabel(b.Object("label"), "BossBanner/Text");
  b.Done();

  out.menuControl = ReadControl(root.Object("menuControl"), "Animals");
  out.pauseControl = ReadControl(root.Object("pauseControl"), "Pause/Animals");

  const JsonReader g = root.Object("guide");
  GuideContent::Guide& guide = out.guide;
  // Values in braces are read from left to right, so a bad width is reported before a bad height.
  guide.box = {g.Number("width", 100, kLayoutReach), g.Number("height", 100, kLayoutReach)};
  guide.title = ReadLabel(g.Object("title"), "AnimalGuide/Title");
  guide.close = ReadControl(g.Object("close"), "AnimalGuide/Close");
  guide.columns = g.Int("columns", 1, 10);
  guide.tile = {g.Number("tileWidth", 20, kLayoutReach), g.Number("tileHeight", 20, kLayoutReach)};
  guide.gap = g.Number("gap", 0, kLayoutReach);
  guide.top = g.Number("top", 0, kLayoutReach);
  guide.tileFontSize = g.Number("tileFontSize", 8, 200);
  guide.unknown = g.Text("unknown");
  const JsonReader page = g.Object("page");
  guide.pageBox = {page.Number("width", 100, kLayoutReach),
                   page.Number("height", 100, kLayoutReach)};
  guide.pageClose = ReadControl(page.Object("close"), "AnimalPage/Close");
  guide.pageFontSize = page.Number("fontSize", 8, 200);
  guide.health = page.Text("health");
  guide.speed = page.Text("speed");
  guide.payout = page.Text("payout");
  guide.hits = page.Text("hits");
  page.Done();
  // Rounds up to whole rows: 5 columns give 14 / 5 = 2, 4 columns give 13 / 4 = 3. A failed read
  // of "columns" yields its lower bound 1, so the division is never by zero.
  const int rows = (10 + guide.columns - 1) / guide.columns;
  // The gap is counted after the last tile too. With the struct's defaults the grid takes 5 * (290
  // + 20) = 1550 of 1700 across and 150 + 2 * (330 + 20) = 850 of 960 down; 6 columns would need
  // 1860 and fail.
  if (g.ok() && (guide.columns * (guide.tile.x + guide.gap) > guide.box.x ||
                 guide.top + rows * (guide.tile.y + guide.gap) > guide.box.y))
    g.FailAt("columns", "the grid of ten tiles does not fit in the box");
  g.Done();
  root.Done();
  return root.error();
}

}  // namespace

std::string ParseGuideContent(std::string_view text, std::string_view source, GuideContent& out) {
  return ParseContentText(text, source, out, Read);
}

GuideContentResult LoadGuideContent(const std::filesystem::path& dir) {
  return LoadContentFile<GuideContentResult>(dir / "guide.json", Read);
}

}  // namespace vd
