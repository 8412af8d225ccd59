#include "programmer/file_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>

#include "framework/rc_object.h"

namespace {

// The stream's count may be taken and dropped on several threads.
struct RCObjectMultiThreadModel {
  static int32_t Increment(int32_t* p) { return std::atomic_ref<int32_t>(*p).fetch_add(1) + 1; }
  static int32_t Decrement(int32_t* p) { return std::atomic_ref<int32_t>(*p).fetch_sub(1) - 1; }
};

constexpr uint32_t kCopyBufferSize = 0x100000;

int64_t Nanoseconds(const struct statx_timestamp& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Sharing modes become advisory locks: an opener that shares everything
// takes none, readers that only keep writers out share a lock with each
// other, and everything else holds the file alone.
int LockFor(uint32_t access, uint32_t sharing) {
  if (sharing == STGM_SHARE_DENY_NONE) return 0;
  if (sharing == STGM_SHARE_DENY_WRITE && access == STGM_READ) return LOCK_SH;
  return LOCK_EX;
}

class FileStream : public RCObjectRootEx<RCObjectMultiThreadModel>,
                   public InterfaceImpl<IStream, IPersistFile> {
 public:
  FileStream() = default;
  FileStream(int fd, uint32_t mode, std::string name, std::string absolute, uint64_t position)
      : mode_(mode), fd_(fd), name_(std::move(name)), absolute_(std::move(absolute)),
        position_(position) {}

  ~FileStream() override {
    if (fd_ < 0) return;
    ::close(fd_);
    if (mode_ & STGM_DELETEONRELEASE) ::unlink(absolute_.c_str());
  }

  // The reference handed out belongs to the caller; only the object's own
  // count is touched here.
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IStream || iid == IID_IUnknown) {
      *out = static_cast<IStream*>(this);
    } else if (iid == IID_IPersistFile) {
      *out = static_cast<IPersistFile*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    static_cast<InterfaceImplBase*>(this)->InternalAddRef();
    return S_OK;
  }

  // IPersistFile
  HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT Load(std::string_view file_name, uint32_t mode) override;
  HRESULT Save(std::string_view, bool) override { return E_NOTIMPL; }
  HRESULT SaveCompleted(std::string_view) override { return E_NOTIMPL; }
  HRESULT GetCurFile(std::string* file_name) override {
    if (!file_name) return E_POINTER;
    try {
      *file_name = name_;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  // ISequentialStream
  HRESULT Read(void* buffer, uint32_t count, uint32_t* read) override;
  HRESULT Write(const void* buffer, uint32_t count, uint32_t* written) override;

  // IStream
  HRESULT Seek(int64_t move, uint32_t origin, uint64_t* new_position) override;
  HRESULT SetSize(uint64_t) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream* destination, uint64_t count, uint64_t* read, uint64_t* written) override;
  HRESULT Commit(uint32_t) override { return E_NOTIMPL; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(uint64_t, uint64_t, uint32_t) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(uint64_t, uint64_t, uint32_t) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG* stat, uint32_t flags) override;
  HRESULT Clone(Ref<IStream>* out) override;

 private:
  uint32_t mode_ = 0;
  int fd_ = -1;
  bool dirty_ = false;
  // The name as given to Load, handed back by GetCurFile and Stat; the file
  // is opened, and deleted on release, by its absolute form, so a later
  // change of the working folder cannot make it reach another file.
  std::string name_;
  std::string absolute_;
  // Each stream, a clone included, keeps its own position.
  uint64_t position_ = 0;
};

HRESULT FileStream::Load(std::string_view file_name, uint32_t mode) {
  if (fd_ >= 0) return STG_E_INUSE;

  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const uint32_t access = mode & 0xF;
  switch (access) {
    case STGM_READ: flags |= O_RDONLY; break;
    case STGM_WRITE: flags |= O_WRONLY; break;
    case STGM_READWRITE: flags |= O_RDWR; break;
    default: return E_INVALIDARG;
  }
  const uint32_t sharing = mode & 0xF0;
  if (sharing < STGM_SHARE_EXCLUSIVE || sharing > STGM_SHARE_DENY_NONE) return E_INVALIDARG;
  const bool create = (mode & STGM_CREATE) != 0;
  if (create) {
    flags |= O_CREAT;
    // A read-only descriptor cannot be cut after the lock is taken.
    if (access == STGM_READ) flags |= O_TRUNC;
  }

  std::string name;
  std::string absolute;
  try {
    name.assign(file_name);
    std::error_code ec;
    absolute = std::filesystem::absolute(name, ec).string();
    if (ec) return STG_E_ACCESSDENIED;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  // Opened without blocking so that a FIFO cannot hang the caller, and only
  // regular files are taken, as the platform's file open would.
  const int fd = ::open(absolute.c_str(), flags, 0666);
  if (fd < 0) return STG_E_ACCESSDENIED;
  struct stat st;
  const int lock = LockFor(access, sharing);
  const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 &&
                      (lock == 0 || ::flock(fd, lock | LOCK_NB) == 0) &&
                      (!create || access == STGM_READ || ::ftruncate(fd, 0) == 0);
  if (!usable) {
    ::close(fd);
    return STG_E_ACCESSDENIED;
  }

  fd_ = fd;
  mode_ = mode;
  name_ = std::move(name);
  absolute_ = std::move(absolute);
  position_ = 0;
  dirty_ = false;
  return S_OK;
}

// A failed read answers the write-fault code, as the stream always has;
// callers compare the value.
HRESULT FileStream::Read(void* buffer, uint32_t count, uint32_t* read) {
  uint32_t done = 0;
  HRESULT hr = S_OK;
  if (fd_ < 0) {
    hr = STG_E_WRITEFAULT;
  } else {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (done < count) {
      const ssize_t got = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(position_));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        hr = STG_E_WRITEFAULT;
        break;
      }
      if (got == 0) break;
      done += static_cast<uint32_t>(got);
      position_ += static_cast<uint64_t>(got);
    }
  }
  if (read) *read = done;
  return hr;
}

HRESULT FileStream::Write(const void* buffer, uint32_t count, uint32_t* written) {
  uint32_t done = 0;
  HRESULT hr = S_OK;
  if (fd_ < 0) {
    hr = STG_E_WRITEFAULT;
  } else {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (done < count) {
      const ssize_t put = ::pwrite(fd_, bytes + done, count - done, static_cast<off_t>(position_));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        hr = STG_E_WRITEFAULT;
        break;
      }
      done += static_cast<uint32_t>(put);
      position_ += static_cast<uint64_t>(put);
    }
  }
  if (written) *written = done;
  return hr;
}

HRESULT FileStream::Seek(int64_t move, uint32_t origin, uint64_t* new_position) {
  if (fd_ < 0) return STG_E_SEEKERROR;
  int64_t base = 0;
  if (origin == STREAM_SEEK_SET) {
    base = 0;
  } else if (origin == STREAM_SEEK_CUR) {
    base = static_cast<int64_t>(position_);
  } else {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return STG_E_SEEKERROR;
    base = st.st_size;
  }
  int64_t target = 0;
  if (__builtin_add_overflow(base, move, &target) || target < 0) return STG_E_SEEKERROR;
  position_ = static_cast<uint64_t>(target);
  if (new_position) *new_position = position_;
  return S_OK;
}

HRESULT FileStream::CopyTo(IStream* destination, uint64_t count, uint64_t* read, uint64_t* written) {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kCopyBufferSize]);
  if (!buffer) return E_OUTOFMEMORY;
  uint64_t total_read = 0;
  uint64_t total_written = 0;
  HRESULT hr = S_OK;
  while (total_read < count) {
    const auto ask = static_cast<uint32_t>(std::min<uint64_t>(count - total_read, kCopyBufferSize));
    uint32_t got = 0;
    hr = Read(buffer.get(), ask, &got);
    if (FAILED(hr)) break;
    uint32_t put = 0;
    hr = destination->Write(buffer.get(), got, &put);
    if (FAILED(hr)) break;
    total_read += got;
    total_written += put;
    if (got < ask || put < got) break;
  }
  if (read) *read = total_read;
  if (written) *written = total_written;
  return hr;
}

HRESULT FileStream::Stat(STATSTG* stat, uint32_t flags) {
  if (!stat) return E_POINTER;
  *stat = STATSTG{};
  if (fd_ < 0) return STG_E_INVALIDHANDLE;
  struct statx sx;
  if (::statx(fd_, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    return STG_E_ACCESSDENIED;
  }
  stat->type = STGTY_STREAM;
  stat->cbSize = sx.stx_size;
  stat->mtime = Nanoseconds(sx.stx_mtime);
  stat->atime = Nanoseconds(sx.stx_atime);
  // Not every file system keeps a birth time; the status-change time is the
  // nearest it offers then.
  stat->ctime = Nanoseconds((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
  stat->grfMode = mode_;
  if (!(flags & STATFLAG_NONAME)) {
    try {
      stat->name = name_;
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
  }
  return S_OK;
}

HRESULT FileStream::Clone(Ref<IStream>* out) {
  if (!out) return E_POINTER;
  // The clone owns a duplicate of the handle, so each stream closes only its
  // own; the duplicate shares the file's lock.
  int fd = -1;
  if (fd_ >= 0) {
    fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return E_OUTOFMEMORY;
  }
  bool made = false;
  try {
    made = CreateObject<RCObject2Ex<FileStream>>(NullStruct{}, out, fd, mode_, name_, absolute_,
                                                 position_);
  } catch (const std::bad_alloc&) {
    made = false;
  }
  if (!made) {
    if (fd >= 0) ::close(fd);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace

bool CreateFileStream(Ref<IStream>* out) {
  return CreateObject<RCObject2Ex<FileStream>>(NullStruct{}, out);
}
