/*
 * Implements one reference-counted object that answers both IStream and IPersistFile over a
 * FileHandle. CreateFileStream makes it without a file; Load, reached through the IPersistFile
 * face, opens one, and until then Seek and Stat fail. The object keeps its own position and passes
 * it to positional ReadAt and WriteAt, so Read, Write, Seek and CopyTo share that one offset.
 * Clone duplicates the handle and copies mode, names and position, and the destructor closes the
 * handle and may remove the file.
 */
#include "programmer/firmware/file_stream.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <new>

#include "framework/rc_object.h"
#include "platform/file_handle.h"

namespace {

// The stream's count may be taken and dropped on several threads.
struct RCObjectMultiThreadModel {
  // fetch_add and fetch_sub return the old count, so the adjustment yields the new one; atomic_ref
  // makes the plain int32 field atomic without changing its type.
  static int32_t Increment(int32_t* p) { return std::atomic_ref<int32_t>(*p).fetch_add(1) + 1; }
  static int32_t Decrement(int32_t* p) { return std::atomic_ref<int32_t>(*p).fetch_sub(1) - 1; }
};

// 0x100000 is 1 MiB, the most one CopyTo step reads.
constexpr uint32_t kCopyBufferSize = 0x100000;

// Sharing modes become advisory locks: an opener that shares everything
// takes none, readers that only keep writers out share a lock with each
// other, and everything else holds the file alone.
FileHandle::Lock LockFor(uint32_t access, uint32_t sharing) {
  // Examples: STGM_READ with STGM_SHARE_DENY_WRITE gets a shared lock; STGM_WRITE with the same
  // sharing, or any access with STGM_SHARE_EXCLUSIVE or STGM_SHARE_DENY_READ, gets an exclusive
  // one.
  if (sharing == STGM_SHARE_DENY_NONE) return FileHandle::Lock::kNone;
  if (sharing == STGM_SHARE_DENY_WRITE && access == STGM_READ) return FileHandle::Lock::kShared;
  return FileHandle::Lock::kExclusive;
}

class FileStream : public RCObjectRootEx<RCObjectMultiThreadModel>,
                   public InterfaceImpl<IStream, IPersistFile> {
 public:
  FileStream() = default;
  FileStream(FileHandle file, uint32_t mode, std::string name, std::string absolute,
             uint64_t position)
      : mode_(mode), file_(std::move(file)), name_(std::move(name)),
        absolute_(std::move(absolute)), position_(position) {}

  ~FileStream() override {
    // Only a stream that had opened a file deletes anything; the error_code overload keeps a
    // failed removal from throwing out of the destructor.
    if (!file_.IsOpen()) return;
    file_.Close();
    std::error_code ec;
    if (mode_ & STGM_DELETEONRELEASE) std::filesystem::remove(absolute_, ec);
  }

  // The reference handed out belongs to the caller; only the object's own
  // count is touched here.
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    // IUnknown is answered with the IStream pointer, so every query for it gives the same address.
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
    // Interface methods report status words, so an allocation failure while copying becomes
    // E_OUTOFMEMORY instead of an exception.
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
  FileHandle file_;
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
  // A stream opens one file in its life; a second Load is refused rather than replacing it.
  if (file_.IsOpen()) return STG_E_INUSE;

  FileHandle::Access how;
  // Only 0, 1 and 2 are valid access values; the other values of the low nibble are rejected.
  const uint32_t access = mode & 0xF;
  switch (access) {
    case STGM_READ: how = FileHandle::Access::kRead; break;
    case STGM_WRITE: how = FileHandle::Access::kWrite; break;
    case STGM_READWRITE: how = FileHandle::Access::kReadWrite; break;
    default: return E_INVALIDARG;
  }
  const uint32_t sharing = mode & 0xF0;
  // After masking, only 0x10, 0x20, 0x30 and 0x40 pass; a mode with no sharing bits is rejected.
  if (sharing < STGM_SHARE_EXCLUSIVE || sharing > STGM_SHARE_DENY_NONE) return E_INVALIDARG;

  std::string name;
  std::string absolute;
  // Names are built in locals, so any failure here leaves the stream's state as it was.
  try {
    name.assign(file_name);
    std::error_code ec;
    absolute = std::filesystem::absolute(name, ec).string();
    if (ec) return STG_E_ACCESSDENIED;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!file_.Open(absolute, how, LockFor(access, sharing), (mode & STGM_CREATE) != 0)) {
    return STG_E_ACCESSDENIED;
  }
  // State is committed only once the open has succeeded, and the position starts at the file's
  // first byte.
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
  // A negative result means failure: the position stays and zero is reported. A read at the end
  // returns S_OK with zero bytes, so callers must compare counts.
  const int64_t got = file_.ReadAt(position_, buffer, count);
  if (got > 0) position_ += static_cast<uint64_t>(got);
  if (read) *read = got > 0 ? static_cast<uint32_t>(got) : 0;
  return got < 0 ? STG_E_WRITEFAULT : S_OK;
}

HRESULT FileStream::Write(const void* buffer, uint32_t count, uint32_t* written) {
  const int64_t put = file_.WriteAt(position_, buffer, count);
  if (put > 0) position_ += static_cast<uint64_t>(put);
  if (written) *written = put > 0 ? static_cast<uint32_t>(put) : 0;
  return put < 0 ? STG_E_WRITEFAULT : S_OK;
}

HRESULT FileStream::Seek(int64_t move, uint32_t origin, uint64_t* new_position) {
  if (!file_.IsOpen()) return STG_E_SEEKERROR;
  int64_t base = 0;
  if (origin == STREAM_SEEK_SET) {
    base = 0;
  } else if (origin == STREAM_SEEK_CUR) {
    base = static_cast<int64_t>(position_);
  } else {
    FileHandle::Status status;
    if (!file_.GetStatus(&status)) return STG_E_SEEKERROR;
    base = static_cast<int64_t>(status.size);
  }
  int64_t target = 0;
  // Targets past the end are accepted; a negative one is not. From position 10, a CUR move of -11
  // gives -1 and fails, leaving the position unchanged.
  if (__builtin_add_overflow(base, move, &target) || target < 0) return STG_E_SEEKERROR;
  position_ = static_cast<uint64_t>(target);
  if (new_position) *new_position = position_;
  return S_OK;
}

HRESULT FileStream::CopyTo(IStream* destination, uint64_t count, uint64_t* read, uint64_t* written) {
  // The nothrow form turns an allocation failure into a status word instead of an exception.
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kCopyBufferSize]);
  if (!buffer) return E_OUTOFMEMORY;
  uint64_t total_read = 0;
  uint64_t total_written = 0;
  HRESULT hr = S_OK;
  while (total_read < count) {
    // Example: a count of 3 MiB + 5 takes three full 1 MiB steps, then one of 5 bytes.
    const auto ask = static_cast<uint32_t>(std::min<uint64_t>(count - total_read, kCopyBufferSize));
    uint32_t got = 0;
    hr = Read(buffer.get(), ask, &got);
    if (FAILED(hr)) break;
    uint32_t put = 0;
    hr = destination->Write(buffer.get(), got, &put);
    if (FAILED(hr)) break;
    total_read += got;
    total_written += put;
    // A short read means the file ran out and a short write means the destination stopped; both
    // end the copy with S_OK and the counts already added.
    if (got < ask || put < got) break;
  }
  // Totals are reported even when a step failed, covering the bytes moved before it.
  if (read) *read = total_read;
  if (written) *written = total_written;
  return hr;
}

HRESULT FileStream::Stat(STATSTG* stat, uint32_t flags) {
  if (!stat) return E_POINTER;
  *stat = STATSTG{};
  if (!file_.IsOpen()) return STG_E_INVALIDHANDLE;
  FileHandle::Status status;
  if (!file_.GetStatus(&status)) return STG_E_ACCESSDENIED;
  stat->type = STGTY_STREAM;
  stat->cbSize = status.size;
  stat->mtime = status.modified;
  stat->atime = status.accessed;
  stat->ctime = status.created;
  stat->grfMode = mode_;
  // STATFLAG_NONAME skips the copy of the name.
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
  FileHandle file;
  // Cloning an unopened stream gives an unopened clone.
  if (file_.IsOpen() && !file_.Duplicate(&file)) return E_OUTOFMEMORY;
  try {
    // The clone gets copies of mode and both names, so with STGM_DELETEONRELEASE it too removes
    // the file when its handle was open; its position moves on its own from here.
    if (!CreateObject<RCObject2Ex<FileStream>>(NullStruct{}, out, std::move(file), mode_, name_,
                                               absolute_, position_)) {
      return E_OUTOFMEMORY;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace

// The stream holds no file until Load succeeds through its IPersistFile face.
bool CreateFileStream(Ref<IStream>* out) {
  return CreateObject<RCObject2Ex<FileStream>>(NullStruct{}, out);
}
