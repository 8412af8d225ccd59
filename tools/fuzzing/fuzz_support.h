#pragma once
// What the fuzz targets share: the input as a file for readers that take a
// path, and the taking apart of one input into the pieces a target needs.

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>

#include "platform/scratch_folder.h"

namespace fuzzing {

// The bytes as a file in memory, reachable by a path while it lives: the
// readers open, seek and stat it like any file, and nothing touches a disk.
class MemoryFile {
 public:
  explicit MemoryFile(std::span<const uint8_t> bytes) : fd_(memfd_create("fuzz-input", 0)) {
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
      ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    path_ = fd_ >= 0 ? "/proc/self/fd/" + std::to_string(fd_) : std::string("/nonexistent");
  }
  ~MemoryFile() {
    if (fd_ >= 0) close(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// A folder of the process's own for readers that replace their file through
// a neighbour; in memory where there is one, since such saves sync the file
// to its disk. Removed with everything in it at the end.
class InputFolder {
 public:
  InputFolder() : folder_(Base()) {}

  // The file `name` in the folder, holding `bytes`; its path.
  std::string Put(const char* name, std::span<const uint8_t> bytes) const {
    std::string path = folder_.File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

 private:
  static std::filesystem::path Base() {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                         : std::filesystem::temp_directory_path();
  }

  ::ScratchFolder folder_;
};

// Takes an input apart front to back; past the end every piece is empty or 0.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) : rest_(data, size) {}

  uint8_t Byte() {
    if (rest_.empty()) return 0;
    uint8_t b = rest_[0];
    rest_ = rest_.subspan(1);
    return b;
  }
  // A piece led by its 16-bit little-endian length (cut to what is left).
  std::span<const uint8_t> Piece() {
    size_t length = Byte();
    length |= size_t{Byte()} << 8;
    return Take(length);
  }
  std::span<const uint8_t> Take(size_t length) {
    if (length > rest_.size()) length = rest_.size();
    auto piece = rest_.first(length);
    rest_ = rest_.subspan(length);
    return piece;
  }
  std::span<const uint8_t> Rest() { return Take(rest_.size()); }
  size_t Left() const { return rest_.size(); }

 private:
  std::span<const uint8_t> rest_;
};

}  // namespace fuzzing
