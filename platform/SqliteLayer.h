#pragma once
// The common part of a thin file-system layer (VFS) over SQLite's default one. Each file the
// layer opens is a small head of ours followed, in the same block SQLite allocates, by the
// default layer's own file; every call the layer does not change is handed to that file.
//
//   struct MyFile { rt::sqlite_layer::Head head; /* fields of the layer */ };
//   static sqlite3_vfs vfs;  // over under = DefaultLayer(), kept by the layer
//   rt::sqlite_layer::Make(vfs, under, "name", sizeof(MyFile), MyOpen);  // then register it
//   ... in MyOpen: rt::sqlite_layer::OpenBehind(under, file, sizeof(MyFile), name, ...)
#include <sqlite3.h>

#include <stdexcept>

namespace rt::sqlite_layer {

// What every file of a layer starts with; a layer's own fields follow it.
struct Head {
  sqlite3_file base;
  sqlite3_file* real;
};

inline sqlite3_file* Real(sqlite3_file* f) {
  return reinterpret_cast<Head*>(f)->real;
}

// The layer that is the default now: the one a new layer goes over. Each layer keeps its own,
// as another may have become the default since (the benchmarks' sync counter does).
inline sqlite3_vfs* DefaultLayer() {
  sqlite3_initialize();
  sqlite3_vfs* found = sqlite3_vfs_find(nullptr);
  if (found == nullptr) throw std::runtime_error("SQLite has no file system layer");
  return found;
}

// Methods that hand every call to the wrapped file's own. `real` gives their version, which
// says which of them SQLite may call; a layer replaces those it changes.
inline sqlite3_io_methods Forwarding(const sqlite3_io_methods& real) {
  sqlite3_io_methods t = real;
  t.xClose = [](sqlite3_file* f) {
    const int rc = Real(f)->pMethods->xClose(Real(f));
    f->pMethods = nullptr;
    return rc;
  };
  t.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xRead(Real(f), p, n, o);
  };
  t.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xWrite(Real(f), p, n, o);
  };
  t.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
  };
  t.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
  t.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
  };
  t.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
  t.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
  t.xCheckReservedLock = [](sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
  };
  t.xFileControl = [](sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
  };
  t.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
  t.xDeviceCharacteristics = [](sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
  };
  t.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
  };
  t.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
  };
  t.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
  t.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
  };
  t.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), o, n, out);
  };
  t.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
    return Real(f)->pMethods->xUnfetch(Real(f), o, p);
  };
  return t;
}

// Opens `under`'s file behind our head of `headSize` bytes, and gives the file the layer's
// methods (made from the real ones by `methods`) once it is open.
inline int OpenBehind(sqlite3_vfs* under, sqlite3_file* file, size_t headSize,
                      sqlite3_filename name, int flags, int* outFlags,
                      const sqlite3_io_methods* (*methods)(const sqlite3_io_methods*)) {
  auto* head = reinterpret_cast<Head*>(file);
  head->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + headSize);
  head->base.pMethods = nullptr;
  const int rc = under->xOpen(under, name, head->real, flags, outFlags);
  if (head->real->pMethods != nullptr) head->base.pMethods = methods(head->real->pMethods);
  return rc;
}

// A layer over `under`: everything but opening files stays `under`'s.
inline void Make(sqlite3_vfs& vfs, sqlite3_vfs* under, const char* name, size_t headSize,
                 int (*open)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*)) {
  vfs = *under;
  vfs.zName = name;
  vfs.szOsFile = static_cast<int>(headSize) + under->szOsFile;
  vfs.xOpen = open;
  vfs.pNext = nullptr;
}

}  // namespace rt::sqlite_layer
