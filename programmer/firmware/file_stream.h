#pragma once
// Stream and file-persistence faces over one file, the way the Formatter
// reads FPGA bit files. The faces follow the structured-storage conventions
// the device tools grew up with (identifiers, mode bits and status words keep
// their values); file names are this platform's narrow (UTF-8) paths.

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/com_types.h"
#include "framework/ref.h"

using CLSID = GUID;

constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
constexpr HRESULT STG_E_INVALIDHANDLE = static_cast<HRESULT>(0x80030006u);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = static_cast<HRESULT>(0x80030008u);
constexpr HRESULT STG_E_SEEKERROR = static_cast<HRESULT>(0x80030019u);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
constexpr HRESULT STG_E_INUSE = static_cast<HRESULT>(0x80030100u);

// Open modes: access in the low nibble, sharing in the next.
constexpr uint32_t STGM_READ = 0x0;
constexpr uint32_t STGM_WRITE = 0x1;
constexpr uint32_t STGM_READWRITE = 0x2;
constexpr uint32_t STGM_SHARE_EXCLUSIVE = 0x10;
constexpr uint32_t STGM_SHARE_DENY_WRITE = 0x20;
constexpr uint32_t STGM_SHARE_DENY_READ = 0x30;
constexpr uint32_t STGM_SHARE_DENY_NONE = 0x40;
constexpr uint32_t STGM_CREATE = 0x1000;
constexpr uint32_t STGM_DELETEONRELEASE = 0x4000000;

constexpr uint32_t STREAM_SEEK_SET = 0;
constexpr uint32_t STREAM_SEEK_CUR = 1;
constexpr uint32_t STREAM_SEEK_END = 2;

constexpr uint32_t STGTY_STREAM = 2;
constexpr uint32_t STATFLAG_DEFAULT = 0;
constexpr uint32_t STATFLAG_NONAME = 1;

// Times are nanoseconds since 1970-01-01 UTC.
struct STATSTG {
  std::string name;
  uint32_t type = 0;
  uint64_t cbSize = 0;
  int64_t mtime = 0;
  int64_t ctime = 0;
  int64_t atime = 0;
  uint32_t grfMode = 0;
  uint32_t grfLocksSupported = 0;
  CLSID clsid = {};
  uint32_t grfStateBits = 0;
};

// {0C733A30-2A1C-11CE-ADE5-00AA0044773D}
inline constexpr IID IID_ISequentialStream = {
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
// {0000000C-0000-0000-C000-000000000046}
inline constexpr IID IID_IStream = {0x0000000C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {0000010C-0000-0000-C000-000000000046}
inline constexpr IID IID_IPersist = {0x0000010C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {0000010B-0000-0000-C000-000000000046}
inline constexpr IID IID_IPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct ISequentialStream : IUnknown {
  // Count of bytes actually moved goes to the optional out-parameter.
  virtual HRESULT Read(void* buffer, uint32_t count, uint32_t* read) = 0;
  virtual HRESULT Write(const void* buffer, uint32_t count, uint32_t* written) = 0;
};

struct IStream : ISequentialStream {
  virtual HRESULT Seek(int64_t move, uint32_t origin, uint64_t* new_position) = 0;
  virtual HRESULT SetSize(uint64_t size) = 0;
  virtual HRESULT CopyTo(IStream* destination, uint64_t count, uint64_t* read, uint64_t* written) = 0;
  virtual HRESULT Commit(uint32_t flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(uint64_t offset, uint64_t count, uint32_t type) = 0;
  virtual HRESULT UnlockRegion(uint64_t offset, uint64_t count, uint32_t type) = 0;
  virtual HRESULT Stat(STATSTG* stat, uint32_t flags) = 0;
  virtual HRESULT Clone(Ref<IStream>* out) = 0;
};

struct IPersist : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

struct IPersistFile : IPersist {
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(std::string_view file_name, uint32_t mode) = 0;
  virtual HRESULT Save(std::string_view file_name, bool remember) = 0;
  virtual HRESULT SaveCompleted(std::string_view file_name) = 0;
  virtual HRESULT GetCurFile(std::string* file_name) = 0;
};

// A stream that holds no file yet; open it through its IPersistFile face.
bool CreateFileStream(Ref<IStream>* out);

// The face that answers iid, with the reference QueryInterface added adopted
// by *out; false (and *out untouched) when the object has no such face.
template <class I>
bool QueryFace(IUnknown* object, const IID& iid, Ref<I>* out) {
  void* face = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, &face)) || !face) return false;
  out->Attach(static_cast<I*>(face));
  return true;
}
