#pragma once
// A new, empty folder of the caller's own for files a test or tool writes,
// removed with everything in it when the object goes. No two objects share
// one, so runs side by side never meet.

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

class ScratchFolder {
 public:
  // Throws when no folder can be made: whatever the caller meant to write
  // would have nowhere to go.
  explicit ScratchFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "velmira-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      throw std::filesystem::filesystem_error("no scratch folder", base,
                                              std::error_code(errno, std::generic_category()));
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` in the folder.
  std::string File(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};
