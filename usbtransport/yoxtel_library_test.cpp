// The built library as its client sees it: loaded at run time, reached only
// through the names it exports.

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "usbtransport/simulated_usb_device.h"
#include "usbtransport/yoxtel.h"

namespace {

using namespace yoxtel;

// The exact names the shipped build must export; the test build adds one hook on top.
const std::set<std::string> kExports = {"CreateUSB",       "DestroyUSB",
                                        "GetNextFinishedPacket", "GetNextRxPacket",
                                        "SetCallback",     "StartTransaction"};

// The names a shared object offers to the dynamic linker: defined, global or
// weak, not hidden.
std::set<std::string> DynamicExports(const char* path) {
  // Reads the whole file; a missing or short file gives an empty set, which then fails the
  // equality check.
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  std::set<std::string> names;
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
  // Only 64-bit ELF images are parsed; anything else returns the empty set.
  if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64) {
    return names;
  }
  const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
  for (size_t i = 0; i < header->e_shnum; ++i) {
    if (sections[i].sh_type != SHT_DYNSYM) continue;
    // A dynamic symbol table's sh_link names the string table that holds its symbol names.
    const Elf64_Shdr& strings = sections[sections[i].sh_link];
    const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
    const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
    // Starts at 1 because ELF reserves symbol index 0 as the null entry.
    for (size_t k = 1; k < count; ++k) {
      const Elf64_Sym& s = symbols[k];
      const unsigned bind = ELF64_ST_BIND(s.st_info);
      // Undefined symbols are imports and local ones are not offered to the linker, so both are
      // skipped.
      if (s.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
      if (ELF64_ST_VISIBILITY(s.st_other) == STV_HIDDEN) continue;
      names.insert(image.data() + strings.sh_offset + s.st_name);
    }
  }
  return names;
}

struct Library {
  // RTLD_NOW resolves every symbol at load, so a library with an unresolved import fails here.
  // RTLD_LOCAL keeps its symbols out of the global namespace.
  explicit Library(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle) dlclose(handle);
  }
  template <typename F>
  F Find(const char* name) {
    return reinterpret_cast<F>(dlsym(handle, name));
  }
  void* handle;
};

struct Exports {
  // Each pointer is typed from the header's own declaration, so calls through it use the prototype
  // the client compiles against.
  explicit Exports(Library& lib)
      : create(lib.Find<decltype(&CreateUSB)>("CreateUSB")),
        destroy(lib.Find<decltype(&DestroyUSB)>("DestroyUSB")),
        nextFinished(lib.Find<decltype(&GetNextFinishedPacket)>("GetNextFinishedPacket")),
        nextRx(lib.Find<decltype(&GetNextRxPacket)>("GetNextRxPacket")),
        setCallback(lib.Find<decltype(&SetCallback)>("SetCallback")),
        start(lib.Find<decltype(&StartTransaction)>("StartTransaction")) {}
  bool Complete() const {
    return create && destroy && nextFinished && nextRx && setCallback && start;
  }
  decltype(&CreateUSB) create;
  decltype(&DestroyUSB) destroy;
  decltype(&GetNextFinishedPacket) nextFinished;
  decltype(&GetNextRxPacket) nextRx;
  decltype(&SetCallback) setCallback;
  decltype(&StartTransaction) start;
};

sim::NotificationLog g_log;
// Time is stamped as 0 because only the codes are checked here.
void Record(int32_t code) { g_log.Add(code, 0); }

TEST(YoxtelLibrary, ExportsExactlyTheSixFunctions) {
  // Both builds are read straight from disk, so hidden or extra symbols count against them.
  EXPECT_EQ(DynamicExports(YOXTEL_LIBRARY), kExports);
  std::set<std::string> withHook = kExports;
  withHook.insert("YoxtelTestUseDevice");
  EXPECT_EQ(DynamicExports(YOXTEL_TEST_LIBRARY), withHook);
}

// No device of ours is plugged in where the tests run: the shipped library
// goes through the USB stack, waits for an arrival and lets the stack go
// again, as often as the client starts over.
TEST(YoxtelLibrary, ShippedLibraryWaitsForTheDevice) {
  Library lib(YOXTEL_LIBRARY);
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  Exports x(lib);
  ASSERT_TRUE(x.Complete());
  EXPECT_EQ(lib.Find<void*>("YoxtelTestUseDevice"), nullptr);

  g_log.Clear();
  // Three rounds show the library can be created, given a callback and destroyed again without a
  // device. A type 0x81 request of 52 bytes still gets the short-bulk code. The empty log shows
  // nothing was ever opened.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    void* handle = x.create();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(x.setCallback(handle, &Record), 0);
    EXPECT_EQ(x.start(handle, 0x81, 1, nullptr, 52, 0), static_cast<int32_t>(0x80004009u));
    EXPECT_EQ(x.start(handle, 0x05, 0, nullptr, 0, 10), 0);
    EXPECT_EQ(x.destroy(handle), 0);
  }
  EXPECT_TRUE(g_log.Entries().empty());
}

TEST(YoxtelLibrary, TransactionAgainstTheSimulatedDevice) {
  Library lib(YOXTEL_TEST_LIBRARY);
  ASSERT_NE(lib.handle, nullptr) << dlerror();
  Exports x(lib);
  ASSERT_TRUE(x.Complete());
  auto useDevice = lib.Find<void (*)(IUSBKit*, IClock*)>("YoxtelTestUseDevice");
  ASSERT_NE(useDevice, nullptr);

  sim::FakeClock clock(100);
  sim::SimulatedUSBDevice device(clock);
  sim::SimulatedUSBKit kit(device);
  device.OnHead([&](const std::vector<uint8_t>& head) {
    device.QueueHead(sim::ReplyHead(sim::U16At(head, 6), 0x2A, {0xC0, 0xDE}), 20);
  });
  // The hook puts the simulated kit and clock inside the loaded library, so it must run before
  // create.
  useDevice(&kit, &clock);
  g_log.Clear();

  void* handle = x.create();
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(x.setCallback(handle, &Record), 0);
  ASSERT_TRUE(g_log.WaitFor(NotifyDeviceOpened));
  std::vector<uint8_t> payload(100);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(x.start(handle, 0x81, 0x0100, payload.data(), 100, 500), 0);
  ASSERT_TRUE(g_log.WaitFor(NotifyTransactionFinished));

  uint32_t sequence = 0, value = 0, type = 0, result = 0, length = 16;
  uint8_t data[16] = {};
  ASSERT_EQ(x.nextFinished(handle, &sequence, &value, &type, &result, data, &length), 1);
  EXPECT_EQ(type, 3u);
  EXPECT_EQ(value, 0x0100u);
  EXPECT_EQ(result, 0x2Au);
  // Type 0x81 finished packets report length 0 even though this reply carried two bytes.
  EXPECT_EQ(length, 0u);  // a bulk transaction's reply data are not handed out

  const auto blocks = device.BulkBlocks();
  ASSERT_EQ(blocks.size(), 1u);
  // 108 bytes are an 8-byte header followed by the 100 payload bytes. The header holds a 32-bit
  // word, the 16-bit sequence at offset 4 and the 16-bit payload length, 100, at offset 6.
  ASSERT_EQ(blocks[0].bytes.size(), 108u);
  EXPECT_EQ(sim::U32At(blocks[0].bytes, 0), 0x0BADFACEu);
  EXPECT_EQ(sim::U16At(blocks[0].bytes, 4), sequence);
  EXPECT_EQ(sim::U16At(blocks[0].bytes, 6), 100);

  EXPECT_EQ(x.destroy(handle), 0);
  // Detaches the simulated objects from the library before they go out of scope.
  useDevice(nullptr, nullptr);
}

}  // namespace
