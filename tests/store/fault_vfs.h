/*
 * Lets a test make SQLite's file calls fail on cue: it lists the faults, constructs the VFS and
 * then opens its database as usual. Opening wraps the default VFS's file in one with its own
 * method table; the open, read, write, lock and shared-memory map calls first look for a matching
 * fault and return its code without reaching the real file, and the rest is forwarded. File
 * methods get no VFS pointer, so they find the faults through a static pointer to the living
 * instance. Connections opened through it must be closed before it is destroyed.
 */
#pragma once
// A SQLite VFS over the default one that fails chosen calls the way the OS would (the
// result code SQLite's own unix VFS gives, and the errno it reports), registered as the
// default while it lives. One at a time.
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace store_testing {

// Once its skips are used up, a fault fails each matching call that reaches it, not just one,
// until the VFS is disarmed. With skip = 2 the first two calls pass and the third and later ones
// fail.
struct Fault {
  enum Op { Open, Read, Write, Lock, ShmMap };
  Op op;
  const char* file;  // "main", "-wal", "-journal" or "any" (ShmMap: the main file's index)
  int rc;            // what the call returns
  int sysErrno;      // what SQLite reads as the OS error
  int skip = 0;      // calls that pass before the fault starts
};

class FaultVfs {
 public:
  // The default has to be looked up before this VFS registers, or the lookup would find this one.
  // Copying its whole table keeps the entries not replaced here, such as deleting files, on the
  // default's own functions.
  explicit FaultVfs(std::vector<Fault> faults) : faults_(std::move(faults)) {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    vfs_.zName = "fault";
    // SQLite allocates this many bytes for each file, so it must cover the wrapper and the real
    // file placed right behind it.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &FaultVfs::XOpen;
    vfs_.xGetLastError = &FaultVfs::XGetLastError;
    active_ = this;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FaultVfs() {
    sqlite3_vfs_unregister(&vfs_);
    // Registering the base again makes it the default explicitly, whichever VFS SQLite picked when
    // this one was removed.
    sqlite3_vfs_register(base_, 1);
    active_ = nullptr;
  }
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  int hits = 0;       // faults injected so far
  bool armed = true;  // false: every call passes

 private:
  // The base member must stay first: SQLite only holds a pointer to it, and Of() casts that
  // pointer back to the whole wrapper.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
    const char* kind;
  };

  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real; }

  // The fault for this call, if one applies: sets the OS error and counts the hit.
  static const Fault* Hit(Fault::Op op, const char* kind) {
    FaultVfs* v = active_;
    if (v == nullptr || !v->armed) return nullptr;
    // The list is searched in order and the first fault that fires wins; those after it don't see
    // the call, so their skips aren't counted down by it.
    for (Fault& f : v->faults_) {
      if (f.op != op || (std::strcmp(f.file, "any") != 0 && std::strcmp(f.file, kind) != 0)) continue;
      if (f.skip > 0) {
        --f.skip;
        // A skipped fault doesn't end the search: a later entry for the same call may still fire.
        continue;
      }
      ++v->hits;
      v->lastErrno_ = f.sysErrno;
      errno = f.sysErrno;
      return &f;
    }
    return nullptr;
  }

  static int XOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* self = static_cast<FaultVfs*>(vfs->pAppData);
    File* f = Of(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    // Whatever is neither the main database nor its WAL counts as "-journal", temporary files
    // included.
    f->kind = (flags & SQLITE_OPEN_MAIN_DB) ? "main" : (flags & SQLITE_OPEN_WAL) ? "-wal" : "-journal";
    // SQLite calls xClose after a failed open if the methods are set, so they must be null when an
    // injected fault returns early.
    file->pMethods = nullptr;
    if (const Fault* fault = Hit(Fault::Open, f->kind)) return fault->rc;
    int rc = self->base_->xOpen(self->base_, name, f->real, flags, outFlags);
    // This goes by the real file's methods, not by rc: if the base set them despite an error, the
    // close must still reach it.
    if (f->real->pMethods != nullptr) file->pMethods = &kMethods;
    return rc;
  }
  static int XGetLastError(sqlite3_vfs* vfs, int n, char* out) {
    auto* self = static_cast<FaultVfs*>(vfs->pAppData);
    // An injected error is reported once and then cleared, so later queries get the base's own
    // answer again.
    if (self->lastErrno_ != 0) {
      const int e = self->lastErrno_;
      self->lastErrno_ = 0;
      return e;
    }
    return self->base_->xGetLastError(self->base_, n, out);
  }

  // Only the real file is closed; the memory of both belongs to SQLite.
  static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
  static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
    if (const Fault* fault = Hit(Fault::Read, Of(f)->kind)) return fault->rc;
    return Real(f)->pMethods->xRead(Real(f), p, n, o);
  }
  static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    if (const Fault* fault = Hit(Fault::Write, Of(f)->kind)) return fault->rc;
    return Real(f)->pMethods->xWrite(Real(f), p, n, o);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
  static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
  static int LockFile(sqlite3_file* f, int level) {
    if (const Fault* fault = Hit(Fault::Lock, Of(f)->kind)) return fault->rc;
    return Real(f)->pMethods->xLock(Real(f), level);
  }
  static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
  static int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
  static int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
  static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
  static int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
  static int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    if (const Fault* fault = Hit(Fault::ShmMap, Of(f)->kind)) return fault->rc;
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
  }
  static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
  static int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
  static int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return Real(f)->pMethods->xFetch(Real(f), o, n, p);
  }
  static int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

  // Version 3 tells SQLite that the shared-memory and fetch entries are present. The entries are
  // positional and must keep the order of sqlite3_io_methods.
  static constexpr sqlite3_io_methods kMethods = {
      3,        &Close,        &Read,         &Write,    &Truncate,    &Sync,   &FileSize,
      &LockFile, &Unlock,      &CheckReservedLock, &FileControl, &SectorSize, &DeviceCharacteristics,
      &ShmMap,  &ShmLock,      &ShmBarrier,   &ShmUnmap, &Fetch,       &Unfetch};

  std::vector<Fault> faults_;
  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  int lastErrno_ = 0;
  static inline FaultVfs* active_ = nullptr;
};

}  // namespace store_testing
