/*
 * Owns one POSIX descriptor in fd_, which holds -1 while closed; a handle can be moved but not
 * copied. A handle is opened only through Open or Duplicate. Open uses a non-blocking open, checks
 * that the result is a regular file, restores blocking mode, takes a non-waiting flock and only
 * then truncates, and it closes the descriptor if any step fails. ReadAt and WriteAt use pread and
 * pwrite, so they never move a shared file offset and work on a const handle.
 */
#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// Folds a statx timestamp into one signed nanosecond count, e.g. 2 s and 5 ns give 2000000005.
int64_t Nanoseconds(const struct statx_timestamp& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

// Leaves the source at -1 so its destructor closes nothing.
FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Without the self check, Close would shut the descriptor that is about to be kept.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void FileHandle::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool FileHandle::Open(const std::string& path, Access access, Lock lock, bool create) {
  // Refuses to open over an open handle instead of leaking its descriptor.
  if (fd_ >= 0) return false;
  // O_NONBLOCK keeps the open of a FIFO from waiting for its other end; it is cleared again once
  // the file is known to be regular. O_NOCTTY stops a terminal from becoming the controlling
  // terminal.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  switch (access) {
    case Access::kRead: flags |= O_RDONLY; break;
    case Access::kWrite: flags |= O_WRONLY; break;
    case Access::kReadWrite: flags |= O_RDWR; break;
  }
  if (create) {
    flags |= O_CREAT;
    // A read-only descriptor cannot be emptied after the lock is taken.
    if (access == Access::kRead) flags |= O_TRUNC;
  }
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return false;
  struct stat st;
  const int how = lock == Lock::kShared ? LOCK_SH : LOCK_EX;
  // Each step runs only if the one before it succeeded. The type check rejects pipes and devices
  // before any lock is tried. LOCK_NB makes a held lock fail at once. Truncation, for write
  // access, comes last so the file is emptied only once the lock is held.
  const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 &&
                      (lock == Lock::kNone || ::flock(fd, how | LOCK_NB) == 0) &&
                      (!create || access == Access::kRead || ::ftruncate(fd, 0) == 0);
  if (!usable) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

// Interrupted calls are retried. A zero return means end of file, so fewer bytes than asked come
// back. An error after partial progress returns -1, not the partial count.
int64_t FileHandle::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  if (fd_ < 0) return -1;
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int64_t FileHandle::WriteAt(uint64_t offset, const void* buffer, size_t count) const {
  if (fd_ < 0) return -1;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t put = ::pwrite(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin without progress.
    if (put <= 0) return -1;
    done += static_cast<size_t>(put);
  }
  return static_cast<int64_t>(done);
}

bool FileHandle::GetStatus(Status* status) const {
  if (fd_ < 0) return false;
  struct statx sx;
  // An empty path with AT_EMPTY_PATH makes statx describe the open descriptor itself.
  if (::statx(fd_, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  status->size = sx.stx_size;
  status->modified = Nanoseconds(sx.stx_mtime);
  status->accessed = Nanoseconds(sx.stx_atime);
  // Not every file system keeps a birth time; the status-change time is the
  // nearest it offers then.
  status->created = Nanoseconds((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
  return true;
}

bool FileHandle::Duplicate(FileHandle* out) const {
  // Refuses an out handle that is already open. F_DUPFD_CLOEXEC gives the copy close-on-exec, and
  // both descriptors share one open file description, which the flock belongs to.
  if (fd_ < 0 || out->fd_ >= 0) return false;
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  out->fd_ = fd;
  return true;
}
