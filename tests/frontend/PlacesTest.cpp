// The places the campaign stands in: each level takes its place from content, a broken place is
// refused with its file and key, and a battle of each place is drawn in that place's colours
// and light, with that place's music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "config/Content.h"
#include "frontend/SceneDrawer.h"
#include "frontend/Synth.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Scenery.h"
#include "scenes/LevelTemplates.h"
#include "scenes/LoaderTemplate.h"
#include "scenes/Scenes.h"
#include "support/GameStart.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the whole file into memory before parsing. A file that cannot be opened gives no text, and
// json::parse throws on that as it does on malformed JSON, so a wrong path stops the test here and
// does not pass on an empty document.
json ReadJson(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

// The stream is a temporary that closes at the end of the statement, so the text is flushed to
// disk before a following LoadContent reads it.
void WriteJson(const fs::path& file, const json& doc) {
  std::ofstream(file, std::ios::trunc) << doc.dump(1);
}

// Sums the differences of the three colour channels and leaves alpha out: 0 for equal colours, at
// most 3 when the channels run from 0 to 1. Tolerances in the tests below are therefore totals
// over red, green and blue, not per channel.
float Distance(rt::Color a, rt::Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Every level's battle stands where levels.json says, in the colours and with the music
// places.json gives that place: moved levels move with it.
TEST(Places, EachLevelsBattleStandsInThePlaceItsLevelNames) {
  vdtest::TempDir dir;
  // The edits go into a copy in the temporary directory, so the content the other tests load stays
  // as it is.
  fs::copy(vd::DefaultContentDir(), dir.path(), fs::copy_options::recursive);
  json levels = ReadJson(dir.path() / "levels.json");
  // The array counts from 0 and levels from 1, so these move levels 1, 12 and 30.
  levels["levels"][0]["place"] = "dusk";
  levels["levels"][11]["place"] = "snow";
  levels["levels"][29]["place"] = "meadow";
  WriteJson(dir.path() / "levels.json", levels);
  const vd::ContentResult loaded = vd::LoadContent(dir.path());
  ASSERT_TRUE(loaded.content) << loaded.error;
  const vd::Content& content = *loaded.content;
  ASSERT_EQ(content.places.places.size(), 4u);

  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  const std::vector<rt::Template> templates = vd::MakeLevelTemplates(content);
  ASSERT_EQ(templates.size(), content.levels.size());
  for (size_t i = 0; i < templates.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    // The expected name comes from the edited JSON, not from the loaded content, so a loader that
    // mixed up levels could not agree with itself here.
    const std::string named = levels["levels"][i]["place"];
    // PlaceOf takes the level's number, counted from 1, while the templates are indexed from 0:
    // templates[11] is compared with the place of level 12.
    const vd::PlaceDef* place = content.PlaceOf(static_cast<int>(i) + 1);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->name, named);
    auto& root = engine.CreateObject("Level");
    templates[i].Build(root);
    const rt::SceneObject* spawner = root.FindChild("EnemySpawner");
    ASSERT_TRUE(spawner);
    const auto* scenery = spawner->GetComponent<rt::Scenery>();
    ASSERT_TRUE(scenery);
    EXPECT_EQ(scenery->place, named);
    EXPECT_EQ(scenery->ground, place->ground);
    EXPECT_EQ(scenery->skyTop, place->skyTop);
    EXPECT_EQ(scenery->music, vd::BattleLoopName(place->music));
    engine.Destroy(root);
    engine.Step(1.0 / 60);
  }
  // Four places, four different loops and fields.
  std::set<std::string> loops;
  // A set drops duplicates, so a size of four means that no two places share a loop name.
  for (const vd::PlaceDef& p : content.places.places)
    loops.insert(vd::BattleLoopName(p.music));
  EXPECT_EQ(loops.size(), 4u);
}

// Breaks one value at a time in a fresh copy of the content and expects the load to give no
// content and an error that holds both the case's text and the full path of the file at fault.
TEST(Places, ABrokenPlaceIsRefusedWithItsFileAndKey) {
  const struct {
    std::string file, pointer;  // the value at `pointer` is replaced by `value`; null removes it
    json value;
    // Looked for anywhere in the error, so an entry may stop early, as at "expected", and leave
    // the rest of the wording free.
    std::string says;
  } cases[] = {
      {"levels.json", "/levels/9/place", "swamp",
       "levels.json: levels[9].place: no place \"swamp\" in "},
      {"levels.json", "/levels/0/place", nullptr, "levels.json: levels[0].place: missing"},
      {"levels.json", "/levels/29/place", "Dusk!",
       "levels.json: levels[29].place: expected a name"},
      {"places.json", "/places/1/ground", "#12345",
       "places.json: places[1].ground: expected a colour \"#rrggbb\", got \"#12345\""},
      {"places.json", "/places/2/sky/top", "#12345g", "places.json: places[2].sky.top: expected"},
      {"places.json", "/places/0/lane", 3, "places.json: places[0].lane: expected text"},
      {"places.json", "/places/3/trees/shape", "palms",
       "places.json: places[3].trees.shape: expected one of pines|leafy, got \"palms\""},
      {"places.json", "/places/0/music/voice", "organ",
       "places.json: places[0].music.voice: expected one of square|sine|saw|bell"},
      {"places.json", "/places/0/music/beat", 0.05, "places.json: places[0].music.beat: expected"},
      {"places.json", "/places/0/music/shift", 13, "places.json: places[0].music.shift: expected"},
      {"places.json", "/places/1/light/shade", 1.5, "places.json: places[1].light.shade: expected"},
      {"places.json", "/places/3/name", "meadow",
       "places.json: places[3].name: \"meadow\" is named twice"},
      {"places.json", "/places/2/title", "", "places.json: places[2].title: must not be empty"},
      {"places.json", "/places/0/fog", "#ffffff", "places.json: places[0].fog: unknown key"},
      {"places.json", "/places", json::array(), "places.json: places: expected at least 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + c.pointer);
    // A new directory for each case keeps the cases apart: a value broken by one would otherwise
    // still be broken in the next and could be the one reported.
    vdtest::TempDir dir;
    fs::copy(vd::DefaultContentDir(), dir.path(), fs::copy_options::recursive);
    json doc = ReadJson(dir.path() / c.file);
    const json::json_pointer at(c.pointer);
    // A null in the table means removal: for "/levels/0/place" the parent pointer is "/levels/0"
    // and the key erased from it is "place". A case that writes a literal null into the file
    // cannot be expressed this way.
    if (c.value.is_null())
      doc[at.parent_pointer()].erase(at.back());
    else
      doc[at] = c.value;
    WriteJson(dir.path() / c.file, doc);
    const vd::ContentResult loaded = vd::LoadContent(dir.path());
    EXPECT_FALSE(loaded.content);
    EXPECT_NE(loaded.error.find(c.says), std::string::npos) << loaded.error;
    EXPECT_NE(loaded.error.find((dir.path() / c.file).string()), std::string::npos) << loaded.error;
  }
  // A level's unknown place says which there are.
  vdtest::TempDir dir;
  // The table's "swamp" case stops at "in ", because the path that follows depends on the
  // directory. Here the directory is known, so the path and the list of known places after it are
  // checked as well.
  fs::copy(vd::DefaultContentDir(), dir.path(), fs::copy_options::recursive);
  json doc = ReadJson(dir.path() / "levels.json");
  doc["levels"][4]["place"] = "swamp";
  WriteJson(dir.path() / "levels.json", doc);
  EXPECT_NE(vd::LoadContent(dir.path())
                .error.find((dir.path() / "places.json").string() +
                            " (it has meadow, autumn, snow, dusk)"),
            std::string::npos);
}

// Starts a game on a chosen level with a recorder in place of its audio, so a test can read which
// loop is playing. The engine is handed a plain pointer to the recorder, which is why the pointer
// is taken back before a game is let go.
class PlacesDrawTest : public ::testing::Test {
 protected:
  // The game may be null here, when Start was not called or did not get one, hence the check.
  ~PlacesDrawTest() override {
    if (game) game->engine().SetAudio(nullptr);
    game.reset();
  }
  // May be called several times in one test. The old game is detached and destroyed before the new
  // one starts, so two games do not work in the same directory at once.
  void Start(int level) {
    if (game) game->engine().SetAudio(nullptr);
    game.reset();
    game = vdtest::StartGame(dir.path());
    ASSERT_TRUE(game);
    // Set before StartLevel, so that the music the level starts reaches the recorder.
    game->engine().SetAudio(&audio);
    game->prefs().SetInt("tutorial", 4);
    game->StartLevel(level);
    for (int i = 0; i < 3; ++i)
      game->engine().Step(1.0 / 60);
  }

  // Members are destroyed in reverse order of declaration, so the recorders and the directory,
  // declared ahead of the game, outlive it. Keep the game last.
  rt::LogRecorder quiet;
  rt::AudioRecorder audio;
  vdtest::TempDir dir;
  std::unique_ptr<vd::Game> game;
};

// The first level of each place: its sky, ground and lane in the place's colours, its woods in
// its leaves under its light, and its loop playing.
TEST_F(PlacesDrawTest, ABattleOfEachPlaceIsDrawnInThatPlacesStyleWithItsMusic) {
  const vd::Content content = *vd::LoadContent(vd::DefaultContentDir()).content;
  std::set<std::string> seen;
  for (int level = 1; level <= static_cast<int>(content.levels.size()); ++level) {
    const vd::PlaceDef& place = *content.PlaceOf(level);
    // insert reports false for a name already in the set, so a game is started for the first level
    // of a place and its later levels are skipped.
    if (!seen.insert(place.name).second) continue;
    SCOPED_TRACE(place.name);
    Start(level);
    fe::SceneDrawer drawer;
    fe::DrawList list;
    drawer.Build(game->engine(), list);
    const fe::Command* sky = nullptr;
    const fe::Command* ground = nullptr;
    bool lane = false;
    int woodsCount = 0;
    // Picks out the pieces by layer and kind: the first sky command, the first rectangle of the
    // ground, any ground polygon in exactly the lane's colour, and the world polygons that have no
    // source object, which are taken as the woods.
    for (const fe::Command& c : list.commands) {
      if (c.layer == fe::Layer::Sky && !sky) sky = &c;
      if (c.layer == fe::Layer::Ground && c.kind == fe::CommandKind::Rect && !ground) ground = &c;
      if (c.layer == fe::Layer::Ground && c.kind == fe::CommandKind::Polygon)
        lane = lane || c.color == place.lane;
      if (c.layer == fe::Layer::World && c.kind == fe::CommandKind::Polygon && !c.source) {
        ++woodsCount;
      }
    }
    ASSERT_TRUE(sky);
    // The first sky command is expected a little below the very top, 0.5/24 or about 2% of the way
    // from skyTop to skyLow, so comparing it with skyTop itself would be too strict at this
    // tolerance.
    EXPECT_LT(Distance(sky->color, fe::Mix(place.skyTop, place.skyLow, 0.5f / 24)), 1e-4f);
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->color, place.ground);
    EXPECT_TRUE(lane) << "no piece of the lane in its colour";
    // Most faces of the woods are nearest this place's leaves, lit anywhere from the place's
    // shade to its full light (which faces a camera sees, and so the mean light, is its own).
    ASSERT_GT(woodsCount, 0);
    // Tries both leaf colours of a place at brightness steps of 0.02 from its shade up to full
    // light, tinted by its sun, and returns the smallest distance. A shade of 0.5 gives 26 steps
    // for each colour; the bound of 1.0001 keeps the last one, at 1, in spite of rounding in the
    // repeated addition.
    auto nearest = [&](rt::Color c, const vd::PlaceDef& p) {
      float best = 1e9f;
      for (const rt::Color leaves : {p.leaves, p.leavesOther})
        for (float light = p.shade; light <= 1.0001f; light += 0.02f)
          best = std::min(best, Distance(c, {leaves.r * light * p.sun.r, leaves.g * light * p.sun.g,
                                             leaves.b * light * p.sun.b, 1}));
      return best;
    };
    std::map<std::string, int> votes;
    // Each face of the woods votes for the place whose lit leaves come closest to its colour. The
    // comparison is strict, so on a tie the place listed first gets the vote.
    for (const fe::Command& c : list.commands) {
      if (c.layer != fe::Layer::World || c.kind != fe::CommandKind::Polygon || c.source) continue;
      const vd::PlaceDef* closest = nullptr;
      float best = 1e9f;
      for (const vd::PlaceDef& p : content.places.places)
        if (const float d = nearest(c.color, p); d < best) best = d, closest = &p;
      ++votes[closest->name];
    }
    for (const vd::PlaceDef& other : content.places.places)
      if (other.name != place.name) {
        // The place must beat each other place singly, not hold more than half: 40 votes against
        // 30, 20 and 10 pass. A place without votes reads as 0, because the map creates the
        // missing entry.
        EXPECT_GT(votes[place.name], votes[other.name]) << other.name;
      }
    // The recorder is kept from one game to the next, so a loop name left over from the previous
    // place would fail here as long as their names differ.
    EXPECT_EQ(audio.loop, vd::BattleLoopName(place.music));
  }
  EXPECT_EQ(seen.size(), 4u);
}

// Each place's loop is its own; the meadow's is the battle's loop as it always was, and a
// variation past its ends is held at them.
TEST(Places, EachPlacesLoopIsItsOwnAndTheMeadowsIsTheBattlesOwn) {
  constexpr int kRate = 22050;
  const vd::Content content = *vd::LoadContent(vd::DefaultContentDir()).content;
  const vd::PlaceDef* meadow = content.places.Find("meadow");
  ASSERT_TRUE(meadow);
  // Compared sample by sample: the name built from the meadow's settings must yield exactly the
  // plain loop.
  EXPECT_EQ(fe::SynthesizeClip(vd::BattleLoopName(meadow->music), kRate),
            fe::SynthesizeClip("music_battle", kRate));
  std::set<std::vector<int16_t>> loops;
  for (const vd::PlaceDef& place : content.places.places) {
    SCOPED_TRACE(place.name);
    const std::vector<int16_t> pcm = fe::SynthesizeClip(vd::BattleLoopName(place.music), kRate);
    // A loop lasts 32 beats, so a beat of 0.5 seconds makes 16 seconds, or 352800 samples at this
    // rate.
    EXPECT_EQ(pcm.size(), static_cast<size_t>(place.music.beat * 32 * kRate));
    int peak = 0;
    for (int16_t v : pcm)
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(peak, 8000) << "heard";
    EXPECT_LE(peak, 32000) << "not clipped";
    // Stores the whole sound, so the count after the loop equals the number of places only if no
    // two places sound alike sample for sample.
    loops.insert(pcm);
  }
  EXPECT_EQ(loops.size(), content.places.places.size());
  // The loader refuses a beat or shift out of range, but a clip name given straight to the
  // synthesizer is held at the nearest end. A beat of 9 becomes 1.5, giving 48 seconds; 0.01
  // becomes 0.1, giving 3.2 seconds; 1.5 is itself the upper end and stays.
  const struct {
    const char* name;
    float seconds;
  } ends[] = {{"music_battle?beat=9", 1.5f * 32},
              {"music_battle?beat=0.01", 0.1f * 32},
              {"music_battle?beat=1.5", 1.5f * 32}};
  for (const auto& e : ends)
    EXPECT_EQ(fe::SynthesizeClip(e.name, kRate).size(), static_cast<size_t>(e.seconds * kRate))
        << e.name;
  EXPECT_EQ(fe::SynthesizeClip("music_battle?shift=40", kRate),
            fe::SynthesizeClip("music_battle?shift=12", kRate));
  // An octave up, the tune crosses zero about twice as often.
  auto crossings = [](const std::vector<int16_t>& pcm) {
    int n = 0;
    // Counts changes of sign between neighbouring samples, with zero counted as positive: 5, 0,
    // -3, 2 has two crossings. Starting at 1 keeps the look back inside the vector.
    for (size_t i = 1; i < pcm.size(); ++i)
      n += (pcm[i - 1] < 0) != (pcm[i] < 0);
    return n;
  };
  // Both clips leave the drums at 0, so the shift is the one setting in which they differ.
  const int low = crossings(fe::SynthesizeClip("music_battle?drums=0", kRate));
  const int high = crossings(fe::SynthesizeClip("music_battle?drums=0&shift=12", kRate));
  // Asks for 1.7 times the crossings, not the full double, since the doubling is approximate. The
  // multiplication comes first to keep the fraction in whole numbers: a low of 1001 asks for more
  // than 1701.
  EXPECT_GT(high, low * 17 / 10) << low << " " << high;
}

// The level selection shows each level on its place's colour, and each page names the places
// of its levels with their numbers.
TEST(Places, TheLevelSelectionsPagesShowTheirPlaces) {
  const vd::Content content = *vd::LoadContent(vd::DefaultContentDir()).content;
  // Indexed from 0, so level n is at places[n - 1]. These are pointers into content, and the
  // scene's builder below captures both by reference; they are declared before the engine and so
  // outlive it.
  std::vector<const vd::PlaceDef*> places;
  for (int level = 1; level <= content.LevelCount(); ++level)
    places.push_back(content.PlaceOf(level));
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  vd::RegisterLoaderTemplate(engine, vd::ScreensContent{});
  engine.AddScene("LevelSelection", [&](rt::Engine& e) {
    vd::BuildLevelSelectionScene(e, content.menus, content.LevelCount(), places);
  });
  engine.LoadScene("LevelSelection");
  engine.Step(1.0 / 60);
  for (int level = 1; level <= content.LevelCount(); ++level) {
    // Searched among inactive objects too, because a level's plate may be on a page that is not
    // showing.
    const rt::SceneObject* plate = engine.FindIncludingInactive("Place." + std::to_string(level));
    ASSERT_TRUE(plate) << level;
    EXPECT_EQ(plate->GetComponent<rt::Image>()->color, places[level - 1]->swatch) << level;
  }
  // Each page's row: what its labels say, in order.
  const int perPage = content.menus.levelSelection.grid.perPage;
  // Runs while a page's first level exists, so a last page that is only partly filled is still
  // checked.
  for (int page = 0; page * perPage < content.LevelCount(); ++page) {
    SCOPED_TRACE(page);
    std::string want;
    for (int level = page * perPage + 1;
         level <= std::min(content.LevelCount(), (page + 1) * perPage); ++level) {
      // A run of levels starts at the page's first level or where the place changes, and ends at
      // the page's last level or before a change. The order of the conditions matters: at level 1
      // the first test is already true, so places[-1] is not read, and at the final level
      // places[level] is not read.
      const bool starts = level == page * perPage + 1 || places[level - 2] != places[level - 1];
      const bool ends = level == std::min(content.LevelCount(), (page + 1) * perPage) ||
                        places[level] != places[level - 1];
      if (starts)
        want +=
            (want.empty() ? "" : " | ") + places[level - 1]->title + " " + std::to_string(level);
      // Levels 1 to 8 in place A and level 9 alone in B give "A 1–8 | B 9": a run of one level
      // starts and ends at once and gets no second number.
      if (ends && !starts) want += "\u2013" + std::to_string(level);
    }
    std::string got;
    const rt::SceneObject* row =
        engine.FindIncludingInactive("Page" + std::to_string(page + 1))->FindChild("Places");
    ASSERT_TRUE(row);
    // Takes the row's direct children in order and passes over those without a text.
    for (const rt::SceneObject* child : row->children())
      if (const auto* text = child->GetComponent<rt::Text>())
        got += (got.empty() ? "" : " | ") + text->text;
    EXPECT_EQ(got, want);
  }
}

// Each page of the level selection stands on the landscapes of its levels' places, side by
// side in their order, each on its share of the screen under its name and drawn in that place's
// colours from places.json (a place recoloured there is drawn so); the menus' own backdrop
// keeps its dusk. Texts over a landscape stand on their own backing.
TEST(Places, EachLevelSelectionPageStandsOnItsPlacesLandscapes) {
  vdtest::TempDir dir;
  fs::copy(vd::DefaultContentDir(), dir.path(), fs::copy_options::recursive);
  json placesFile = ReadJson(dir.path() / "places.json");
  // Changed before loading, so the colour can reach the screen only by way of the file.
  placesFile["places"][0]["sky"]["top"] = "#123456";  // the meadow's sky, recoloured
  WriteJson(dir.path() / "places.json", placesFile);
  const auto loaded = vd::LoadContent(dir.path());
  ASSERT_TRUE(loaded.content) << loaded.error;
  const vd::Content& content = *loaded.content;
  std::vector<const vd::PlaceDef*> places;
  for (int level = 1; level <= content.LevelCount(); ++level)
    places.push_back(content.PlaceOf(level));
  // Proves that the change was read, and that level 1 stands in the first place of the file. The
  // hex digits become bytes over 255, so 12 is 18/255.
  ASSERT_EQ(places[0]->skyTop, (rt::Color{0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 1}));
  rt::PrefStore prefs;
  rt::Engine engine(prefs);
  engine.SetScreenSize(1280, 720);
  vd::RegisterLoaderTemplate(engine, vd::ScreensContent{});
  engine.AddScene("LevelSelection", [&](rt::Engine& e) {
    vd::BuildLevelSelectionScene(e, content.menus, content.LevelCount(), places);
  });
  engine.LoadScene("LevelSelection");
  engine.Step(1.0 / 60);
  fe::SceneDrawer drawer;
  const int perPage = content.menus.levelSelection.grid.perPage;
  // Rounds up, so a partly filled page counts: 31 levels at 10 a page make 4 pages.
  const int pages = (content.LevelCount() + perPage - 1) / perPage;
  std::set<std::string> shown;
  for (int page = 0; page < pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    rt::SceneObject* own = engine.FindIncludingInactive("Page" + std::to_string(page + 1));
    ASSERT_TRUE(own);
    // Leaves exactly one page active, so that the list built below holds this page's strips and
    // not those of its neighbours.
    for (int other = 0; other < pages; ++other)
      engine.FindIncludingInactive("Page" + std::to_string(other + 1))->SetActive(other == page);
    // The page's places in the order of its levels.
    std::vector<const vd::PlaceDef*> runs;
    // A place is added when it differs from the one before it, so a stretch of levels in one place
    // gives one entry, and the number of entries sets the width of the strips.
    for (int level = page * perPage + 1;
         level <= std::min(content.LevelCount(), (page + 1) * perPage); ++level)
      if (runs.empty() || runs.back() != places[level - 1]) runs.push_back(places[level - 1]);
    fe::DrawList list;
    drawer.Build(engine, list);
    // The right edge of the strip before, where the next must begin. With two places the strips
    // begin at 0 and 640, and after the last one this must have reached 1280.
    float left = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
      const vd::PlaceDef& place = *runs[i];
      SCOPED_TRACE(place.name);
      shown.insert(place.name);
      const rt::SceneObject* strip = own->FindChild("Backdrop." + place.name);
      ASSERT_TRUE(strip);
      const rt::Rect r = strip->GetComponent<rt::RectTransform>()->ScreenRect();
      EXPECT_NEAR(r.x, left, 0.5f) << "the strips leave no gap and do not overlap";
      EXPECT_NEAR(r.width, 1280.0f / static_cast<float>(runs.size()), 0.5f);
      EXPECT_NEAR(r.height, 720, 0.5f);
      left = r.x + r.width;
      // Its sky's top is the place's, its ground the place's, and nothing of it spills over.
      std::vector<const fe::Command*> drawn;
      // Kept in drawing order, so the front is the first thing the strip draws, which must be the
      // top of its sky.
      for (const fe::Command& c : list.commands)
        if (c.source == strip) drawn.push_back(&c);
      ASSERT_FALSE(drawn.empty());
      ASSERT_EQ(drawn.front()->kind, fe::CommandKind::Polygon);
      EXPECT_LT(Distance(drawn.front()->color, place.skyTop), 0.01f);
      bool ground = false;
      for (const fe::Command* c : drawn) {
        if (c->kind == fe::CommandKind::Polygon) {
          ground = ground || Distance(c->color, place.ground) < 0.01f;
          for (uint32_t v = 0; v < c->count; ++v) {
            EXPECT_GE(list.vertices[c->first + v].x, r.x - 0.01f);
            EXPECT_LE(list.vertices[c->first + v].x, r.x + r.width + 0.01f);
          }
        } else {
          // For shapes other than polygons only the middle is held to the strip. The right edge is
          // excluded, so a middle exactly on a border belongs to the strip on its right.
          const float middle = c->rect.x + c->rect.width / 2;
          EXPECT_GE(middle, r.x);
          EXPECT_LT(middle, r.x + r.width);
        }
      }
      EXPECT_TRUE(ground) << "the place's ground is drawn";
    }
    EXPECT_NEAR(left, 1280, 0.5f);
    // The title stands on a backing of its own over the landscapes, drawn after them.
    const rt::SceneObject* title = engine.Find("Title");
    ASSERT_TRUE(title);
    // firstOfTitle begins one past the last index, meaning not found. A title that drew nothing
    // would pass the order check with that value, but the count of its backings would then be 0
    // and fail.
    size_t backings = 0, firstOfTitle = list.commands.size(), lastOfStrips = 0;
    for (size_t i = 0; i < list.commands.size(); ++i) {
      const fe::Command& c = list.commands[i];
      backings += c.source == title && c.kind == fe::CommandKind::RoundedRect;
      if (c.source == title) firstOfTitle = std::min(firstOfTitle, i);
      // The source can be null, so it is tested before its parent and name are read.
      if (c.source && c.source->parent() == own && c.source->name.starts_with("Backdrop."))
        lastOfStrips = std::max(lastOfStrips, i);
    }
    EXPECT_EQ(backings, 1u);
    EXPECT_GT(firstOfTitle, lastOfStrips) << "the title is drawn under the landscapes";
  }
  EXPECT_EQ(shown.size(), content.places.places.size()) << "every place has its landscape";
  // The menus' own backdrop under the pages keeps the dusk it always had.
  const rt::SceneObject* menu = engine.Find("Backdrop");
  ASSERT_TRUE(menu);
  // Built afresh, with the last page still active. The first command from the menus' backdrop is
  // compared with a fixed colour, not with one from places.json.
  fe::DrawList list;
  drawer.Build(engine, list);
  const fe::Command* first = nullptr;
  for (const fe::Command& c : list.commands)
    if (!first && c.source == menu) first = &c;
  ASSERT_TRUE(first);
  EXPECT_LT(Distance(first->color, rt::Color{0.08f, 0.08f, 0.2f, 1}), 0.001f);
}

}  // namespace
