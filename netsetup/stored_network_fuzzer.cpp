// Settings.xml as Wistra reads it, and the save of a network read from it,
// which must read back as the same network.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "netsetup/stored_network.h"

namespace {

// The save replaces the file through a neighbour in its folder, so the input
// sits in a real folder of its own; in memory where there is one, since the
// save syncs the file to its disk.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "wistra-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string File(const char* name) const { return (folder_ / name).string(); }

 private:
  std::filesystem::path folder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchFolder folder;
  static const std::string path = folder.File(wistra::kSettingsFileName);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  uint32_t network = 1, mask = 2;
  wistra::LoadStoredNetwork(path, &network, &mask);
  if (!wistra::ReadStoredNetwork(path, &network, &mask)) return 0;
  if (!wistra::WriteStoredNetwork(path, network, mask)) return 0;
  uint32_t again = 0, againMask = 0;
  if (!wistra::ReadStoredNetwork(path, &again, &againMask) || again != network ||
      againMask != mask) {
    std::abort();
  }
  return 0;
}
