#include "platform/PrefStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/Log.h"
#include "platform/SqliteLayer.h"

// The desktop's backend of the preference store: one SQLite table in the data folder.
//
// Durability: a write-ahead log (journal_mode=WAL) with synchronous=NORMAL. A flush appends its
// pages to the -wal file and commits there without waiting for the disk: a killed process loses
// nothing committed, since the pages are in the system's cache the moment write() returns, and
// the next open replays the committed frames of the log and ignores a torn last one (so a kill
// at any moment, even mid-commit, leaves the old or the new state, never a payment without its
// purchase). The sync of the log that makes commits survive a power cut is the front's Sync(),
// grouped (at most one each 250 ms, and at the game's moments): a power cut loses at most the
// commits since that sync and, the log being checksummed frame by frame, never corrupts the
// store. The pages reach the main file at checkpoints, which SQLite runs now and then (syncing
// the log and the file) and when the last connection closes (the -wal file is then removed, so
// a closed store is one plain file that a player can copy or open with the sqlite3 shell).
// Coins and energy flush at every kill and delivery, so the processor time of a flush matters:
// the statements a flush runs are prepared once per connection, and a changed value is updated in
// place (one page of the log) rather than deleted and inserted again (its key's index page too).
// The log grows in chunks (growing_log below), so that sync is of an overwrite, not of a file
// that grows.
// SQLite checkpoints by itself once the log holds 1,000 pages, inside whichever commit crosses
// that; the store also checkpoints when it opens, a quiet moment, so what a killed session left
// in the log does not bring that forward into a battle.

namespace rt {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
    "type TEXT NOT NULL CHECK (type IN ('int','float','string')), value NOT NULL)";

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

std::string Describe(sqlite3* db, int code) {
  // SQLite's own words for a moved file ("readonly database") would send a player looking for
  // file permissions.
  if (code == SQLITE_READONLY_DBMOVED) return "the file was removed or replaced while in use";
  std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  // "disk I/O error" alone does not say whether the disk is full or the file is gone.
  const int primary = code & 0xff;
  const int system = db != nullptr ? sqlite3_system_errno(db) : 0;
  if (system != 0 &&
      (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN))
    text += " (" + std::error_code(system, std::generic_category()).message() + ")";
  return text;
}

class SqlError : public std::runtime_error {
 public:
  SqlError(sqlite3* db, int code) : std::runtime_error(Describe(db, code)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

void Check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw SqlError(db, rc);
}

void Exec(sqlite3* db, const char* sql) {
  Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  Check(db, sqlite3_prepare_v2(db, sql, -1, &raw, nullptr));
  return Statement(raw);
}

// Runs a kept statement to its end and makes it ready for the next run, even when it fails.
void Run(sqlite3* db, sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    SqlError error(db, rc);  // before the reset, which may change what the connection says
    sqlite3_reset(statement);
    throw error;
  }
  sqlite3_reset(statement);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = sqlite3_column_text(statement, column);
  const int bytes = sqlite3_column_bytes(statement, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

// Strings are bound without a copy: they outlive the statement step. nullptr is SQLITE_STATIC,
// spelled out because the macro is an old-style cast.
void BindText(sqlite3* db, sqlite3_stmt* statement, int index, std::string_view text) {
  Check(db, sqlite3_bind_text64(statement, index, text.data(), text.size(), nullptr, SQLITE_UTF8));
}

bool IsDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite would happily try to replay a hot journal into any file it opens; a file that does not
// even start like a database is rejected before SQLite touches it.
std::optional<std::string> CheckHeader(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec || size == 0) return std::nullopt;  // missing or empty: a fresh store
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;  // let SQLite report why it cannot be read
  static constexpr std::string_view kMagic{"SQLite format 3\0", 16};
  std::array<char, 16> head{};
  in.read(head.data(), head.size());
  if (in.gcount() != static_cast<std::streamsize>(head.size()) ||
      std::string_view(head.data(), head.size()) != kMagic)
    return "it is not an SQLite database";
  return std::nullopt;
}

std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::array<char, 32> text{};
  const std::size_t length = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &utc);
  return std::string(text.data(), length);
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path result = file;
  result += std::string(suffix);
  return result;
}

constexpr std::array<std::string_view, 3> kSideFiles{"-journal", "-wal", "-shm"};

// Moves a damaged store (and its journal/WAL side files, which belong to it and would confuse
// the fresh one) to "<file>.corrupt-<UTC time>[-n]". Never replaces an existing file.
fs::path MoveAside(const fs::path& file) {
  const fs::path base = WithSuffix(file, ".corrupt-" + UtcStamp());
  fs::path target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(fs::symlink_status(target, ec)); ++n)
    target = WithSuffix(WithSuffix(base, "-"), std::to_string(n));
  fs::rename(file, target, ec);
  if (ec)
    throw std::runtime_error("cannot move the damaged preference store " + file.string() +
                             " aside to " + target.string() + ": " + ec.message());
  for (std::string_view side : kSideFiles) {
    const fs::path from = WithSuffix(file, side);
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, WithSuffix(target, side), ec);
    if (ec) throw std::runtime_error("cannot move " + from.string() + " aside: " + ec.message());
  }
  return target;
}

// Empty when the prefs table has exactly the columns this code reads and writes.
std::optional<std::string> CheckSchema(sqlite3* db) {
  auto table =
      Prepare(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'");
  Check(db, sqlite3_step(table.get()));
  if (sqlite3_column_int(table.get(), 0) != 1) return "it has no prefs table";

  struct Column {
    std::string_view name, type;
    int notNull, primaryKey;
  };
  static constexpr std::array<Column, 3> kExpected{{
      {"key", "TEXT", 1, 1},
      {"type", "TEXT", 1, 0},
      {"value", "", 1, 0},
  }};
  auto info =
      Prepare(db, "SELECT name, upper(type), \"notnull\", pk FROM pragma_table_info('prefs')");
  std::size_t count = 0;
  for (int rc; (rc = sqlite3_step(info.get())) == SQLITE_ROW; ++count) {
    if (count >= kExpected.size()) return "its prefs table has other columns";
    const Column& want = kExpected[count];
    if (ColumnText(info.get(), 0) != want.name || ColumnText(info.get(), 1) != want.type ||
        sqlite3_column_int(info.get(), 2) != want.notNull ||
        sqlite3_column_int(info.get(), 3) != want.primaryKey)
      return "its prefs table has other columns";
  }
  if (count != kExpected.size()) return "its prefs table has other columns";
  // Only the table and its key's index: a trigger would run on every save, a view or another
  // table is nothing this game made.
  auto others = Prepare(db,
                        "SELECT type, name FROM sqlite_master WHERE NOT (type = 'table' AND name = "
                        "'prefs') AND NOT (type = 'index' AND name = 'sqlite_autoindex_prefs_1')");
  if (sqlite3_step(others.get()) == SQLITE_ROW)
    return "it holds a " + ColumnText(others.get(), 0) + " \"" + ColumnText(others.get(), 1) +
           "\" that this game never makes";
  return std::nullopt;
}

// Why a hand-seeded value does not fit its declared type, or empty when it fits.
std::optional<std::string> Decode(std::string_view type, sqlite3_stmt* row, int column,
                                  PrefValue& out) {
  const int storage = sqlite3_column_type(row, column);
  if (type == "int") {
    if (storage != SQLITE_INTEGER) return "the value is not an integer";
    const sqlite3_int64 value = sqlite3_column_int64(row, column);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
      return "the integer does not fit in 32 bits";
    out = static_cast<int>(value);
  } else if (type == "float") {
    // A whole number typed into the sqlite3 shell ("1") is a fine float.
    if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return "the value is not a number";
    const double value = sqlite3_column_double(row, column);
    if (std::isfinite(value) && std::abs(value) > std::numeric_limits<float>::max())
      return "the number does not fit in a float";
    out = static_cast<float>(value);
  } else if (type == "string") {
    if (storage != SQLITE_TEXT) return "the value is not text";
    out = ColumnText(row, column);
  } else {
    return "the type '" + std::string(type) + "' is unknown";
  }
  return std::nullopt;
}

// The write-ahead log grows in zero-filled chunks, so that a flush mostly overwrites blocks the
// file already has: syncing a write that extends a file also commits the file system's journal
// for the new size, about twice the cost of syncing an overwrite. A chunk is made durable by
// the first sync of the log after the write that needed it, so that one sync is the dearer kind
// and the next chunk's worth are not. A zero
// frame can never be replayed (its page number, 0, marks it invalid before any checksum is
// looked at), so the log reads exactly as one that ends where SQLite stopped writing: the same
// as the stale frames SQLite itself leaves after a log restart. Only the log's own files go
// through this layer; every other file is the default layer's, unwrapped.
namespace growing_log {

// The log at least doubles when it grows, in whole chunks: a session of a few flushes writes
// little, a long battle's log grows a few times (one sync each of the dearer kind).
constexpr sqlite3_int64 kChunk = 64 * 1024;

// Our part of an open log; the default layer's file follows it in the same block.
struct File {
  sqlite_layer::Head head;
  sqlite3_int64 size;  // bytes known to be in the file; others may only have added to them
};

sqlite3_vfs*& Under() {
  static sqlite3_vfs* under = nullptr;
  return under;
}

// Called before a write that would end past `end`, by the writer that holds the log's write
// lock: nobody else writes the log meanwhile, and nothing lies past its end. Best effort: when
// the chunk does not fit (a full disk) the file goes back to its size and the write is tried
// as it came.
void Grow(File& file, sqlite3_int64 end) {
  sqlite3_file* real = file.head.real;
  sqlite3_int64 size = 0;
  if (real->pMethods->xFileSize(real, &size) != SQLITE_OK) return;
  file.size = size;
  if (end <= size) return;
  const sqlite3_int64 target = (std::max(end, 2 * size) + kChunk - 1) / kChunk * kChunk;
  static constexpr std::array<char, 64 * 1024> kZeros{};
  bool grown = true;
  for (sqlite3_int64 at = size; grown && at < target; at += kZeros.size()) {
    const auto n = static_cast<int>(std::min<sqlite3_int64>(kZeros.size(), target - at));
    grown = real->pMethods->xWrite(real, kZeros.data(), n, at) == SQLITE_OK;
  }
  if (grown) {
    file.size = target;
    return;
  }
  real->pMethods->xTruncate(real, size);
}

const sqlite3_io_methods* Methods(const sqlite3_io_methods* real) {
  static const sqlite3_io_methods table = [real] {
    sqlite3_io_methods t = sqlite_layer::Forwarding(*real);
    t.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
      auto& file = *reinterpret_cast<File*>(f);
      if (o + n > file.size) Grow(file, o + n);
      return sqlite_layer::Real(f)->pMethods->xWrite(sqlite_layer::Real(f), p, n, o);
    };
    t.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      const int rc = sqlite_layer::Real(f)->pMethods->xTruncate(sqlite_layer::Real(f), size);
      auto& file = *reinterpret_cast<File*>(f);
      file.size = std::min(file.size, size);
      return rc;
    };
    return t;
  }();
  return &table;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  // Anything but the log is the default layer's own file, in the block SQLite gave us.
  if ((flags & SQLITE_OPEN_WAL) == 0) return Under()->xOpen(Under(), name, file, flags, outFlags);
  const int rc =
      sqlite_layer::OpenBehind(Under(), file, sizeof(File), name, flags, outFlags, Methods);
  auto& ours = *reinterpret_cast<File*>(file);
  sqlite3_file* real = ours.head.real;
  if (rc == SQLITE_OK && real->pMethods != nullptr &&
      real->pMethods->xFileSize(real, &ours.size) != SQLITE_OK)
    ours.size = 0;  // the first write finds out
  return rc;
}

// The layer's name for sqlite3_open_v2; made over the default layer of the first call.
const char* Name() {
  static const char* const name = [] {
    static sqlite3_vfs vfs;
    Under() = sqlite_layer::DefaultLayer();
    sqlite_layer::Make(vfs, Under(), "varandel-growing-log", sizeof(File), Open);
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK)
      throw std::runtime_error("cannot register the store's file system layer");
    return vfs.zName;
  }();
  return name;
}

}  // namespace growing_log

class SqliteBackend final : public PrefBackend {
 public:
  explicit SqliteBackend(fs::path path) : file(std::move(path)) {}

  // Opens the file and loads it; a damaged one is moved aside and replaced by an empty store.
  void Start(Loaded& loaded) {
    if (auto damage = Open(loaded)) {
      loaded = {};
      const fs::path moved = MoveAside(file);
      Log::Error("the preference store " + file.string() + " is damaged (" + *damage +
                 "); moved it aside to " + moved.string() + " and starting with no preferences");
      if (auto again = Open(loaded))
        throw std::runtime_error("cannot create a fresh preference store " + file.string() + ": " +
                                 *again);
    }
  }

  bool Commit(const Changes& changes) override {
    try {
      if (reconnect) Reconnect();
      Write(changes, rewrite);
      rewrite = false;
      return true;
    } catch (const std::exception& error) {
      if (db && sqlite3_get_autocommit(db.get()) == 0)
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      if (const auto* sql = dynamic_cast<const SqlError*>(&error);
          sql != nullptr && sql->code() == SQLITE_READONLY_DBMOVED)
        reconnect = true;
      Log::Error("could not save the preferences to " + file.string() + ": " + error.what() +
                 " (will retry at the next save)");
      return false;
    }
  }

  // The log's pages since the last sync, to the disk. In the rollback journal's mode (a folder
  // that cannot hold the log's shared memory) every commit syncs by itself.
  void Sync() override {
    if (!db || !wal) return;
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK ||
        log == nullptr || log->pMethods == nullptr)
      return;  // no log open: nothing was committed into one
    if (const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL); rc != SQLITE_OK)
      Log::Error("could not sync the preferences to the disk in " + file.string() + ": " +
                 Describe(nullptr, rc));
  }

 private:
  // What a flush runs, prepared once per connection (parsing SQL cost more than the write).
  struct Statements {
    Statement begin, commit, clear, upsert, remove;
  };

  fs::path file;
  Connection db;
  std::optional<Statements> statements;  // after db: finalized before the connection closes
  bool wal = false;
  // The file was removed or replaced under us: write everything to whatever is there now.
  bool reconnect = false;
  bool rewrite = false;

  // Opens `file` (creating it when missing) and loads its rows into `into`. Returns why the
  // file is not a store; throws std::runtime_error when it cannot be used for other reasons.
  std::optional<std::string> Open(Loaded& into) {
    if (auto damage = CheckHeader(file)) return damage;
    std::error_code sizeError;
    const bool empty = fs::file_size(file, sizeError) == 0 || sizeError;  // or missing
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                   growing_log::Name());
    Connection connection(raw);
    if (rc != SQLITE_OK)
      throw std::runtime_error("cannot open the preference store " + file.string() + ": " +
                               (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    sqlite3* handle = connection.get();
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, 2000);
    try {
      // Only reads until the file is known to be a store: a damaged file is kept as it was.
      Exec(handle, "PRAGMA synchronous = EXTRA");
      wal = false;
      auto objects = Prepare(handle, "SELECT count(*) FROM sqlite_master");
      Check(handle, sqlite3_step(objects.get()));
      const bool fresh = sqlite3_column_int(objects.get(), 0) == 0;
      objects.reset();
      if (!fresh) {
        if (auto wrong = CheckSchema(handle)) return wrong;
        auto check = Prepare(handle, "PRAGMA quick_check(1)");
        Check(handle, sqlite3_step(check.get()));
        if (std::string verdict = ColumnText(check.get(), 0); verdict != "ok")
          return "quick_check: " + verdict;
      }
      if (fresh && empty) {
        wal = CreateInPlace(handle);
      } else {
        wal = UseWriteAheadLog(handle);
        if (fresh) Exec(handle, kCreateTable);
      }
      Load(handle, into);
      // A quiet moment: what a killed session left in the log goes into the file now (a fresh
      // store's log holds only its table, and moving that would cost two more syncs). Passive,
      // so a reader elsewhere (the sqlite3 shell) never makes the start wait.
      if (!fresh)
        sqlite3_wal_checkpoint_v2(handle, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      // The table's check on the type names stays in the file for whoever else writes to it;
      // ours are the three constants bound below, and checking them on every write would
      // build two temporary tables each time (the check is compiled into the statements, so
      // this comes before they are prepared).
      Exec(handle, "PRAGMA ignore_check_constraints = ON");
      statements = Statements{
          Prepare(handle, "BEGIN IMMEDIATE"),
          Prepare(handle, "COMMIT"),
          Prepare(handle, "DELETE FROM prefs"),
          Prepare(handle,
                  "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO "
                  "UPDATE SET type = excluded.type, value = excluded.value"),
          Prepare(handle, "DELETE FROM prefs WHERE key = ?1"),
      };
    } catch (const SqlError& error) {
      statements.reset();
      if (IsDamage(error.code())) return error.what();
      throw std::runtime_error("cannot open the preference store " + file.string() + ": " +
                               error.what());
    }
    db = std::move(connection);
    return std::nullopt;
  }

  void Close() {
    statements.reset();
    db.reset();
  }

  // Where the folder cannot hold the log's shared memory SQLite keeps the rollback journal;
  // that one needs EXTRA (a sync of the folder after the journal goes) to survive a power cut.
  static bool UseWriteAheadLog(sqlite3* handle) {
    auto mode = Prepare(handle, "PRAGMA journal_mode = WAL");
    Check(handle, sqlite3_step(mode.get()));
    const bool inLog = ColumnText(mode.get(), 0) == "wal";
    mode.reset();
    // NORMAL: commits do not sync; the front's grouped Sync() and the checkpoints do.
    if (inLog) Exec(handle, "PRAGMA synchronous = NORMAL");
    return inLog;
  }

  // An empty file has nothing a journal could restore, so the store is made straight in it,
  // its table and the header that marks it as a write-ahead-log store, with one sync at the end
  // (in place of one for the header and two for the table's commit in the log): a power cut
  // before that leaves it empty, whole or torn, and a torn one is moved aside at the next start
  // with nothing in it lost.
  static bool CreateInPlace(sqlite3* handle) {
    Exec(handle, "PRAGMA journal_mode = OFF");
    Exec(handle, "PRAGMA synchronous = OFF");
    Exec(handle, kCreateTable);
    const bool inLog = UseWriteAheadLog(handle);
    if (!inLog) {
      Exec(handle, "PRAGMA journal_mode = DELETE");  // never left without a journal
      Exec(handle, "PRAGMA synchronous = EXTRA");
    }
    sqlite3_file* made = nullptr;
    Check(handle, sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &made));
    if (made == nullptr || made->pMethods == nullptr)
      throw std::runtime_error("the new file is not open");
    Check(handle, made->pMethods->xSync(made, SQLITE_SYNC_NORMAL));
    return inLog;
  }

  void Load(sqlite3* handle, Loaded& into) {
    auto rows = Prepare(handle, "SELECT key, type, value FROM prefs");
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
      std::string key = ColumnText(rows.get(), 0);
      PrefValue value;
      auto unfit = Decode(ColumnText(rows.get(), 1), rows.get(), 2, value);
      if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT) unfit = "the key is not text";
      if (unfit) {
        Log::Error("skipped the preference \"" + key + "\" in " + file.string() + ": " + *unfit);
        into.unread.insert(std::move(key));
        continue;
      }
      into.values.insert_or_assign(std::move(key), std::move(value));
    }
    Check(handle, rc);
  }

  void Reconnect() {
    Close();
    Loaded ignored;  // memory is the truth; whatever is in the file now gets replaced
    if (auto damage = Open(ignored)) {
      const fs::path moved = MoveAside(file);
      Log::Error("the preference store " + file.string() + " is damaged (" + *damage +
                 "); moved it aside to " + moved.string());
      if (auto again = Open(ignored)) throw std::runtime_error(*again);
    }
    reconnect = false;
    rewrite = true;
  }

  void Bind(sqlite3* handle, sqlite3_stmt* upsert, const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) {
      BindText(handle, upsert, 2, "int");
      Check(handle, sqlite3_bind_int(upsert, 3, *i));
    } else if (const float* f = std::get_if<float>(&value)) {
      BindText(handle, upsert, 2, "float");
      Check(handle, sqlite3_bind_double(upsert, 3, static_cast<double>(*f)));
    } else {
      BindText(handle, upsert, 2, "string");
      BindText(handle, upsert, 3, std::get<std::string>(value));
    }
  }

  // `everything`: the file was replaced, so all of memory is written into it, not only the
  // changes.
  void Write(const Changes& changes, bool everything) {
    sqlite3* handle = db.get();
    Statements& run = *statements;
    // With a write-ahead log SQLite would go on committing into the log of a file that is
    // gone from the folder, and the next start would never see those rows.
    int moved = 0;
    Check(handle, sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved));
    if (moved != 0) throw SqlError(handle, SQLITE_READONLY_DBMOVED);
    Run(handle, run.begin.get());
    if (changes.clearAll || everything) Run(handle, run.clear.get());
    if (everything) {
      for (const auto& [key, value] : changes.all) {
        BindText(handle, run.upsert.get(), 1, key);
        Bind(handle, run.upsert.get(), value);
        Run(handle, run.upsert.get());
      }
    } else {
      for (const auto& [key, change] : changes.changed) {
        sqlite3_stmt* statement = change ? run.upsert.get() : run.remove.get();
        BindText(handle, statement, 1, key);
        if (change) Bind(handle, statement, *change);
        Run(handle, statement);
      }
    }
    Run(handle, run.commit.get());
  }
};

}  // namespace

std::unique_ptr<PrefBackend> OpenPrefBackend(const std::filesystem::path& file,
                                             PrefBackend::Loaded& loaded) {
  auto backend = std::make_unique<SqliteBackend>(file);
  backend->Start(loaded);
  return backend;
}

}  // namespace rt
