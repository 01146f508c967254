/*
 * Builds one Content value from the JSON files of a content folder and gives up at the first
 * problem. LoadContent and LoadSharedContent both end in ReadContent, which reads the levels and
 * the field with the functions here, takes the other parts from their own loaders, then checks
 * levels against places and enemy templates once everything is in. A result holds either content
 * or an error text. The last good content stays in memory behind a mutex, with the texts it was
 * read from, and is reused while those texts match.
 */
#include "config/Content.h"

#include <mutex>
#include <optional>
#include <vector>

#include "config/JsonReader.h"

#ifndef VARANDEL_SOURCE_DIR
#error "VARANDEL_SOURCE_DIR must name the source folder"
#endif

namespace vd {

// The folder comes from the build's VARANDEL_SOURCE_DIR macro, so it is fixed at compile time.
std::filesystem::path DefaultContentDir() {
  return std::filesystem::path(VARANDEL_SOURCE_DIR) / "content";
}

namespace {

constexpr int kMaxStartingCoins = 10000000;
constexpr float kMaxStarLine = 1000;  // far beyond any lane

// Returns the first problem, or empty text once out holds every level. A failure noted on a child
// reader shows in root too, so one root.ok() per round covers the level, its stars and its waves.
std::string ReadLevels(const JsonReader& root, std::vector<LevelDef>& out) {
  const auto levels = root.Objects("levels");
  root.Done();
  if (!root.ok()) return root.error();
  // The list's length is the campaign's: its last entry is the last level.
  if (levels.empty()) {
    root.FailAt("levels", "expected at least 1 level, got 0");
    return root.error();
  }
  const int count = static_cast<int>(levels.size());
  // Drops whatever out held before, so a reused vector cannot mix old levels with new ones.
  out.assign(levels.size(), {});
  for (size_t i = 0; i < levels.size(); ++i) {
    const JsonReader& l = levels[i];
    LevelDef& level = out[i];
    level.level = l.Int("level", 1, count);
    // Content::Level finds a level at levels[level - 1], so number and position must agree. In a
    // list of 3, the entry at index 1 must say 2; a 3 there passes the range above but fails here.
    if (l.ok() && level.level != static_cast<int>(i) + 1)
      l.FailAt("level", "expected " + std::to_string(i + 1) + " (levels in order)");
    level.startingCoins = l.Int("startingCoins", 1, kMaxStartingCoins);
    const JsonReader stars = l.Object("stars");
    level.stars.three = stars.Number("three", 0, kMaxStarLine);
    level.stars.two = stars.Number("two", 0, kMaxStarLine);
    // Equal distances are refused as well: with both at 30 no battle could earn exactly two stars.
    if (stars.ok() && level.stars.two >= level.stars.three)
      stars.FailAt("two", "must be nearer the fence than \"three\" (smaller)");
    stars.Done();
    for (const JsonReader& w : l.Objects("waves", 1)) {
      WaveDef wave;
      wave.wait = w.Number("wait", 0, 3600);
      // Slot k means the same kind here as in content.enemies.kinds, which CheckLevelsPlayable
      // relies on. A kind the wave leaves out counts 0.
      for (size_t k = 0; k < kWaveCountNames.size(); ++k)
        wave.counts[k] = w.Int(kWaveCountNames[k], 0, 100000, 0);
      w.Done();
      level.waves.push_back(wave);
    }
    level.place = l.Name("place");
    l.Done();
    if (!root.ok()) return root.error();
  }
  return {};
}

// Calls Done on r, so a caller that wants more keys of the same object, as ReadField does for the
// camera, must read them first. Without hasSize the size stays zero.
Placement ReadPlacement(const JsonReader& r, bool hasSize) {
  Placement p;
  p.position = r.Vector("position");
  p.euler = r.Vector("euler", {});
  if (hasSize) p.size = r.Size("size");
  r.Done();
  return p;
}

std::string ReadField(const JsonReader& root, FieldLayout& f) {
  const JsonReader camera = root.Object("camera");
  f.fieldOfView = camera.Number("fieldOfView", 10, 120, 60);
  // 0 is only the fallback for a missing key; a written value must lie in 0.25 to 8.
  f.framedForAspect = camera.Number("framedForAspect", 0.25f, 8, 0);
  if (camera.Has("limits")) {
    const JsonReader limits = camera.Object("limits");
    FieldLayout::CameraLimits& l = f.cameraLimits;
    l.minZ = limits.Number("minZ", -kMaxCoordinate, kMaxCoordinate);
    l.maxZ = limits.Number("maxZ", -kMaxCoordinate, kMaxCoordinate);
    l.minFieldOfView = limits.Number("minFieldOfView", 1, 120);
    l.maxFieldOfView = limits.Number("maxFieldOfView", 1, 120);
    // Equal bounds pass and pin the camera or the zoom: 50 to 50 allows no zooming. The ok()
    // guards keep the comparison to numbers that were really read.
    if (limits.ok() && l.maxZ < l.minZ) limits.FailAt("maxZ", "must not be below \"minZ\"");
    if (limits.ok() && l.maxFieldOfView < l.minFieldOfView)
      limits.FailAt("maxFieldOfView", "must not be below \"minFieldOfView\"");
    // The start is where the player comes back to: the drag and the zoom reach it.
    if (limits.ok() && (f.fieldOfView < l.minFieldOfView || f.fieldOfView > l.maxFieldOfView))
      camera.FailAt("fieldOfView",
                    "must lie within limits.minFieldOfView to limits.maxFieldOfView");
    limits.Done();
  }
  f.camera = ReadPlacement(camera, false);
  // Has to wait for ReadPlacement, which reads the position. With minZ 160 and maxZ 215, a camera
  // at z 150 is refused.
  if (root.ok() && camera.Has("limits") &&
      (f.camera.position.z < f.cameraLimits.minZ || f.camera.position.z > f.cameraLimits.maxZ))
    camera.FailAt("position", "its z must lie within limits.minZ to limits.maxZ");
  f.spawner = ReadPlacement(root.Object("spawner"), false);
  f.defeatLine = ReadPlacement(root.Object("defeatLine"), true);
  f.fenceWarning = root.Number("fenceWarning", 0, 1000, f.fenceWarning);
  f.house = ReadPlacement(root.Object("house"), true);
  f.mine = ReadPlacement(root.Object("mine"), true);
  f.barracks = ReadPlacement(root.Object("barracks"), false);
  f.tower = ReadPlacement(root.Object("tower"), false);
  const JsonReader dragon = root.Object("dragon");
  f.dragonCage = dragon.Vector("cage");
  f.dragonLock = dragon.Vector("lock");
  const JsonReader route = dragon.Object("route");
  f.dragonT0 = route.Vector("t0");
  f.dragonT1 = route.Vector("t1");
  f.dragonT2 = route.Vector("t2");
  route.Done();
  dragon.Done();
  const JsonReader slots = root.Object("slots");
  // Slots come out grouped by kind in this fixed order, and in list order within a kind, even if
  // the file names Spearman first.
  for (const char* kind : {"Archer", "Rifleman", "Swordman", "Spearman"})
    for (const rt::Vec3& p : slots.Vectors(kind))
      f.slots.push_back({kind, p});
  slots.Done();
  root.Done();
  if (root.ok() && f.slots.empty()) root.FailAt("slots", "expected at least one soldier slot");
  return root.error();
}

}  // namespace

std::string ParseField(std::string_view text, std::string_view source, FieldLayout& out) {
  return ParseContentText(text, source, out, ReadField);
}

// Applies only the rules of ReadLevels. Whether a place exists or a kind has a template needs the
// whole Content, so the two checks below decide that.
std::string ParseLevels(std::string_view text, std::string_view source,
                        std::vector<LevelDef>& out) {
  return ParseContentText(text, source, out, ReadLevels);
}

std::string CheckLevelsPlayable(const Content& content, std::string_view levelsFile) {
  for (size_t i = 0; i < content.levels.size(); ++i) {
    const LevelDef& level = content.levels[i];
    const std::string where = std::string(levelsFile) + ": levels[" + std::to_string(i) +
                              "] (level " + std::to_string(level.level) + ")";
    // Wider than int because the sum can outgrow it: a wave may ask for 10 x 100,000 enemies, so
    // 2,148 such waves pass the int limit.
    long long total = 0;
    for (size_t w = 0; w < level.waves.size(); ++w)
      for (size_t k = 0; k < kWaveCountNames.size(); ++k) {
        const int count = level.waves[w].counts[k];
        total += count;
        // Such an enemy is owed but never comes, so the count to kill never reaches 0.
        if (count > 0 && content.enemies.kinds[k].name.empty())
          return where + ": waves[" + std::to_string(w) + "]." + std::string(kWaveCountNames[k]) +
                 ": asks for " + std::to_string(count) +
                 " but there is no template for the kind \"" + std::string(kEnemyKinds[k]) + "\"";
      }
    // The sum is over the whole level, so an empty wave is accepted beside a filled one: 0 and 5
    // give 5.
    if (total == 0) return where + ": its waves add up to no enemy, so its battle could never end";
  }
  return {};
}

// The message uses the list index, which starts at 0: a bad place in level 3 is reported as
// levels[2].place.
std::string CheckLevelPlaces(const Content& content, std::string_view levelsFile,
                             std::string_view placesFile) {
  for (size_t i = 0; i < content.levels.size(); ++i) {
    const std::string& place = content.levels[i].place;
    if (content.places.Find(place)) continue;
    return std::string(levelsFile) + ": levels[" + std::to_string(i) + "].place: no place \"" +
           place + "\" in " + std::string(placesFile) + " (it has " +
           content.places.NamesInWords() + ")";
  }
  return {};
}

namespace {

ContentResult ReadContent(const std::filesystem::path& dir) {
  ContentResult result;
  Content content;
  const auto file = dir / "levels.json";
  auto doc = JsonReader::LoadFile(file, result.error);
  if (!doc) return result;
  const JsonReader levels = JsonReader::Root(*doc, file.string());
  result.error = ReadLevels(levels, content.levels);
  // Asked only after a clean read, because ReadLevels returns early on an error and leaves later
  // keys unread.
  if (result.error.empty()) result.error = levels.CheckEveryKeyRead();
  if (!result.error.empty()) return result;
  const auto fieldFile = dir / "field.json";
  auto field = JsonReader::LoadFile(fieldFile, result.error);
  if (!field) return result;
  const JsonReader fieldRoot = JsonReader::Root(*field, fieldFile.string());
  result.error = ReadField(fieldRoot, content.field);
  if (result.error.empty()) result.error = fieldRoot.CheckEveryKeyRead();
  if (!result.error.empty()) return result;
  // Each part of the battle reads its own file; the first problem stops the start.
  auto take = [&result](auto loaded, auto& into) {
    // Keeps the first error in the order of the calls below. The later loaders still run, since
    // each is called to make the argument, but their results are dropped.
    if (!result.error.empty()) return;
    if (loaded.content)
      into = std::move(*loaded.content);
    else
      result.error = loaded.error;
  };
  take(LoadEnemyContent(dir), content.enemies);
  take(LoadSoldierContent(dir), content.soldiers);
  take(LoadDragonContent(dir), content.dragon);
  take(LoadWorkerContent(dir), content.workers);
  // Needs the number of levels, so levels.json must be read before this.
  take(LoadScreensContent(dir, content.levels.size()), content.screens);
  take(LoadTutorialContent(dir), content.tutorial);
  take(LoadUpgradeContent(dir), content.upgrades);
  take(LoadControlsContent(dir), content.controls);
  take(LoadMenusContent(dir), content.menus);
  take(LoadLayersContent(dir), content.layers);
  take(LoadRewardContent(dir), content.rewards);
  take(LoadFeedbackContent(dir), content.feedback);
  take(LoadGuideContent(dir), content.guide);
  take(LoadPlacesContent(dir), content.places);
  // The cross-checks look into places and enemies, so they come after every part is loaded.
  if (result.error.empty())
    result.error = CheckLevelPlaces(content, file.string(), (dir / "places.json").string());
  if (result.error.empty()) result.error = CheckLevelsPlayable(content, file.string());
  if (result.error.empty()) result.content = std::move(content);
  return result;
}

// The last content read well, with the text of every file it came from. A run of many games
// in one process (the benchmarks, the tests) then parses the folder once; any file whose text
// differs from what was read, or that appeared or went, makes the next load read it all anew.
struct Remembered {
  std::filesystem::path dir;
  std::vector<FileText> files;
  // Shared and const: callers keep their content alive and unchanged when a later load replaces or
  // drops this entry.
  std::shared_ptr<const Content> content;
};
// Guards remembered. It is held while files are compared but not while ReadContent parses, so two
// threads may both parse, and the last to finish is remembered.
std::mutex rememberedMutex;
std::optional<Remembered> remembered;

// Reads every file again and compares whole texts, so a reuse still costs the disk reads but no
// parsing.
bool Unchanged(const std::vector<FileText>& files) {
  for (const FileText& f : files)
    if (ReadFileText(f.file) != f.text) return false;
  return true;
}

}  // namespace

SharedContentResult LoadSharedContent(const std::filesystem::path& dir) {
  {
    const std::lock_guard lock(rememberedMutex);
    if (remembered && remembered->dir == dir && Unchanged(remembered->files))
      return {remembered->content, {}};
  }
  std::vector<FileText> files;
  ContentResult result;
  {
    // Collects the files read during ReadContent. The inner block ends the recorder before files
    // is moved from below.
    const FileReadRecorder recorder(files);
    result = ReadContent(dir);
  }
  const std::lock_guard lock(rememberedMutex);
  if (!result.content) {
    // A failed load forgets only its own folder; good content remembered from another folder
    // stays.
    if (remembered && remembered->dir == dir) remembered.reset();
    return {nullptr, std::move(result.error)};
  }
  auto content = std::make_shared<const Content>(std::move(*result.content));
  remembered = Remembered{dir, std::move(files), content};
  return {std::move(content), {}};
}

// Hands out a full copy, which the caller may change without touching the shared one.
// LoadSharedContent avoids that cost.
ContentResult LoadContent(const std::filesystem::path& dir) {
  SharedContentResult shared = LoadSharedContent(dir);
  if (!shared.content) return {std::nullopt, std::move(shared.error)};
  return {*shared.content, {}};
}

}  // namespace vd
