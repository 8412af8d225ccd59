// The devices' side of the command and loader ports, fed bytes directly:
// staging frames decoded and checked however the bytes are split over the
// reads, against frames written out by hand.

#include "tools/devsim/device_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace devsim {
namespace {

struct Fed {
  std::vector<std::string> log;
  std::vector<uint8_t> ram;
  uint32_t badFrames = 0;
  std::string out;
};

// Feeds `bytes` to a new service of a device of `kind` in pieces of
// `piece` bytes (0: every split into two pieces is tried by the caller).
Fed FeedInPieces(DeviceKind kind, const std::string& bytes, size_t first, size_t piece) {
  SimulatedDevice device;
  device.kind = kind;
  DeviceRuntime runtime(device);
  std::unique_ptr<StreamService> service = MakeStreamService(runtime);
  Fed fed;
  for (size_t at = 0; at < bytes.size();) {
    size_t n = at == 0 ? first : piece;
    if (n == 0 || n > bytes.size() - at) n = bytes.size() - at;
    EXPECT_TRUE(service->Feed(std::string_view(bytes).substr(at, n), &fed.out));
    at += n;
  }
  fed.log = runtime.state.log;
  fed.ram = runtime.ram;
  fed.badFrames = runtime.state.badFrames;
  if (kind == DeviceKind::Mirel) fed.ram.assign(runtime.state.flash.begin() + 0x20000, runtime.state.flash.begin() + 0x20004);
  return fed;
}

TEST(CommandService, StagingFramesAreCheckedAndDecodedHoweverTheyArrive) {
  struct Case {
    const char* name;
    std::string frame;
    std::vector<std::string> log;
    std::vector<uint8_t> ram;  // from the staging base
    uint32_t badFrames;
  };
  const Case cases[] = {
      {"upper case", "\x02W08C0000000A5FF55\x03", {"W 08C00000 0003"}, {0x00, 0xA5, 0xFF}, 0},
      {"lower case", "\x02W08C0000000a5ffB5\x03", {"W 08C00000 0003"}, {0x00, 0xA5, 0xFF}, 0},
      {"no data", "\x02W08C00000F3\x03", {"W 08C00000 0000"}, {}, 0},
      {"beyond the RAM", "\x02W0DB0800001FEF1\x03", {"bad W"}, {}, 0},
      {"wrong checksum", "\x02W08C0000000A5FF56\x03", {"bad frame"}, {}, 1},
      // The checksum is right, the data is not.
      {"no digit", "\x02W08C0000000G5FF5B\x03", {"bad W"}, {}, 0},
      {"odd digits", "\x02W08C0000000A5F0F\x03", {"bad W"}, {}, 0},
      {"noise first", "xx\x03\x02W08C0000000A5FF55\x03", {"W 08C00000 0003"}, {0x00, 0xA5, 0xFF}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In one piece, byte by byte, and split in two at every place.
    for (size_t first = 0; first < c.frame.size(); ++first) {
      SCOPED_TRACE(first);
      for (size_t piece : {size_t{0}, size_t{1}}) {
        Fed fed = FeedInPieces(DeviceKind::Qex, c.frame, first, piece);
        EXPECT_EQ(fed.log, c.log);
        EXPECT_EQ(fed.ram, c.ram);
        EXPECT_EQ(fed.badFrames, c.badFrames);
      }
    }
  }

  // Two frames one after the other, in one piece and split in two at every
  // place: each is taken as it is taken alone.
  for (const Case& a : cases) {
    for (const Case& b : cases) {
      SCOPED_TRACE(std::string(a.name) + " then " + b.name);
      const std::string both = a.frame + b.frame;
      for (size_t first = 0; first < both.size(); ++first) {
        Fed fed = FeedInPieces(DeviceKind::Qex, both, first, 0);
        std::vector<std::string> log = a.log;
        log.insert(log.end(), b.log.begin(), b.log.end());
        EXPECT_EQ(fed.log, log) << first;
        EXPECT_EQ(fed.ram, b.ram.empty() ? a.ram : b.ram) << first;
        EXPECT_EQ(fed.badFrames, a.badFrames + b.badFrames) << first;
      }
    }
  }

  // Two staging frames in one read, the second over the first's bytes.
  Fed fed = FeedInPieces(DeviceKind::Qex,
                         std::string("\x02W08C0000000A5FF55\x03") + "\x02W08C0000000a5ffB5\x03" +
                             "\x02W08C00000F3\x03",
                         0, 0);
  EXPECT_EQ(fed.log, (std::vector<std::string>{"W 08C00000 0003", "W 08C00000 0003", "W 08C00000 0000"}));
  EXPECT_EQ(fed.ram, (std::vector<uint8_t>{0x00, 0xA5, 0xFF}));
}

TEST(LoaderService, RamWritesAreDecodedHoweverTheyArrive) {
  const std::string bytes = std::string("ACP") + "W002100000004" + "00a5FF7e" + "F002100000002000000000004";
  for (size_t first = 1; first < bytes.size(); ++first) {
    SCOPED_TRACE(first);
    Fed fed = FeedInPieces(DeviceKind::Mirel, bytes, first, 0);
    EXPECT_EQ(fed.out, "SUCCESSFUL");
    EXPECT_EQ(fed.ram, (std::vector<uint8_t>{0x00, 0xA5, 0xFF, 0x7E}));
  }
  Fed bad = FeedInPieces(DeviceKind::Mirel, std::string("ACP") + "W002100000002" + "0x11", 0, 0);
  EXPECT_EQ(bad.log.back(), "bad W");
}

}  // namespace
}  // namespace devsim
