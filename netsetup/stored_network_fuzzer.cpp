// Settings.xml as Wistra reads it, and the save of a network read from it,
// which must read back as the same network.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "netsetup/stored_network.h"
#include "tools/fuzzing/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzzing::InputFolder folder;
  const std::string path = folder.Put(wistra::kSettingsFileName, {data, size});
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
