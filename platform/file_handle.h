#pragma once
// An open regular file, read and written at explicit offsets, with the
// advisory lock that stands in for the sharing modes of the platform the
// programmer's file stream was written against.

#include <cstddef>
#include <cstdint>
#include <string>

class FileHandle {
 public:
  enum class Access { kRead, kWrite, kReadWrite };
  // Advisory (flock) locks: shared locks exclude only exclusive ones.
  enum class Lock { kNone, kShared, kExclusive };

  // Nanoseconds since 1970-01-01 UTC.
  struct Status {
    uint64_t size = 0;
    int64_t created = 0;
    int64_t accessed = 0;
    int64_t modified = 0;
  };

  FileHandle() = default;
  ~FileHandle() { Close(); }
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens a regular file (false for folders, devices and pipes, without
  // waiting on a pipe) and takes the lock without waiting; false when it is
  // held against us. With create the file is made when missing and emptied
  // once the lock is ours, so a file held by another opener is never cut.
  bool Open(const std::string& path, Access access, Lock lock, bool create);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // The count of bytes moved, short only at the end of the file; -1 on
  // failure.
  int64_t ReadAt(uint64_t offset, void* buffer, size_t count) const;
  int64_t WriteAt(uint64_t offset, const void* buffer, size_t count) const;
  bool GetStatus(Status* status) const;
  // A second handle on the same open file, sharing its lock: the file stays
  // open and locked until both are closed.
  bool Duplicate(FileHandle* out) const;

 private:
  int fd_ = -1;
};
