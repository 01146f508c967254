#include "platform/PrefStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/SyncCounter.h"
#include "config/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "support/Process.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using rt::PrefStore;
using rt::PrefValue;
using Values = std::map<std::string, PrefValue, std::less<>>;

// Appends rather than `"k" + std::to_string(n)`, which g++ 12 at -O2 flags with a false
// -Wrestrict warning.
std::string Numbered(std::string_view prefix, int n) {
  std::string text(prefix);
  text += std::to_string(n);
  return text;
}

using TempFolder = vdtest::TempDir;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file through a connection of its own, as a tester with the sqlite3 shell would.
void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "") << " in: " << sql;
  sqlite3_free(message);
  sqlite3_close(db);
}

// What is in the file right now, one "type typeof(value) quote(value)" text per key.
std::map<std::string, std::string> Rows(const fs::path& file) {
  std::map<std::string, std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file;
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT key, type || ' ' || typeof(value) || ' ' || quote(value) FROM prefs",
                     -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW)
    rows[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
        reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

std::vector<fs::path> MovedAside(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
      found.push_back(entry.path());
  return found;
}

void SetAll(PrefStore& store, const Values& values) {
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
    if (const float* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
    if (const auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
  }
}

class PrefStoreFileTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  fs::path file_ = folder_.path() / "prefs.db";
};

TEST(PrefStoreTypes, EachKeyReadsOnlyAsTheTypeItWasStoredWith) {
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.db";
  auto fill = [](PrefStore& store) {
    store.SetInt("lives", 7);
    store.SetFloat("volume", 0.5f);
    store.SetString("name", "Ada");
    store.SetInt("replaced", 1);
    store.SetString("replaced", "now text");
    store.SetInt("gone", 3);
    store.DeleteKey("gone");
  };
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    const char* asString;
  };
  // Defaults are -1, -1.5 and "none": a stored value of another type must not leak through.
  const Case cases[] = {
      {"lives", 7, -1.5f, "none"}, {"volume", -1, 0.5f, "none"},
      {"name", -1, -1.5f, "Ada"},  {"replaced", -1, -1.5f, "now text"},
      {"gone", -1, -1.5f, "none"}, {"missing", -1, -1.5f, "none"},
  };
  auto check = [&](const PrefStore& store) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.key);
      EXPECT_EQ(store.GetInt(c.key, -1), c.asInt);
      EXPECT_EQ(store.GetFloat(c.key, -1.5f), c.asFloat);
      EXPECT_EQ(store.GetString(c.key, "none"), c.asString);
      EXPECT_EQ(store.HasKey(c.key),
                std::string_view(c.key) != "gone" && std::string_view(c.key) != "missing");
    }
    EXPECT_EQ(store.All(), (Values{{"lives", 7},
                                   {"name", std::string("Ada")},
                                   {"replaced", std::string("now text")},
                                   {"volume", 0.5f}}));
  };

  PrefStore memory;
  fill(memory);
  {
    SCOPED_TRACE("in memory");
    check(memory);
    memory.Flush();
    EXPECT_TRUE(memory.file().empty());
  }
  {
    PrefStore stored(file);
    fill(stored);
    stored.Flush();
  }
  {
    SCOPED_TRACE("reopened from the file");
    PrefStore reopened(file);
    check(reopened);
  }
  // Each type lands in the SQLite storage class a tester seeding the file would use.
  EXPECT_EQ(Rows(file), (std::map<std::string, std::string>{
                            {"lives", "int integer 7"},
                            {"name", "string text 'Ada'"},
                            {"replaced", "string text 'now text'"},
                            {"volume", "float real 0.5"},
                        }));
}

TEST_F(PrefStoreFileTest, ExtremeValuesAndOddKeysSurviveTheFile) {
  const Values values{
      {"int max", std::numeric_limits<int>::max()},
      {"int min", std::numeric_limits<int>::min()},
      {"float max", std::numeric_limits<float>::max()},
      {"float tiny", std::numeric_limits<float>::denorm_min()},
      {"float third", 1.0f / 3.0f},
      {"minus zero", -0.0f},
      {"minus inf", -std::numeric_limits<float>::infinity()},
      {"empty", std::string()},
      {"nul inside", std::string("a\0b", 3)},
      {"utf-8", std::string("Größe ✓")},
      {"long", std::string(200000, 'x')},
      {"", 42},
      {"it's \"quoted\"", 1},
      {std::string("key\0nul", 7), 2},
  };
  {
    PrefStore store(file_);
    SetAll(store, values);
    store.Flush();
  }
  PrefStore reopened(file_);
  EXPECT_EQ(reopened.All(), values);
  EXPECT_TRUE(std::signbit(reopened.GetFloat("minus zero", 1.0f)));  // == cannot tell -0 from 0
}

TEST_F(PrefStoreFileTest, ChangesReachTheFileOnlyWhenFlushed) {
  PrefStore store(file_);
  store.SetInt("kept", 1);
  store.SetString("dropped", "soon");
  store.SetInt("retyped", 3);
  EXPECT_TRUE(Rows(file_).empty());
  EXPECT_TRUE(store.unsaved());
  {
    // A second copy opened now is what a restart after a crash would see.
    PrefStore afterCrash(file_);
    EXPECT_TRUE(afterCrash.All().empty());
  }
  store.Flush();
  EXPECT_EQ(Rows(file_).size(), 3u);
  EXPECT_FALSE(store.unsaved());

  // Rows already in the file change in place: value and type.
  store.DeleteKey("dropped");
  store.SetInt("kept", 2);
  store.SetFloat("new", 1.5f);
  store.SetString("retyped", "three");
  EXPECT_EQ(Rows(file_).size(), 3u);
  store.Flush();
  EXPECT_EQ(Rows(file_), (std::map<std::string, std::string>{{"kept", "int integer 2"},
                                                             {"new", "float real 1.5"},
                                                             {"retyped", "string text 'three'"}}));
}

TEST_F(PrefStoreFileTest, DestructorFlushes) {
  {
    PrefStore store(file_);
    store.SetInt("lives", 3);
    store.Flush();
    // While open, a flush goes to the write-ahead log beside the file (one sync).
    EXPECT_TRUE(fs::exists(file_.string() + "-wal"));
    store.SetInt("lives", 4);
  }
  // Closed, the store is one plain file again: its log went into it.
  EXPECT_FALSE(fs::exists(file_.string() + "-wal"));
  EXPECT_EQ(PrefStore(file_).GetInt("lives"), 4);
}

TEST_F(PrefStoreFileTest, FlushWithNothingChangedLeavesTheFileAlone) {
  const std::vector<std::pair<const char*, std::function<void(PrefStore&)>>> noChanges{
      {"nothing", [](PrefStore&) {}},
      {"same int again", [](PrefStore& s) { s.SetInt("a", 1); }},
      {"same string again", [](PrefStore& s) { s.SetString("b", "x"); }},
      {"delete a missing key", [](PrefStore& s) { s.DeleteKey("missing"); }},
  };
  PrefStore store(file_);
  store.SetInt("a", 1);
  store.SetString("b", "x");
  store.Flush();
  for (const auto& [name, change] : noChanges) {
    SCOPED_TRACE(name);
    // A commit appends to the log (and bumps the change counter when it reaches the file),
    // so equal bytes in both mean no write.
    const fs::path log(file_.string() + "-wal");
    const std::string before = ReadBytes(file_), logBefore = ReadBytes(log);
    change(store);
    store.Flush();
    EXPECT_EQ(ReadBytes(file_), before);
    EXPECT_EQ(ReadBytes(log), logBefore);
  }
  PrefStore empty(folder_.path() / "empty.db");
  const std::string before = ReadBytes(empty.file());
  empty.DeleteAll();
  empty.Flush();
  EXPECT_EQ(ReadBytes(empty.file()), before);
}

TEST_F(PrefStoreFileTest, NaNIsRefusedAndDoesNotBlockLaterFlushes) {
  PrefStore store(file_);
  store.SetFloat("volume", 0.5f);
  rt::LogRecorder log;
  store.SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
  store.SetInt("lives", 2);
  store.Flush();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("volume"));
  EXPECT_EQ(store.GetFloat("volume"), 0.5f);
  EXPECT_EQ(Rows(file_).size(), 2u);
}

// The table the store makes.
constexpr const char* kTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
    "type TEXT NOT NULL CHECK (type IN ('int','float','string')), value NOT NULL);";

// Rows a tester might type into the sqlite3 shell; the bad ones must not load.
constexpr const char* kSeed = R"sql(
  CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,
                     type TEXT NOT NULL CHECK (type IN ('int','float','string')), value NOT NULL);
  INSERT INTO prefs VALUES ('lives', 'int', -3), ('max', 'int', 2147483647),
                           ('min', 'int', -2147483648), ('volume', 'float', 0.25),
                           ('zoom', 'float', 2), ('player', 'string', 'Ada');
  INSERT INTO prefs VALUES ('hp', 'int', 'abc'), ('gold', 'int', 2147483648),
                           ('debt', 'int', -2147483649), ('ratio', 'int', 1.5),
                           ('speed', 'float', 'fast'), ('huge', 'float', 1e300),
                           ('title', 'string', 42), ('raw', 'string', X'00ff');
)sql";
const char* const kBadKeys[] = {"hp", "gold", "debt", "ratio", "speed", "huge", "title", "raw"};

TEST_F(PrefStoreFileTest, LoadsHandSeededRowsAndSkipsTheOnesThatDoNotFit) {
  Sql(file_, kSeed);
  const auto seeded = Rows(file_);
  rt::LogRecorder log;
  PrefStore store(file_);
  EXPECT_EQ(store.All(), (Values{{"lives", -3},
                                 {"max", 2147483647},
                                 {"min", -2147483647 - 1},
                                 {"player", std::string("Ada")},
                                 {"volume", 0.25f},
                                 {"zoom", 2.0f}}));
  ASSERT_EQ(log.lines().size(), std::size(kBadKeys));
  for (const char* key : kBadKeys) {
    SCOPED_TRACE(key);
    int naming = 0;
    for (const auto& line : log.lines())
      if (line.text.find('"' + std::string(key) + '"') != std::string::npos) {
        ++naming;
        EXPECT_EQ(line.level, rt::LogLevel::Error);
        EXPECT_NE(line.text.find(file_.string()), std::string::npos);
      }
    EXPECT_EQ(naming, 1);
  }

  // Other changes leave the skipped rows as they were; deleting one by name removes it.
  store.SetInt("lives", 5);
  store.DeleteKey("hp");
  store.Flush();
  auto expected = seeded;
  expected["lives"] = "int integer 5";
  expected.erase("hp");
  EXPECT_EQ(Rows(file_), expected);
}

TEST_F(PrefStoreFileTest, DeleteAllEmptiesTheFileAtTheNextFlush) {
  Sql(file_, kSeed);
  rt::LogRecorder log;  // the seeded bad rows are reported above; here they only must go
  PrefStore store(file_);
  store.DeleteAll();
  EXPECT_TRUE(store.All().empty());
  EXPECT_FALSE(store.HasKey("lives"));
  EXPECT_EQ(Rows(file_).size(), 14u);
  store.SetInt("after", 1);
  store.Flush();
  EXPECT_EQ(Rows(file_), (std::map<std::string, std::string>{{"after", "int integer 1"}}));
}

std::string SomeDatabase(const fs::path& file, const std::string& sql) {
  Sql(file, sql);
  std::string bytes = ReadBytes(file);
  fs::remove(file);
  return bytes;
}

std::string TruncatedStore(const fs::path& scratch) {
  {
    PrefStore store(scratch);
    for (int i = 0; i < 400; ++i)
      store.SetString(Numbered("key", i), std::string(300, 'p'));
  }
  std::string bytes = ReadBytes(scratch);
  fs::remove(scratch);
  return bytes.substr(0, bytes.size() / 2);
}

TEST_F(PrefStoreFileTest, DamagedFilesAreMovedAsideUntouchedAndReplacedByAnEmptyStore) {
  const fs::path scratch = folder_.path() / "scratch.db";
  struct Case {
    const char* name;
    std::string bytes;
    bool withSideFiles;
  };
  const Case cases[] = {
      {"garbage", "this is not a database at all\n\x01\x02\x03", true},
      {"truncated", TruncatedStore(scratch), false},
      {"no prefs table",
       SomeDatabase(scratch, "CREATE TABLE settings(k, v); INSERT INTO settings VALUES (1, 2);"),
       false},
      {"other columns",
       SomeDatabase(scratch, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"),
       false},
      {"prefs is a view",
       SomeDatabase(scratch, "CREATE VIEW prefs AS SELECT 'a' AS key, 'int' AS type, 1 AS value;"),
       false},
      // The right table with something beside it: a trigger would run on every save.
      {"a trigger on the table",
       SomeDatabase(scratch, std::string(kTable) +
                                 "CREATE TABLE log(k); CREATE TRIGGER t AFTER INSERT ON prefs "
                                 "BEGIN INSERT INTO log VALUES (new.key); END;"),
       false},
      {"a view beside it",
       SomeDatabase(scratch, std::string(kTable) + "CREATE VIEW v AS SELECT 1;"), false},
      {"an index beside it",
       SomeDatabase(scratch, std::string(kTable) + "CREATE INDEX i ON prefs(value);"), false},
      {"another table beside it",
       SomeDatabase(scratch, std::string(kTable) + "CREATE TABLE other(x);"), false},
  };
  const std::regex movedName(R"(prefs\.db\.corrupt-\d{8}T\d{6}Z)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path file = folder.path() / "prefs.db";
    WriteBytes(file, c.bytes);
    if (c.withSideFiles) {
      WriteBytes(fs::path(file.string() + "-journal"), "old journal");
      WriteBytes(fs::path(file.string() + "-wal"), "old wal");
    }

    rt::LogRecorder log;
    auto store = std::make_unique<PrefStore>(file);
    const auto moved = MovedAside(folder.path());
    ASSERT_EQ(moved.size(), c.withSideFiles ? 3u : 1u);
    const fs::path aside = *std::min_element(moved.begin(), moved.end());
    EXPECT_TRUE(std::regex_match(aside.filename().string(), movedName)) << aside;
    EXPECT_EQ(ReadBytes(aside), c.bytes);
    if (c.withSideFiles) {
      EXPECT_EQ(ReadBytes(aside.string() + "-journal"), "old journal");
      EXPECT_EQ(ReadBytes(aside.string() + "-wal"), "old wal");
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, rt::LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find(file.string() + " "), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find(aside.string()), std::string::npos);

    EXPECT_TRUE(store->All().empty());
    store->SetInt("lives", 4);
    store.reset();
    log.Clear();
    EXPECT_EQ(PrefStore(file).GetInt("lives"), 4);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(ReadBytes(aside), c.bytes);
  }
}

std::string UtcStamp(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc));
}

TEST_F(PrefStoreFileTest, MovingAsideNeverReplacesAnEarlierDamagedFile) {
  // Take the plain names for the next few seconds, whenever the open happens within them.
  const std::time_t now = std::time(nullptr);
  std::vector<fs::path> taken;
  for (std::time_t t = now - 1; t <= now + 5; ++t) {
    taken.push_back(file_.string() + ".corrupt-" + UtcStamp(t));
    WriteBytes(taken.back(), "earlier");
  }
  WriteBytes(file_, "garbage garbage garbage");
  rt::LogRecorder log;
  PrefStore store(file_);
  for (const fs::path& earlier : taken)
    EXPECT_EQ(ReadBytes(earlier), "earlier");
  const auto moved = MovedAside(folder_.path());
  ASSERT_EQ(moved.size(), taken.size() + 1);
  int numbered = 0;
  for (const fs::path& path : moved)
    if (path.string().ends_with("-1")) {
      ++numbered;
      EXPECT_EQ(ReadBytes(path), "garbage garbage garbage");
      EXPECT_TRUE(log.Contains(path.string()));
    }
  EXPECT_EQ(numbered, 1);
}

TEST_F(PrefStoreFileTest, MissingEmptyOrTablelessFilesAreFreshStores) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}},
      {"empty", [](const fs::path& file) { WriteBytes(file, ""); }},
      {"database with no tables",
       [](const fs::path& file) { Sql(file, "PRAGMA user_version = 3;"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path file = folder.path() / "prefs.db";
    c.make(file);
    rt::LogRecorder log;
    {
      PrefStore store(file);
      EXPECT_TRUE(store.All().empty());
      store.SetString("name", "Ada");
    }
    EXPECT_EQ(PrefStore(file).GetString("name"), "Ada");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(MovedAside(folder.path()).empty());
  }
}

TEST(PrefStoreOpen, ThrowsWhenTheFolderDoesNotExist) {
  TempFolder folder;
  EXPECT_THROW(PrefStore(folder.path() / "no such folder" / "prefs.db"), std::runtime_error);
}

// Writes into any file at or past a limit (a file's size now, or `bytes`) fail, as on a full disk.
class DiskFull {
 public:
  explicit DiskFull(const fs::path& file) : DiskFull(fs::file_size(file)) {}
  explicit DiskFull(std::uintmax_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~DiskFull() { Repair(); }
  void Repair() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    if (previous_ != SIG_ERR) signal(SIGXFSZ, previous_);
    previous_ = SIG_ERR;
  }

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_ERR;
};

TEST_F(PrefStoreFileTest, FailedFlushKeepsValuesAndRetriesAtTheNextFlush) {
  const std::string big(100000, 'b');
  struct Case {
    const char* name;
    std::function<std::function<void()>(const fs::path&)> breakFile;  // returns the repair
  };
  const Case cases[] = {
      {"disk full",
       [](const fs::path& file) {
         auto full = std::make_shared<DiskFull>(file);
         return [full] { full->Repair(); };
       }},
      {"file removed",
       [](const fs::path& file) {
         fs::remove(file);
         return [] {};
       }},
      // Another store put in its place (a backup copied back): memory is the truth, and none
      // of the stranger's rows stay.
      {"file replaced",
       [](const fs::path& file) {
         const fs::path other = file.string() + ".other";
         Sql(other, std::string(kTable) + "INSERT INTO prefs VALUES ('stranger', 'int', 1);");
         fs::rename(other, file);
         return [] {};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path file = folder.path() / "prefs.db";
    PrefStore store(file);
    store.SetInt("before", 1);
    store.SetInt("untouched", 7);
    store.Flush();

    rt::LogRecorder log;
    auto repair = c.breakFile(file);
    store.SetString("big", big);
    store.SetInt("before", 2);
    store.Flush();
    repair();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, rt::LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find(file.string()), std::string::npos);
    EXPECT_EQ(store.GetString("big"), big);
    EXPECT_EQ(store.GetInt("before"), 2);
    EXPECT_TRUE(store.unsaved());

    log.Clear();
    store.Flush();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(store.unsaved());
    // Also the untouched key: a file removed under the store is rewritten in full.
    const Values expected{{"before", 2}, {"big", big}, {"untouched", 7}};
    EXPECT_EQ(PrefStore(file).All(), expected);
  }
}

// The same rules as tests/helpers/prefs_flush_child.cpp.
Values RoundValues(int round) {
  Values values{{"counter", round},
                {"double", 2 * round},
                {"half", static_cast<float>(round) / 2.0f},
                {"text", Numbered("v", round)},
                {"pad", std::string(static_cast<std::size_t>(round % 16) * 300,
                                    static_cast<char>('a' + round % 26))}};
  for (int k = 0; k < (round % 8) * 4; ++k)
    values[Numbered("k", k)] = round;
  return values;
}

int LastCompleteNumber(const std::string& printed) {
  const std::size_t end = printed.rfind('\n');
  if (end == std::string::npos) return 0;
  const std::size_t start = printed.rfind('\n', end - 1);
  return std::stoi(printed.substr(start == std::string::npos ? 0 : start + 1, end));
}

TEST_F(PrefStoreFileTest, SurvivesBeingKilledAtAnyMoment) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> waitMs(1, 40);
  int previous = 0;
  const auto killAfter = [&](int ms) {
    vdtest::Child child = vdtest::Spawn(VARANDEL_HELPER_prefs_flush_child, {file_.string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const int lastFinished = LastCompleteNumber(vdtest::KillAndCollect(child));

    rt::LogRecorder log;
    PrefStore store(file_);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    ASSERT_TRUE(MovedAside(folder_.path()).empty());
    const int counter = store.GetInt("counter");
    EXPECT_GE(counter, lastFinished);
    EXPECT_GE(counter, previous);
    if (counter == 0)
      EXPECT_TRUE(store.All().empty());
    else
      ASSERT_EQ(store.All(), RoundValues(counter));
    previous = counter;
  };
  for (int attempt = 0; attempt < 60; ++attempt) {
    SCOPED_TRACE(Numbered("attempt ", attempt));
    killAfter(waitMs(random));
  }
  // Some flushes must have finished, or the checks above proved nothing. A busy machine may
  // not even start the child within those waits: give it longer ones until one finishes.
  for (int ms = 80; previous == 0 && ms <= 10240; ms *= 2) {
    SCOPED_TRACE(Numbered("longer wait ", ms));
    killAfter(ms);
  }
  EXPECT_GT(previous, 0);
}

// What a process killed right now would leave: the file and its log, copied while the store is
// open (the log's shared-memory index is rebuilt from the log).
void CopyAsKilled(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to);
  fs::copy_file(from.string() + "-wal", to.string() + "-wal");
}

// The rows as a plain SQLite connection (no layer of ours) reads them, as older builds of the
// game and the sqlite3 shell do.
Values PlainRead(const fs::path& file) {
  Values values;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* rows = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &rows, nullptr),
            SQLITE_OK);
  while (sqlite3_step(rows) == SQLITE_ROW) {
    const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
    const std::string_view type = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
    if (type == "int") values[key] = sqlite3_column_int(rows, 2);
    if (type == "float") values[key] = static_cast<float>(sqlite3_column_double(rows, 2));
    if (type == "string")
      values[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, 2)));
  }
  sqlite3_finalize(rows);
  sqlite3_close(db);
  return values;
}

// A flush mostly overwrites blocks the log already has: the log grows now and then by a chunk,
// not with every flush (each growth makes the flush's sync commit the file system's journal
// too). Its zero-filled rest never reads as data, by this store or by plain SQLite, even after
// a kill.
TEST_F(PrefStoreFileTest, FlushesOverwriteTheLogWhichNeverReadsPastItsLastCommit) {
  const fs::path log = file_.string() + "-wal";
  PrefStore store(file_);
  store.SetString("name", "Ada");
  store.SetInt("coins", 0);
  store.Flush();
  constexpr int kFlushes = 40;  // a page each: 160 KB of log
  int grew = 0;
  for (int coins = 1; coins <= kFlushes; ++coins) {
    const auto size = fs::file_size(log);
    store.SetInt("coins", coins);
    store.Flush();
    if (fs::file_size(log) != size) ++grew;
  }
  EXPECT_LE(grew, 3);  // it doubles as it grows
  const std::string bytes = ReadBytes(log);
  ASSERT_EQ(bytes.substr(bytes.size() - 4096), std::string(4096, '\0')) << "no zero-filled rest";

  const Values expected{{"coins", kFlushes}, {"name", std::string("Ada")}};
  const fs::path plain = folder_.path() / "plain.db", ours = folder_.path() / "ours.db";
  CopyAsKilled(file_, plain);
  CopyAsKilled(file_, ours);
  EXPECT_EQ(PlainRead(plain), expected);
  rt::LogRecorder logged;
  EXPECT_EQ(PrefStore(ours).All(), expected);
  EXPECT_TRUE(logged.lines().empty());
}

// A log that plain SQLite left behind in a killed run (an older build of the game) opens, and
// the store goes on writing after its last frame.
TEST_F(PrefStoreFileTest, OpensALogThatPlainSqliteLeftAndWritesOnAfterIt) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  auto exec = [db](const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  };
  exec("PRAGMA journal_mode = WAL");
  exec("PRAGMA synchronous = FULL");
  exec(
      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type IN "
      "('int','float','string')), value NOT NULL)");
  for (int coins = 1; coins <= 7; ++coins)
    exec(Numbered("INSERT OR REPLACE INTO prefs VALUES('coins', 'int', ", coins) + ")");
  exec("INSERT INTO prefs VALUES('name', 'string', 'Ada')");
  const fs::path killed = folder_.path() / "killed.db";
  CopyAsKilled(file_, killed);
  sqlite3_close(db);
  // It ends with its last frame: 32 header bytes and whole frames of a page and 24 bytes.
  ASSERT_EQ((fs::file_size(killed.string() + "-wal") - 32) % (4096 + 24), 0u);

  {
    rt::LogRecorder logged;
    PrefStore store(killed);
    EXPECT_TRUE(logged.lines().empty());
    EXPECT_EQ(store.All(), (Values{{"coins", 7}, {"name", std::string("Ada")}}));
    store.SetInt("coins", 8);
    store.Flush();
    const fs::path again = folder_.path() / "again.db";
    CopyAsKilled(killed, again);
    EXPECT_EQ(PlainRead(again), (Values{{"coins", 8}, {"name", std::string("Ada")}}));
  }
  EXPECT_EQ(PrefStore(killed).GetInt("coins"), 8);
}

// Where the log cannot take a whole chunk more (a nearly full disk) a flush still saves what
// fits, as it did before the log grew in chunks.
TEST_F(PrefStoreFileTest, ALogThatCannotGrowByAChunkStillTakesTheFlush) {
  {
    DiskFull nearlyFull(48 * 1024);  // short of the first chunk
    rt::LogRecorder logged;
    PrefStore store(file_);
    store.SetInt("coins", 5);
    store.SetString("name", "Ada");
    store.Flush();
    EXPECT_FALSE(store.unsaved());
    EXPECT_TRUE(logged.lines().empty()) << logged.lines().front().text;
    EXPECT_LT(fs::file_size(file_.string() + "-wal"), 48u * 1024);  // no half chunk left
  }
  EXPECT_EQ(PrefStore(file_).All(), (Values{{"coins", 5}, {"name", std::string("Ada")}}));
}

// ---- Purchases and victories: the game's own behaviours on the store, killed at random ----

// What the last lines of a killed purchase_flush_child say had finished.
struct Finished {
  int purchases = 0;
  int won = 0;  // the last level whose victory panel showed
  bool done = false;
};
Finished WhatFinished(const std::string& printed) {
  Finished f;
  std::istringstream lines(printed);
  std::string word;
  int n = 0;
  while (lines >> word) {
    if (word == "done") f.done = true;
    if ((word == "bought" || word == "won") && lines >> n)
      (word == "bought" ? f.purchases : f.won) = n;
  }
  return f;
}

// The energy a stat's levels cost, by the screen's price lists.
int PaidFor(int levels, const std::array<int, 4>& prices) {
  int paid = 0;
  for (int i = 0; i < levels; ++i)
    paid += prices[static_cast<size_t>(i)];
  return paid;
}

// A killed game never leaves a payment on disk without what it bought, nor a level it showed
// won locked: whatever the moment of the kill, the reopened store adds up.
TEST(SavedPurchases, AKillNeverKeepsAPaymentWithoutItsPurchaseNorLosesAWin) {
  const vd::ContentResult loaded = vd::LoadContent(vd::DefaultContentDir());
  ASSERT_TRUE(loaded.content) << loaded.error;
  const vd::Content& content = *loaded.content;
  const vd::WorkerContent& w = content.workers;
  const vd::DragonContent& dragon = content.dragon;
  const std::array<int, 4> prices = {300, 450, 600, 700};
  const std::array<int, 4> dragonPrices = content.upgrades.dragonUpgradeCosts;
  const std::vector<std::string> soldierKeys = [] {
    std::vector<std::string> keys;
    for (const char* kind : {"Archer", "Rifleman", "Swordman", "Spearman"})
      for (const char* stat :
           {"_damageLevel", "_attackSpeedLevel", "_attackRangeLevel", "_healthLevel"})
        keys.push_back(std::string(kind) + stat);
    for (const char* key :
         {"Tower_damageLevel", "Tower_attackSpeedLevel", "Tower_attackRangeLevel"})
      keys.emplace_back(key);
    return keys;
  }();
  constexpr int kEnergy = 100'000;
  const int startCoins = 3000;  // level 20's

  vdtest::TempDir dir;
  const fs::path data = dir.path() / "data";
  // Runs the child on a fresh store and kills it `wait` after the k-th line it prints when a
  // purchase or a victory has finished (k < 0: lets it finish); what had finished, and how long
  // the lines took.
  struct Cut {
    Finished finished;
    int lines = 0;
    std::chrono::steady_clock::duration took{};
  };
  auto run = [&](int k, std::chrono::microseconds wait) {
    fs::remove_all(data);
    fs::create_directories(data);
    {
      PrefStore seeded(data / "prefs.sqlite3");
      seeded.SetInt("tutorial", 4);
      seeded.SetInt("energy", kEnergy);
    }
    Cut cut;
    vdtest::Child child = vdtest::Spawn(VARANDEL_HELPER_purchase_flush_child, {data.string()});
    EXPECT_EQ(vdtest::ReadLine(child), "ready\n");
    const auto start = std::chrono::steady_clock::now();
    std::string printed;
    for (; k < 0 ? !WhatFinished(printed).done : cut.lines < k; ++cut.lines)
      printed += vdtest::ReadLine(child);
    cut.took = std::chrono::steady_clock::now() - start;
    std::this_thread::sleep_for(wait);
    cut.finished = WhatFinished(printed + vdtest::KillAndCollect(child));
    return cut;
  };

  // Every attempt kills the child inside what follows its k-th line (a purchase or a victory
  // has just finished): at a random moment up to two lines' time later, so that every flush of
  // every purchase is cut, twice for each k.
  const Cut whole = run(-1, {});
  ASSERT_TRUE(whole.finished.done);
  const auto perLine =
      std::chrono::duration_cast<std::chrono::microseconds>(whole.took).count() / whole.lines;
  std::mt19937 random(20261224);
  std::uniform_int_distribution<long> waitUs(0, 2 * perLine);
  for (int attempt = 0; attempt < 2 * whole.lines; ++attempt) {
    const int k = attempt / 2;
    const std::chrono::microseconds wait(waitUs(random));
    SCOPED_TRACE(Numbered("killed after line ", k) +
                 Numbered(" and us ", static_cast<int>(wait.count())));
    const Finished finished = run(k, wait).finished;
    const PrefStore disk(data / "prefs.sqlite3");

    const int s = disk.GetInt("s"), g = disk.GetInt("g");
    int bought = s + g + disk.GetInt("DragonP");
    int paid = 0;
    for (const std::string& key : soldierKeys) {
      bought += disk.GetInt(key);
      paid += PaidFor(disk.GetInt(key), prices);
    }
    const int dragonDamage = disk.GetInt("Dragon_damageLevel");
    const int dragonSpeed = disk.GetInt("Dragon_attackSpeedLevel");
    bought += dragonDamage + dragonSpeed;
    paid += PaidFor(dragonDamage, dragonPrices) + PaidFor(dragonSpeed, dragonPrices);
    for (int level = 0; level < s; ++level)
      paid += static_cast<int>(w.CostSpeed + static_cast<float>(level) * w.spdcstInc);
    for (int level = 0; level < g; ++level)
      paid += w.CostDig + level * w.gldcstInc;

    // Every payment on disk with what it bought, and every finished purchase there.
    EXPECT_EQ(kEnergy - disk.GetInt("energy", kEnergy), paid) << bought << " levels on disk";
    EXPECT_GE(bought, finished.purchases);
    EXPECT_NEAR(disk.GetFloat("WalkSpeed", w.speed), w.speed + static_cast<float>(s) * w.spdInc,
                1e-4);
    EXPECT_NEAR(disk.GetFloat("SpdLvl", w.CostSpeed),
                w.CostSpeed + static_cast<float>(s) * w.spdcstInc, 1e-3);
    EXPECT_EQ(disk.GetInt("DigCoins", w.digGold), w.digGold + g * w.gldInc);
    EXPECT_EQ(disk.GetInt("DigLvl", w.CostDig), w.CostDig + g * w.gldcstInc);
    EXPECT_EQ(disk.GetInt("Dragon_Damage", dragon.damage), dragon.damage + 6 * dragonDamage);
    EXPECT_NEAR(disk.GetFloat("Dragon_AttackSpeed", dragon.attackSpeed),
                dragon.attackSpeed - 0.2f * static_cast<float>(dragonSpeed), 1e-4);
    EXPECT_EQ(disk.GetInt("coins", startCoins) == startCoins - dragon.costDragon,
              disk.GetInt("DragonP") == 1);
    // A victory whose panel showed keeps the next level open.
    EXPECT_GE(disk.GetInt("levels_played"), finished.won);
  }
}

// ---- Grouped disk syncs: a flush commits at once, the sync waits for the store's clock ----

// The store's clock, driven by the test.
struct TestClock {
  PrefStore::Clock::time_point now{};
  std::function<PrefStore::Clock::time_point()> Reader() {
    return [this] { return now; };
  }
  void At(int ms) { now = PrefStore::Clock::time_point{} + std::chrono::milliseconds(ms); }
};

TEST_F(PrefStoreFileTest, AFlushCommitsAtOnceAndItsSyncWaitsAtMost250MsOrForAMoment) {
  TestClock clock;
  auto store = std::make_unique<PrefStore>(file_, clock.Reader());
  int coins = 0;
  enum class Do { Commit, Unchanged, Tick, Moment, Exit };
  struct Step {
    const char* what;
    int atMs;
    Do action;
    long syncs;    // the store's after the step, and the disk's since the store opened
    bool waiting;  // something committed is not yet synced
  };
  const Step steps[] = {
      {"the first commit syncs at once", 0, Do::Commit, 1, false},
      {"a commit at once after it waits", 0, Do::Commit, 1, true},
      {"and another", 100, Do::Commit, 1, true},
      {"a frame 1 ms short of 250 ms", 249, Do::Tick, 1, true},
      {"the frame at 250 ms takes it", 250, Do::Tick, 2, false},
      {"nothing committed since: no sync", 900, Do::Tick, 2, false},
      {"a moment with nothing committed", 900, Do::Moment, 2, false},
      {"a flush of nothing", 900, Do::Unchanged, 2, false},
      {"250 ms after the last sync, a commit syncs at once", 900, Do::Commit, 3, false},
      {"a commit 1 ms later waits", 901, Do::Commit, 3, true},
      {"a moment takes it at once", 902, Do::Moment, 4, false},
      {"the moment counts as the last sync", 1150, Do::Commit, 4, true},
      {"so the frame 250 ms after it syncs", 1152, Do::Tick, 5, false},
      {"a commit waiting at the exit", 1153, Do::Commit, 5, true},
      {"the exit syncs it", 1153, Do::Exit, 6, false},
  };
  // SQLite syncs the log's header when the log starts (the first commit after the store opens,
  // and after a checkpoint empties it): the disk's count is compared from the first step on.
  long diskBase = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    clock.At(step.atMs);
    switch (step.action) {
      case Do::Commit:
        store->SetInt("coins", ++coins);
        store->Flush();
        // Committed, whether synced or not: another connection reads it now.
        EXPECT_EQ(Rows(file_).at("coins"), Numbered("int integer ", coins));
        break;
      case Do::Unchanged:
        store->SetInt("coins", coins);
        store->Flush();
        break;
      case Do::Tick:
        store->Tick();
        break;
      case Do::Moment:
        store->SyncNow();
        break;
      case Do::Exit: {
        const long syncs = store->syncs();
        store.reset();
        EXPECT_EQ(syncs + 1, step.syncs);
        continue;  // closing checkpoints too, which syncs by itself
      }
    }
    EXPECT_EQ(store->syncs(), step.syncs);
    // Commits make no syncs of their own: every one the disk saw is one the store took.
    if (&step == steps) diskBase = vdbench::SyncCounter::Now().syncs - step.syncs;
    EXPECT_EQ(vdbench::SyncCounter::Now().syncs - diskBase, step.syncs);
    EXPECT_EQ(store->unsynced(), step.waiting);
  }
  EXPECT_EQ(PrefStore(file_).GetInt("coins"), coins);
}

TEST_F(PrefStoreFileTest, ABurstOfCommitsIsSyncedAtMostOnceIn250MsAndNoneWaitsLonger) {
  TestClock clock;
  PrefStore store(file_, clock.Reader());
  // Three seconds of a frame every millisecond and a commit every 7: the coins of a busy battle.
  constexpr int kMs = 3000;
  std::vector<int> syncedAt;
  int oldestWaiting = -1, longestWait = 0;
  for (int ms = 0; ms < kMs; ++ms) {
    clock.At(ms);
    const long before = store.syncs();
    if (ms % 7 == 0) {
      store.SetInt("coins", ms);
      store.Flush();
      if (oldestWaiting < 0) oldestWaiting = ms;
    }
    store.Tick();
    if (store.syncs() != before) syncedAt.push_back(ms);
    if (!store.unsynced()) oldestWaiting = -1;
    if (oldestWaiting >= 0) longestWait = std::max(longestWait, ms - oldestWaiting);
  }
  ASSERT_FALSE(syncedAt.empty());
  for (std::size_t i = 1; i < syncedAt.size(); ++i)
    EXPECT_GE(syncedAt[i] - syncedAt[i - 1], 250) << "syncs " << i - 1 << " and " << i;
  EXPECT_LT(longestWait, 250);
  EXPECT_EQ(syncedAt.size(), static_cast<std::size_t>(kMs / 250));
}

// The moments the engine hears of: losing the focus, a pause and a scene change sync what is
// committed at once; coming back does not.
TEST_F(PrefStoreFileTest, TheEnginesMomentsSyncAtOnce) {
  TestClock clock;  // stands still: only a moment can sync after the first commit
  PrefStore store(file_, clock.Reader());
  rt::Engine engine(store);
  engine.AddScene("A", [](rt::Engine&) {});
  engine.AddScene("B", [](rt::Engine&) {});
  const auto notice = [&](rt::InputEvent::Kind kind, bool flag) {
    return [&engine, kind, flag] {
      rt::InputEvent e{kind};
      e.flag = flag;
      engine.Post(e);
    };
  };
  using K = rt::InputEvent::Kind;
  struct Case {
    const char* name;
    std::function<void()> happen;
    bool syncs;
  };
  const Case cases[] = {
      {"the focus lost", notice(K::Focus, false), true},
      {"the focus back", notice(K::Focus, true), false},
      {"paused (hidden, minimised)", notice(K::Pause, true), true},
      {"resumed", notice(K::Pause, false), false},
      {"a scene change", [&engine] { engine.LoadScene("B"); }, true},
      {"a plain frame", [] {}, false},
  };
  store.SetInt("coins", 1);
  store.Flush();
  ASSERT_EQ(store.syncs(), 1);
  int coins = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.SetInt("coins", ++coins);
    store.Flush();
    ASSERT_TRUE(store.unsynced());
    const long before = store.syncs();
    c.happen();
    engine.Step(1.0 / 60);
    EXPECT_EQ(store.syncs() - before, c.syncs ? 1 : 0);
    EXPECT_EQ(store.unsynced(), !c.syncs);
    store.SyncNow();  // the next case starts from a synced store
  }
  // With nothing committed, none of them syncs.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", nothing committed");
    const long before = store.syncs();
    c.happen();
    engine.Step(1.0 / 60);
    EXPECT_EQ(store.syncs(), before);
  }
}

// A crash between a commit and its disk sync keeps the commit: what a killed process had
// committed is in the system's cache, and the file read after it has it. (A power cut, which
// loses what was not synced, cannot be made in a test.)
TEST_F(PrefStoreFileTest, AKillBetweenACommitAndItsSyncKeepsTheCommit) {
  vdtest::Child child =
      vdtest::Spawn(VARANDEL_HELPER_commit_then_wait_child, {file_.string(), "5"});
  EXPECT_EQ(vdtest::ReadLine(child), "committed 5 syncs 1 unsynced 1\n");
  vdtest::KillAndCollect(child);
  rt::LogRecorder log;
  PrefStore reopened(file_);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(reopened.All(), (Values{{"counter", 5}, {"text", std::string("v5")}}));
}

}  // namespace
