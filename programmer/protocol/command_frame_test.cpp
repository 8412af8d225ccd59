// Frames, checksums and reply reading of the command port, and the loader's
// commands and flash image, against hand-made packet bytes.

#include "programmer/protocol/command_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "programmer/protocol/loader_protocol.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes) { return bytes; }

TEST(CommandFrame, ChecksumFoldsAfterEveryByte) {
  struct Case {
    std::string text;
    uint8_t checksum;
    std::string frame;
  };
  const Case cases[] = {
      {"V", 0x56, "\x02V56\x03"},
      // 0xAE after two letters, 0x105 after the third, folded to 0x04.
      {"WWW", 0x04, "\x02WWW04\x03"},
      {"", 0x00, "\x02" "00\x03"},
      {"W08C0000000AB5F", 0x51, "\x02W08C0000000AB5F51\x03"},
      {"P08C000006002000000010001", 0xF5, "\x02P08C000006002000000010001F5\x03"},
      {"POK", 0xEA, "\x02POKEA\x03"},
      // A carry out of an odd low byte flips it down, out of an even one up.
      {"\xFF\x01", 0x01, "\x02\xFF\x01" "01\x03"},
      {"\xFF\x02", 0x00, "\x02\xFF\x02" "00\x03"},
      {"\xFE\xFF\xFF", 0xFA, "\x02\xFE\xFF\xFF" "FA\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FrameChecksum(c.text), c.checksum);
    EXPECT_EQ(BuildCheckedFrame(c.text), c.frame);
  }
}

TEST(CommandFrame, CommandTextsAreLaidOutAsTheDevicesReadThem) {
  EXPECT_EQ(WriteMemoryCommand(0x08C00000, Bytes({0x00, 0xAB, 0x5F})), "W08C0000000AB5F");
  EXPECT_EQ(ProgramFlashCommand(0x08C00000, 0x60020000, 0x10001), "P08C000006002000000010001");
  EXPECT_EQ(std::string(VersionQuery), std::string("\x02V", 2));
  EXPECT_EQ(std::string(RebootCommand), std::string("\x02reboot", 7));
  EXPECT_EQ(std::string(DoneCommand), std::string({0x02, 0x44}));
  std::vector<uint8_t> full(kMaxWriteMemoryBytes, 0xA5);
  std::string text = WriteMemoryCommand(0x0DB08000, full);
  EXPECT_EQ(text.size(), 9u + 2 * kMaxWriteMemoryBytes);
  EXPECT_EQ(text.substr(0, 13), "W0DB08000A5A5");
}

// Every byte value through the staging frame and the loader's data, against
// the digits written out by hand.
TEST(CommandFrame, StagingFramesCarryEveryByteAsItsDigits) {
  std::vector<uint8_t> every(256);
  for (size_t b = 0; b < every.size(); ++b) every[b] = static_cast<uint8_t>(b);
  std::string digits;
  for (const char* row : {"000102030405060708090A0B0C0D0E0F", "101112131415161718191A1B1C1D1E1F",
                          "202122232425262728292A2B2C2D2E2F", "303132333435363738393A3B3C3D3E3F",
                          "404142434445464748494A4B4C4D4E4F", "505152535455565758595A5B5C5D5E5F",
                          "606162636465666768696A6B6C6D6E6F", "707172737475767778797A7B7C7D7E7F",
                          "808182838485868788898A8B8C8D8E8F", "909192939495969798999A9B9C9D9E9F",
                          "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF", "B0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF",
                          "C0C1C2C3C4C5C6C7C8C9CACBCCCDCECF", "D0D1D2D3D4D5D6D7D8D9DADBDCDDDEDF",
                          "E0E1E2E3E4E5E6E7E8E9EAEBECEDEEEF", "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF"}) {
    digits += row;
  }
  struct Case {
    const char* name;
    uint32_t address;
    std::vector<uint8_t> data;
    std::string frame;
  };
  const Case cases[] = {
      {"every byte", 0x08C00000, every, "\x02W08C00000" + digits + "2A\x03"},
      {"carries", 0x0DB08000, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x7F, 0x80}),
       "\x02W0DB08000FFFFFFFFFF007F8004\x03"},
      {"no data", 0x08C00000, {}, "\x02W08C00000F3\x03"},
  };
  // One frame's storage serves them all, a long frame before shorter ones.
  std::string frame;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildWriteMemoryFrame(c.address, c.data, &frame);
    EXPECT_EQ(frame, c.frame);
    EXPECT_EQ(BuildCheckedFrame(WriteMemoryCommand(c.address, c.data)), c.frame);
  }
  // Two at a time, each pairing and either one the longer, into storage
  // that held a longer text.
  std::string frames = std::string(1000, 'x');
  for (const Case& a : cases) {
    for (const Case& b : cases) {
      SCOPED_TRACE(std::string(a.name) + " with " + b.name);
      BuildWriteMemoryFrames(a.address, a.data, b.address, b.data, &frames);
      EXPECT_EQ(frames, a.frame + b.frame);
    }
  }
  EXPECT_EQ(LoaderWriteData(every), digits);
}

TEST(AttachedUnitFirmwareCommand, CountsLinesAndDropsLineEnds) {
  struct Case {
    const char* name;
    std::string file;
    uint32_t unit;
    std::string message;
  };
  const Case cases[] = {
      {"CR LF", "S00\r\nS11\r\nS22\r\n", 0, "\x02T00P00000003S00S11S22\x03"},
      {"LF", "S00\nS11\nS22\n", 0, "\x02T00P00000003S00S11S22\x03"},
      {"CR", "S00\rS11\rS22\r", 11, "\x02T11P00000003S00S11S22\x03"},
      {"last line open", "S00\r\nS11\nS22", 3, "\x02T03P00000002S00S11S22\x03"},
      // An LF before a CR is a line of its own, and so is an empty line.
      {"LF CR", "A\n\rB\r\n\r\n", 120, "\x02T120P00000004AB\x03"},
      {"empty", "", 0, "\x02T00P00000000\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AttachedUnitFirmwareCommand(c.unit, c.file), c.message);
  }
}

TEST(ReplyReading, HexFieldsCountOtherCharactersAsZero) {
  struct HexCase {
    const char* digits;
    uint32_t value;
  };
  const HexCase hex[] = {
      {"00021000", 0x21000},    {"e0021000", 0xE0021000}, {"E0021000", 0xE0021000},
      {"0", 0},                 {"", 0},
      // A character that is no digit still takes its place.
      {"0002100G", 0x00021000}, {"G0021000", 0x00021000}, {" 1", 0x01},
      {"OK", 0},                {"FFFFFFFF", 0xFFFFFFFF},
  };
  for (const HexCase& c : hex) {
    SCOPED_TRACE(c.digits);
    EXPECT_EQ(ReadReplyHex(c.digits), c.value);
  }
}

void Feed(ReplyFrameBuffer* buffer, const std::string& bytes) {
  auto space = buffer->FreeSpace();
  ASSERT_LE(bytes.size(), space.size());
  std::memcpy(space.data(), bytes.data(), bytes.size());
  buffer->Commit(bytes.size());
}

std::vector<std::string> TakeAll(ReplyFrameBuffer* buffer) {
  std::vector<std::string> frames;
  std::string text;
  while (buffer->TakeFrame(&text)) frames.push_back(text);
  return frames;
}

TEST(ReplyFrameBuffer, TakesFramesAsTheyComplete) {
  ReplyFrameBuffer buffer;
  // Two progress replies in one receive, noise before the first.
  Feed(&buffer, "xx\x02I00010000\x03\x02I00020000\x03\x02I0003");
  EXPECT_EQ(TakeAll(&buffer), (std::vector<std::string>{"I00010000", "I00020000"}));
  // The third completes with the next receive.
  Feed(&buffer, "0000\x03\x02PO");
  EXPECT_EQ(TakeAll(&buffer), (std::vector<std::string>{"I00030000"}));
  Feed(&buffer, "K\x03");
  EXPECT_EQ(TakeAll(&buffer), (std::vector<std::string>{"POK"}));
  // Bytes without a frame start are dropped, not kept.
  Feed(&buffer, "junk");
  EXPECT_TRUE(TakeAll(&buffer).empty());
  EXPECT_EQ(buffer.FreeSpace().size(), ReplyFrameBuffer::kCapacity);

  // A frame that never ends fills the buffer and is told apart.
  Feed(&buffer, "\x02" + std::string(ReplyFrameBuffer::kCapacity - 1, 'I'));
  EXPECT_TRUE(TakeAll(&buffer).empty());
  EXPECT_TRUE(buffer.Full());
  EXPECT_TRUE(buffer.FreeSpace().empty());
}

TEST(LoaderProtocol, CommandTexts) {
  EXPECT_EQ(EraseBlockCommand(10), "E0A");
  EXPECT_EQ(LoaderWriteCommand(kLoaderRamBuffer, 0x8000), "W002100008000");
  EXPECT_EQ(LoaderWriteData(Bytes({0x00, 0x1F, 0xFF})), "001FFF");
  EXPECT_EQ(LoaderFlashCommand(kLoaderRamBuffer, 0x28000, 0x65), "F002100000002800000000065");
}

ImageSection Section(uint32_t address, size_t size, uint8_t fill) {
  ImageSection section;
  section.address = address;
  section.bytes.assign(size, fill);
  return section;
}

TEST(Kv41FlashImage, HeaderDataAndPadding) {
  // 101 bytes from 0x20000: 128 bytes, 8 of header, 93 of data, 27 of 0xFF.
  std::vector<uint8_t> image;
  std::string problem;
  ASSERT_TRUE(BuildKv41FlashImage({Section(0x20000, 101, 0x11)}, 0x00020000, &image, &problem));
  ASSERT_EQ(image.size(), 128u);
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 8),
            Bytes({0x00, 0x02, 0x00, 0x00, 0xFF, 0xFD, 0xFF, 0xFF}));
  EXPECT_EQ(std::count(image.begin() + 8, image.begin() + 101, 0x11), 93);
  EXPECT_EQ(std::count(image.begin() + 101, image.end(), 0xFF), 27);

  // Data from 0x30000 upward: the image still begins at 0x20000.
  ASSERT_TRUE(BuildKv41FlashImage({Section(0x30000, 0x100, 0x22)}, 0x00030000, &image, &problem));
  ASSERT_EQ(image.size(), 0x10100u);
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 8),
            Bytes({0x00, 0x03, 0x00, 0x00, 0xFF, 0xFC, 0xFF, 0xFF}));
  EXPECT_EQ(std::count(image.begin() + 8, image.begin() + 0x10000, 0xFF), 0x10000 - 8);
  EXPECT_EQ(image[0x10000], 0x22);

  // Data in the boot area or past the flash is refused; data that ends on
  // the flash's last byte is built.
  struct Bound {
    const char* name;
    std::vector<ImageSection> ranges;
    const char* problem;  // null: built, up to the flash's end
  };
  const Bound bounds[] = {
      {"boot area", {Section(0x1FFF0, 4, 0), Section(0x20000, 16, 0)},
       "the firmware file has data at 0001FFF0, in the boot area"},
      {"up to the flash's last byte", {Section(0x7FFF0, 0x10, 0x33)}, nullptr},
      {"past the flash", {Section(0x7FFF0, 0x20, 0)},
       "the firmware file has data up to 0008000F, beyond the flash"},
      {"no data", {}, "the firmware file holds no data"},
  };
  for (const Bound& b : bounds) {
    SCOPED_TRACE(b.name);
    image.clear();
    problem.clear();
    EXPECT_EQ(BuildKv41FlashImage(b.ranges, 0, &image, &problem), b.problem == nullptr);
    EXPECT_EQ(problem, b.problem ? b.problem : "");
    if (!b.problem) {
      ASSERT_EQ(image.size(), kKv41FlashEnd - kKv41ImageStart);
      EXPECT_EQ(image.back(), 0x33);
    }
  }
}

TEST(Kv41FlashImage, ErasesEveryBlockTheImageTouches) {
  struct Case {
    uint32_t end;
    std::vector<uint32_t> blocks;
  };
  const Case cases[] = {
      {0x60000, {10, 11, 12, 13}},
      {0x20080, {10}},
      // Data from 0x30000 still has its header written at 0x20000.
      {0x30100, {10, 11}},
      {0x80000, {10, 11, 12, 13, 14, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    EXPECT_EQ(BlocksToErase(c.end), c.blocks);
  }
}

}  // namespace
