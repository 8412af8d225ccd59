/*
 * Creates the replacement as an exclusively created sibling file, named after the target, the
 * process id and an attempt number. Writes go into it with a sticky error code, and Commit
 * flushes, syncs, closes and renames it over the target. Discard, also run by the destructor and
 * at the start of Create, closes and deletes any uncommitted file.
 */
#include "platform/replacing_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Create(const std::string& target) {
  Discard();
  error_ = 0;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path resolved = fs::canonical(target, ec);
  // A target that does not exist yet cannot be canonicalised, so the given path is used as it is.
  if (ec) resolved = target;
  struct stat old;
  const bool exists = ::stat(resolved.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    error_ = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  if (target.empty()) {
    error_ = ENOENT;
    return false;
  }

  target_ = resolved.string();
  const std::string stem = target_ + ".new" + std::to_string(::getpid()) + "-";
  // Up to 100 names are tried; only a name that already exists moves on to the next one, and any
  // other error stops the loop at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = stem + std::to_string(attempt);
    // "x": never reuse a file that is already there.
    file_ = std::fopen(temporary_.c_str(), "wbx");
    if (file_ || errno != EEXIST) break;
  }
  if (!file_) {
    error_ = errno;
    temporary_.clear();
    return false;
  }
  // The replacement keeps the access rights of the file it replaces.
  if (exists) ::fchmod(::fileno(file_), old.st_mode & 07777);
  return true;
}

bool ReplacingFile::Write(const void* data, size_t size) {
  if (!file_ || error_) {
    if (!error_) error_ = EBADF;
    return false;
  }
  if (size && std::fwrite(data, 1, size, file_) != size) {
    error_ = errno ? errno : EIO;
    return false;
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (!file_ || error_) {
    if (!error_) error_ = EBADF;
    Discard();
    return false;
  }
  errno = 0;
  // fsync makes the bytes durable before the rename makes them visible under the target's name.
  bool ok = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
  if (!ok) error_ = errno ? errno : EIO;
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error_ = errno ? errno : EIO;
  }
  file_ = nullptr;
  if (ok && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    ok = false;
    error_ = errno;
  }
  if (!ok) {
    std::remove(temporary_.c_str());
  }
  temporary_.clear();
  return ok;
}

void ReplacingFile::Discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}

std::string FileErrorMessage(const std::string& path, int error) {
  return "An error occurred while writing '" + path + "': " +
         std::generic_category().message(error) + ".";
}
