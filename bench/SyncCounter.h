#pragma once
// Counts the disk syncs SQLite makes, and the wall time spent waiting for them, by putting a thin
// layer over the default file system layer (VFS) of SQLite: every file the preference store
// opens afterwards goes through it. For benchmarks that want to say how much of their wall time
// is the disk. The store's own layer (which grows its log in chunks) sits over whichever layer
// is the default when the first store opens: install this one before that, or it sees nothing.
//
//   vdbench::SyncCounter::Install();            // once, before the first store opens
//   const auto before = vdbench::SyncCounter::Now();
//   ...
//   const auto spent = vdbench::SyncCounter::Now() - before;  // .syncs, .seconds
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace vdbench {

class SyncCounter {
 public:
  struct Totals {
    long syncs = 0;
    double seconds = 0;
    Totals operator-(const Totals& o) const { return {syncs - o.syncs, seconds - o.seconds}; }
  };

  static void Install() {
    static bool installed = false;
    if (installed) return;
    sqlite3_initialize();
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    if (real == nullptr) throw std::runtime_error("SQLite has no file system layer");
    Real() = real;
    static sqlite3_vfs vfs;
    vfs = *real;  // everything but opening files is the real layer's
    vfs.zName = "varandel-sync-counter";
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.xOpen = Open;
    vfs.pNext = nullptr;
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK)
      throw std::runtime_error("cannot install the sync counter");
    installed = true;
  }

  static Totals Now() { return Count(); }

 private:
  // Our part of an open file; the real layer's part follows it in the same block.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };

  static sqlite3_vfs*& Real() {
    static sqlite3_vfs* real = nullptr;
    return real;
  }
  static Totals& Count() {
    static Totals totals;
    return totals;
  }
  static sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* outFlags) {
    auto* ours = reinterpret_cast<File*>(file);
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->base.pMethods = nullptr;
    const int rc = Real()->xOpen(Real(), name, ours->real, flags, outFlags);
    if (ours->real->pMethods != nullptr) ours->base.pMethods = Methods(ours->real->pMethods);
    return rc;
  }

  // Methods that pass every call on to the real file's own, counting its syncs.
  static const sqlite3_io_methods* Methods(const sqlite3_io_methods* real) {
    static bool made = false;
    static sqlite3_io_methods table;
    if (!made) {
      made = true;
      table = *real;  // its version: which of the methods below SQLite may call
      table.xClose = [](sqlite3_file* f) {
        const int rc = R(f)->pMethods->xClose(R(f));
        f->pMethods = nullptr;
        return rc;
      };
      table.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
        return R(f)->pMethods->xRead(R(f), p, n, o);
      };
      table.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
        return R(f)->pMethods->xWrite(R(f), p, n, o);
      };
      table.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        return R(f)->pMethods->xTruncate(R(f), size);
      };
      table.xSync = [](sqlite3_file* f, int flags) {
        const auto start = std::chrono::steady_clock::now();
        const int rc = R(f)->pMethods->xSync(R(f), flags);
        Count().seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++Count().syncs;
        return rc;
      };
      table.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        return R(f)->pMethods->xFileSize(R(f), size);
      };
      table.xLock = [](sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); };
      table.xUnlock = [](sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); };
      table.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return R(f)->pMethods->xCheckReservedLock(R(f), out);
      };
      table.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return R(f)->pMethods->xFileControl(R(f), op, arg);
      };
      table.xSectorSize = [](sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); };
      table.xDeviceCharacteristics = [](sqlite3_file* f) {
        return R(f)->pMethods->xDeviceCharacteristics(R(f));
      };
      table.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return R(f)->pMethods->xShmMap(R(f), page, size, extend, out);
      };
      table.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
      };
      table.xShmBarrier = [](sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); };
      table.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
        return R(f)->pMethods->xShmUnmap(R(f), deleteFlag);
      };
      table.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
        return R(f)->pMethods->xFetch(R(f), o, n, out);
      };
      table.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
        return R(f)->pMethods->xUnfetch(R(f), o, p);
      };
    }
    return &table;
  }
};

}  // namespace vdbench
