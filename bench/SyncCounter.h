#pragma once
// Counts the disk syncs SQLite makes, and the wall time spent waiting for them, by putting a thin
// layer over the default file system layer (VFS) of SQLite: every file the preference store
// opens afterwards goes through it. For benchmarks (and tests) that want to say how many syncs
// their work made and how much of their wall time is the disk. The store's own layer (which
// grows its log in chunks) sits over whichever layer is the default when the first store
// opens, so this one must be there before that: a program that includes this header has it
// installed before main() runs, whatever order its cases run in.
//
//   const auto before = vdbench::SyncCounter::Now();
//   ...
//   const auto spent = vdbench::SyncCounter::Now() - before;  // .syncs, .seconds
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "platform/SqliteLayer.h"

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
    Under() = rt::sqlite_layer::DefaultLayer();
    static sqlite3_vfs vfs;
    rt::sqlite_layer::Make(vfs, Under(), "varandel-sync-counter", sizeof(rt::sqlite_layer::Head),
                           Open);
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK)
      throw std::runtime_error("cannot install the sync counter");
    installed = true;
  }

  static Totals Now() { return Count(); }

 private:
  static sqlite3_vfs*& Under() {
    static sqlite3_vfs* under = nullptr;
    return under;
  }
  static Totals& Count() {
    static Totals totals;
    return totals;
  }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* outFlags) {
    return rt::sqlite_layer::OpenBehind(Under(), file, sizeof(rt::sqlite_layer::Head), name, flags,
                                        outFlags, Methods);
  }

  // Methods that pass every call on to the real file's own, counting its syncs.
  static const sqlite3_io_methods* Methods(const sqlite3_io_methods* real) {
    static const sqlite3_io_methods table = [real] {
      sqlite3_io_methods t = rt::sqlite_layer::Forwarding(*real);
      t.xSync = [](sqlite3_file* f, int flags) {
        const auto start = std::chrono::steady_clock::now();
        const int rc = rt::sqlite_layer::Real(f)->pMethods->xSync(rt::sqlite_layer::Real(f), flags);
        Count().seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++Count().syncs;
        return rc;
      };
      return t;
    }();
    return &table;
  }
};

// Installed while the program starts, before any of its code can open a store.
inline const bool kSyncCounterInstalled = (SyncCounter::Install(), true);

}  // namespace vdbench
