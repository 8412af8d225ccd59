/*
 * Exercises the Formatter's pieces: SectionCollector joining record data into sorted sections, the
 * section and bit-file image builders, the two DataBlock kinds loading real files, the per-layout
 * part tables, and the three writers. Expected bytes are built with the Image helper, word by
 * word, so each expectation reads as the layout it checks. FormatterTest gives each test a scratch
 * folder and keeps each message passed to its sink. Tests can therefore check both the files left
 * behind and the exact text the user would see. FixedPart hands the writers prepared images
 * without reading any file.
 */
#include "programmer/firmware/package_file.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "programmer/firmware/file_stream.h"
#include "programmer/firmware/part_image.h"
#include "programmer/firmware/test_files.h"

namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

// Joins byte pieces; numbers are 32-bit little-endian words.
struct Image {
  Bytes bytes;
  // Appends v as four bytes, lowest first, and returns the builder so calls chain into one
  // expression.
  Image& Word(uint32_t v) {
    PutLittleEndian32(&bytes, v);
    return *this;
  }
  Image& Put(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  Image& Fill(size_t n, uint8_t v) {
    bytes.insert(bytes.end(), n, v);
    return *this;
  }
};

// Bytes from, from+1, and so on, wrapping through the uint8_t cast, so Counting(3, 0xFE) is FE FF
// 00. Distinct values make a misplaced or reordered byte show up in a failed comparison.
Bytes Counting(size_t n, uint8_t from = 0) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(from + i);
  return b;
}

// One record as the collector receives it: its start address and its data bytes.
struct Record {
  uint32_t address;
  Bytes data;
};

// The defaulted equality lets EXPECT_EQ compare whole vectors of sections, address and bytes
// alike.
struct Section {
  uint32_t address;
  Bytes bytes;
  bool operator==(const Section&) const = default;
};

// Feeds the records in the given order, so cases can show that order does not change the result,
// then moves each ImageSection's bytes into a comparable Section.
std::vector<Section> Collect(const std::vector<Record>& records) {
  SectionCollector collector;
  for (const Record& r : records) collector.AddRecord(r.address, r.data);
  std::vector<Section> out;
  for (ImageSection& s : collector.TakeSections()) out.push_back({s.address, std::move(s.bytes)});
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The first two cases pin the gap limit. a at 0x1000 ends at 0x1010, and b at 0x1020 leaves a
// 16-byte gap, so both join into one 48-byte section with zeros between. With b at 0x1021 the gap
// is 17 bytes and they stay two sections.
TEST(SectionCollectorTest, JoinsRecordsIntoSortedSections) {
  const Bytes a(16, 0xAA);
  const Bytes b(16, 0xBB);
  const Bytes c(16, 0xCC);
  struct Case {
    const char* name;
    std::vector<Record> records;
    std::vector<Section> expected;
  };
  // In the last overlap case, a at 0xFFFFFFF0 ends exactly at 2^32; the record at 0 must not count
  // as following it, and the sections still come out sorted with 0 first.
  const Case cases[] = {
      {"gap of 16 bytes is filled", {{0x1000, a}, {0x1020, b}},
       {{0x1000, Concat({a, Bytes(16, 0), b})}}},
      {"gap of 17 bytes stays", {{0x1000, a}, {0x1021, b}}, {{0x1000, a}, {0x1021, b}}},
      {"descending records join in front", {{0x1020, c}, {0x1010, b}, {0x1000, a}},
       {{0x1000, Concat({a, b, c})}}},
      {"sections come out by address", {{0x3000, c}, {0x1000, a}, {0x2000, b}},
       {{0x1000, a}, {0x2000, b}, {0x3000, c}}},
      {"a record closes the gap between two sections", {{0x1000, a}, {0x1040, c}, {0x1010, Bytes(48, 0xBB)}},
       {{0x1000, Concat({a, Bytes(48, 0xBB), c})}}},
      {"same address: the later record wins", {{0x1000, Bytes(4, 0xAA)}, {0x1000, Bytes(4, 0xBB)}},
       {{0x1000, Bytes(4, 0xBB)}}},
      {"overlap running past the end", {{0x1000, Bytes(8, 0xAA)}, {0x1004, Bytes(8, 0xBB)}},
       {{0x1000, Concat({Bytes(4, 0xAA), Bytes(8, 0xBB)})}}},
      // The later-starting section wins where the two overlap; the earlier
      // one's bytes after it are kept.
      {"overlap inside a section", {{0x1000, a}, {0x1004, Bytes(4, 0xBB)}},
       {{0x1000, Concat({Bytes(4, 0xAA), Bytes(4, 0xBB), Bytes(8, 0xAA)})}}},
      {"overlap where the later-starting section came first",
       {{0x1008, Bytes(8, 0xBB)}, {0x1000, Bytes(12, 0xAA)}},
       {{0x1000, Concat({Bytes(8, 0xAA), Bytes(8, 0xBB)})}}},
      {"no wrap at the top of the address space", {{0xFFFFFFF0, a}, {0, Bytes(4, 1)}},
       {{0, Bytes(4, 1)}, {0xFFFFFFF0, a}}},
      {"no records", {}, {}},
  };
  // All cases share one expectation, so the trace names the failing case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Collect(c.records), c.expected);
  }
}

TEST(SectionCollectorTest, ManyScatteredRecordsInAnyOrder) {
  // 100000 records of 16 bytes, shuffled: runs of four records, 17 bytes
  // apart, each become one section of 64 bytes.
  std::vector<Record> records;
  std::vector<Section> expected;
  // Each run covers 64 bytes; stepping 64 + 17 leaves a 17-byte gap, one more than the collector
  // fills, so every run stays its own section.
  uint32_t address = 0x10000;
  for (int run = 0; run < 25000; ++run) {
    Section s{address, {}};
    for (int i = 0; i < 4; ++i) {
      // The starting value differs by run and record, so a record joined at the wrong place
      // changes the bytes and fails the comparison.
      Bytes data = Counting(16, static_cast<uint8_t>(run + i));
      records.push_back({address + 16u * static_cast<uint32_t>(i), data});
      s.bytes.insert(s.bytes.end(), data.begin(), data.end());
    }
    expected.push_back(std::move(s));
    address += 64 + 17;
  }
  // A fixed seed makes the shuffle the same on every run, so a failure can be reproduced.
  std::mt19937 random(1234);
  std::shuffle(records.begin(), records.end(), random);
  EXPECT_EQ(Collect(records), expected);
}

// From the cases, each section is written as its address, its length rounded up to a multiple of
// 4, and its data padded with zeros. An all-zero section is written instead as its byte count with
// the top bit set and no data. After the sections come the entry word and a zero word, so no
// sections gives just those two words.
TEST(PartImageTest, SectionImageLayout) {
  struct Case {
    const char* name;
    std::vector<ImageSection> sections;
    uint32_t entry;
    Bytes expected;
  };
  auto section = [](uint32_t address, Bytes bytes) {
    ImageSection s;
    s.address = address;
    s.bytes = std::move(bytes);
    return s;
  };
  const Case cases[] = {
      {"five bytes are padded to eight",
       {section(0x2000, {1, 2, 3, 4, 5})},
       0x1234,
       Image().Word(0x2000).Word(8).Put({1, 2, 3, 4, 5}).Fill(3, 0).Word(0x1234).Word(0).bytes},
      {"zero section carries its count and no data",
       {section(0x100, Bytes(256, 0))},
       0,
       Image().Word(0x100).Word(0x80000100).Word(0).Word(0).bytes},
      {"several sections",
       {section(0x10, {9, 9, 9, 9}), section(0x40, Bytes(3, 0)), section(0x80, {7})},
       0xFFFFFFFF,
       Image().Word(0x10).Word(4).Put({9, 9, 9, 9}).Word(0x40).Word(0x80000003).Word(0x80).Word(4)
           .Put({7, 0, 0, 0}).Word(0xFFFFFFFF).Word(0).bytes},
      {"no sections", {}, 0x400, Image().Word(0x400).Word(0).bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildSectionImage(c.sections, c.entry), c.expected);
  }
}

// The image is the file size as a word, then the file, zero-padded to a multiple of 4. That is
// (size + 7) / 4 * 4 bytes: 1001 gives 1008, 1000 gives 1004, and 0 gives just the 4-byte size
// word.
TEST(PartImageTest, BitFileImageLayout) {
  for (size_t size : {size_t{1001}, size_t{1000}, size_t{0}, size_t{3}}) {
    SCOPED_TRACE(size);
    const Bytes file = Counting(size, 0x40);
    const Bytes image = BuildBitFileImage(file);
    // ASSERT rather than EXPECT: the Fill below computes image.size() - 4 - size, which would wrap
    // around if the image were shorter.
    ASSERT_EQ(image.size(), (size + 7) / 4 * 4);
    EXPECT_EQ(image, Image().Word(static_cast<uint32_t>(size)).Put(file).Fill(image.size() - 4 - size, 0).bytes);
  }
  // A literal result, so an error shared by the formula above and the builder still shows.
  EXPECT_EQ(BuildBitFileImage(Bytes(1001, 1)).size(), 1008u);
}

// A part whose image is set directly, for the writers.
class FixedPart : public DataBlock {
 public:
  // Adopt is protected, so this subclass reaches it to make a valid part with the given
  // destination and image, file time 0. Load and GetDropHint exist only to satisfy the abstract
  // interface.
  FixedPart(uint32_t destination, Bytes image) {
    Adopt("/parts/part.mot", destination, std::move(image), 0);
  }
  bool Load(const char*, uint32_t) override { return false; }
  std::string GetDropHint() const override { return {}; }
};

class FormatterTest : public ::testing::Test {
 protected:
  // Writes the bytes into the scratch folder and returns the full path. Writing the same name
  // again changes a file a part has already loaded.
  std::string MakeFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.File(name);
    WriteFileBytes(path, bytes);
    return path;
  }
  // The sink captures this, so it must not be used after the fixture is gone.
  MessageSink Sink() {
    return [this](const std::string& text) { messages_.push_back(text); };
  }
  // Sorted names make the ElementsAre checks independent of directory order. Tests use them to
  // show that no extra or half-written file is left.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchFolder dir_;
  std::vector<std::string> messages_;
};

const char kMotFile[] =
    "S00600004844521B\r\n"
    "S113100011111111111111111111111111111111CC\r\n"
    "S1131020222222222222222222222222222222229C\r\n"
    "S1138010000000000000000000000000000000005C\r\n"
    "S1138000000000000000000000000000000000006C\r\n"
    "S1089000010203040558\r\n"
    "S7050001234591\r\n";

TEST_F(FormatterTest, MotPartLoadsASectionImage) {
  const std::string path = MakeFile("mpu.mot", kMotFile);
  DataBlockForMot part;
  part.SetMessageSink(Sink());
  EXPECT_EQ(part.GetDropHint(), "Drop a .mot file here");
  ASSERT_TRUE(part.Load(path.c_str(), 0x10000));

  // Two 16-byte runs with a 16-byte gap become one 48-byte section with zero filling. Two all-zero
  // records give a 32-byte section written only as its flagged count. The 5-byte record pads to 8,
  // and the entry word and zero end the image.
  const Bytes expected = Image()
                             .Word(0x1000).Word(48).Fill(16, 0x11).Fill(16, 0).Fill(16, 0x22)
                             .Word(0x8000).Word(0x80000020)
                             .Word(0x9000).Word(8).Put({1, 2, 3, 4, 5}).Fill(3, 0)
                             .Word(0x12345).Word(0)
                             .bytes;
  EXPECT_EQ(part.GetImage(), expected);
  EXPECT_TRUE(part.IsValid());
  EXPECT_EQ(part.GetFileName(), "mpu.mot");
  EXPECT_EQ(part.GetFolder(), dir_.path().string());
  // The destination is kept beside the image, not written into it.
  EXPECT_EQ(part.GetDestination(), 0x10000u);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The stored time equals stat's st_mtime, seconds since 1970.
  EXPECT_EQ(part.GetFileTime(), st.st_mtime);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FormatterTest, FailedLoadKeepsThePartAsItWas) {
  const std::string good = MakeFile("good.mot", kMotFile);
  DataBlockForMot part;
  EXPECT_FALSE(part.Load(nullptr, 0)) << "a part that is not valid has nothing to reload";
  ASSERT_TRUE(part.Load(good.c_str(), 0x10000));
  const Bytes image = part.GetImage();

  // A load of a missing file returns false and takes nothing, not even the new destination 0x777.
  EXPECT_FALSE(part.Load(dir_.File("missing.mot").c_str(), 0x777));
  EXPECT_EQ(part.GetImage(), image);
  EXPECT_EQ(part.GetFileName(), "good.mot");
  EXPECT_EQ(part.GetDestination(), 0x10000u);

  // Reloading reads the stored file again, with the new destination.
  MakeFile("good.mot", "S1089000010203040558\r\n");
  // A null path reads the stored folder and name again and takes the new destination. The image
  // follows the new contents: one 8-byte section and entry word 0.
  ASSERT_TRUE(part.Load(nullptr, 0x20000));
  EXPECT_EQ(part.GetImage(),
            Image().Word(0x9000).Word(8).Put({1, 2, 3, 4, 5}).Fill(3, 0).Word(0).Word(0).bytes);
  EXPECT_EQ(part.GetDestination(), 0x20000u);

  // A part restored from the settings reloads from its folder and name.
  DataBlockForMot restored;
  // SetStoredState marks the part valid without an image, so a null-path load has a file to read.
  restored.SetStoredState(true, "good.mot", dir_.path().string(), 42);
  EXPECT_TRUE(restored.GetImage().empty());
  ASSERT_TRUE(restored.Load(nullptr, 0x30000));
  EXPECT_EQ(restored.GetImage(), part.GetImage());
}

// A file cut short, inside a line or at a line end, is told; the part
// keeps what was read before, and the user decides what to build from it.
TEST_F(FormatterTest, ACutOrBadFileIsToldAndTheMotPartKeepsWhatCameBefore) {
  const std::string first = "S1089000010203040558\r\n";
  const Bytes image = Image().Word(0x9000).Word(8).Put({1, 2, 3, 4, 5}).Fill(3, 0).Word(0).Word(0).bytes;
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  // When a line can be named, the message quotes it after the general text. When the file ends
  // without one, only the general text is sent.
  const Case cases[] = {
      {"a bad line", first + "S5030001FB\r\nS113100011111111111111111111111111111111CC\r\n",
       "The file contains an invalid format.\n'S5030001FB'"},
      {"cut inside a line", first + "S1131000111111", "The file contains an invalid format.\n'S1131000111111'"},
      {"cut at a line end", first, "The file contains an invalid format."},
      {"cut at the end of its last line", first.substr(0, first.size() - 2), "The file contains an invalid format."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    const std::string path = MakeFile("cut.mot", c.text);
    DataBlockForMot part;
    part.SetMessageSink(Sink());
    // Load still returns true after the message. The image holds only the section from the first
    // line, with entry 0.
    ASSERT_TRUE(part.Load(path.c_str(), 0));
    EXPECT_THAT(messages_, ElementsAre(c.message));
    EXPECT_EQ(part.GetImage(), image);
  }
}

// Builds a file of total bytes: a fixed 25-byte header that the bit part checks, then filler bytes
// i * 13 cut to char. A total below 25 gives the header alone.
std::string BitFile(size_t total) {
  std::string header("\x00\x09\x0F\xF0\x0F\xF0\x0F\xF0\x0F\xF0\x00\x00\x01", 13);
  header += std::string("a\x00\x04top\x00", 7);
  header += std::string("e\x00\x00\x03\x00", 5);
  std::string file = header;
  for (size_t i = file.size(); i < total; ++i) file += static_cast<char>(i * 13);
  return file;
}

TEST_F(FormatterTest, BitPartTakesTheWholeFile) {
  const std::string contents = BitFile(1001);
  const std::string path = MakeFile("fpga.bit", contents);
  DataBlockForBit part;
  EXPECT_EQ(part.GetDropHint(), "Drop a .bit file here");
  ASSERT_TRUE(part.Load(path.c_str(), 0x480000));
  // 1001 file bytes plus the 4-byte size word is 1005, rounded up to 1008.
  ASSERT_EQ(part.GetImage().size(), 1008u);
  EXPECT_EQ(part.GetImage(),
            Image().Word(1001).Put(Bytes(contents.begin(), contents.end())).Fill(3, 0).bytes);
  EXPECT_EQ(part.GetFileName(), "fpga.bit");
  EXPECT_EQ(part.GetDestination(), 0x480000u);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(part.GetFileTime(), st.st_mtime);

  // Not a bit file, or a file someone holds alone: the part stays.
  const std::string text = MakeFile("notes.bit", "just some text");
  EXPECT_FALSE(part.Load(text.c_str(), 0));
  // Opens the part's file through a stream with exclusive sharing, so the null-path reload below
  // fails. The part keeps its 1008-byte image and its name.
  Ref<IStream> holder;
  ASSERT_TRUE(CreateFileStream(&holder));
  Ref<IPersistFile> file;
  ASSERT_TRUE(QueryFace(holder.get(), IID_IPersistFile, &file));
  ASSERT_EQ(file->Load(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE), S_OK);
  EXPECT_FALSE(part.Load(nullptr, 0x480000));
  EXPECT_EQ(part.GetImage().size(), 1008u);
  EXPECT_EQ(part.GetFileName(), "fpga.bit");
}

// Whole vectors are compared, so the number of rows and their order both matter. The layouts have
// three, four and two rows. Only the row with zone 1019 is a bit-file part.
TEST(FormatterLayoutTest, PartsPerLayoutInOutputOrder) {
  struct Case {
    FormatterLayout layout;
    std::vector<uint32_t> destinations;
    std::vector<int> zones;
  };
  const Case cases[] = {
      {FormatterLayout::kSh3, {0x10000, 0x400000, 0x480000}, {1017, 1018, 1019}},
      {FormatterLayout::kSh2a, {0x20000, 0x500000, 0x580000, 0x5A0000}, {1017, 1018, 1035, 1029}},
      {FormatterLayout::kBootImage, {0, 0x600000}, {1031, 1033}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> destinations;
    std::vector<int> zones;
    for (const FormatterPartRow& row : FormatterLayoutRows(c.layout)) {
      destinations.push_back(row.destination);
      zones.push_back(row.zone);
      EXPECT_EQ(row.part_class, row.zone == 1019 ? PartClass::kBitFile : PartClass::kSRecord);
    }
    EXPECT_EQ(destinations, c.destinations);
    EXPECT_EQ(zones, c.zones);
  }
}

TEST_F(FormatterTest, PackageHoldsEachPartThenTheEndMark) {
  const FixedPart mpu(0x10000, Counting(12, 1));
  const FixedPart dsp(0x400000, Counting(8, 0x80));
  const FixedPart fpga(0x480000, Counting(1008, 7));
  const DataBlock* parts[] = {&mpu, &dsp, &fpga};
  const std::string path = dir_.File("qex.frm");
  ASSERT_TRUE(WritePackageFile(FormatterLayout::kSh3, parts, path, "", "", Sink()));
  const Bytes package = ReadFileBytes(path);
  // 24 is three records' 8-byte headers (length and address), then the three images and the 4-byte
  // end mark.
  EXPECT_EQ(package.size(), 24u + 12 + 8 + 1008 + 4);
  EXPECT_EQ(package, Image()
                         .Word(12).Word(0x10000).Put(Counting(12, 1))
                         .Word(8).Word(0x400000).Put(Counting(8, 0x80))
                         .Word(1008).Word(0x480000).Put(Counting(1008, 7))
                         .Word(0)
                         .bytes);
  EXPECT_TRUE(messages_.empty());

  // Parts without an image (not reloaded since the Formatter opened) write
  // no record.
  const FixedPart empty(0x400000, {});
  const DataBlock* some[] = {&mpu, &empty};
  ASSERT_TRUE(WritePackageFile(FormatterLayout::kSh3, some, path, "", "", Sink()));
  EXPECT_EQ(ReadFileBytes(path), Image().Word(12).Word(0x10000).Put(Counting(12, 1)).Word(0).bytes);
  const DataBlock* none[] = {&empty, &empty};
  ASSERT_TRUE(WritePackageFile(FormatterLayout::kSh3, none, path, "", "", Sink()));
  // With no images the package is only the zero end mark.
  EXPECT_EQ(ReadFileBytes(path), Bytes(4, 0));
  // The SH-3 layout writes no binary files, so empty paths for them are accepted and only the
  // package appears.
  EXPECT_THAT(FolderEntries(), ElementsAre("qex.frm"));
}

TEST_F(FormatterTest, Sh2aPackageAlsoWritesTwoBinaryEndMarks) {
  const FixedPart mpu(0x20000, Counting(4, 1));
  const DataBlock* parts[] = {&mpu};
  const std::string path = dir_.File("harva.frm");
  ASSERT_TRUE(WritePackageFile(FormatterLayout::kSh2a, parts, path, dir_.File("mpu.bin"),
                               dir_.File("dsp.bin"), Sink()));
  EXPECT_EQ(ReadFileBytes(path), Image().Word(4).Word(0x20000).Put(Counting(4, 1)).Word(0).bytes);
  EXPECT_EQ(ReadFileBytes(dir_.File("mpu.bin")), Bytes(4, 0));
  EXPECT_EQ(ReadFileBytes(dir_.File("dsp.bin")), Bytes(4, 0));
}

TEST_F(FormatterTest, FailedOutputLeavesTheExistingPackage) {
  const FixedPart mpu(0x20000, Counting(4, 1));
  const DataBlock* parts[] = {&mpu};
  const std::string package = MakeFile("good.frm", "GOOD PACKAGE");
  const std::string bin = dir_.File("mpu.bin");
  const std::string nowhere = dir_.File("no/such/folder/x.bin");
  struct Case {
    const char* name;
    std::string package;
    std::string bin_mpu;
    std::string bin_dsp;
    std::string message;
  };
  // Each output is made to fail in turn, including a package path that is a folder. Each failure
  // sends one message that names the output and its path.
  const Case cases[] = {
      {"package", dir_.File("no/such/folder/p.frm"), bin, bin,
       "Can't create file '" + dir_.File("no/such/folder/p.frm") + "'"},
      {"binary MPU", package, nowhere, bin, "Can't create Bin MPU file '" + nowhere + "'"},
      {"binary DSP", package, bin, nowhere, "Can't create Bin DSP '" + nowhere + "'"},
      {"package is a folder", dir_.path().string(), bin, bin,
       "Can't create file '" + dir_.path().string() + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    EXPECT_FALSE(WritePackageFile(FormatterLayout::kSh2a, parts, c.package, c.bin_mpu, c.bin_dsp, Sink()));
    EXPECT_THAT(messages_, ElementsAre(c.message));
    // The binary cases point the package at the existing good.frm. It keeps its old text, so no
    // output replaces a file unless all are written.
    EXPECT_EQ(ReadFileText(package), "GOOD PACKAGE");
    EXPECT_THAT(FolderEntries(), ElementsAre("good.frm")) << "no half-made outputs are left";
  }
}

TEST_F(FormatterTest, ProductionFileWrapsThePartsInTheIplRecords) {
  const std::string ipl = MakeFile("ipl.mot",
                                   "S00600004844521B\r\n"
                                   "S1070000AABBCCDD00\r\n"
                                   "S9031000EC\r\n"
                                   "S1070000AABBCCDD00\r\n");
  const FixedPart mpu(0x10000, Counting(20, 0));
  const FixedPart dsp(0x400000, Counting(8, 1));
  const FixedPart fpga(0x480000, {});
  const DataBlock* parts[] = {&mpu, &dsp, &fpga};
  std::string asked;
  // asked shows that the writer asked for the IPL path through choose_file.
  auto choose = [&](std::string* path) {
    asked = "yes";
    *path = ipl;
    return true;
  };
  ASSERT_TRUE(WriteProductionFile(parts, dir_.path(), Sink(), choose));
  EXPECT_EQ(asked, "yes");
  // The request for the IPL goes to the sink as a message before the choice.
  EXPECT_THAT(messages_, ElementsAre("Choose IPL program in .mot extension"));
  // The parts' lines sit between the IPL's data lines and its end line. The 20 mpu bytes become a
  // 16-byte line and a 4-byte line. fpga, with an empty image, adds nothing.
  EXPECT_EQ(ReadFileText(dir_.File("qex_for_production.mot")),
            "S00600004844521B\r\n"
            "S1070000AABBCCDDEA\r\n"  // data records are written again, checksum and all
            "S31500010000000102030405060708090A0B0C0D0E0F71\r\n"
            "S30900010010101112139F\r\n"
            "S30D0040000001020304050607088E\r\n"
            "S9031000EC\r\n");

  // An IPL without an end record gives no end line.
  MakeFile("ipl.mot", "S1070000AABBCCDD00\r\n");
  // A single part is enough. The file is written again over the previous output.
  const DataBlock* small[] = {&dsp};
  ASSERT_TRUE(WriteProductionFile(small, dir_.path(), Sink(), choose));
  EXPECT_EQ(ReadFileText(dir_.File("qex_for_production.mot")),
            "S1070000AABBCCDDEA\r\n"
            "S30D0040000001020304050607088E\r\n");
}

TEST_F(FormatterTest, ProductionFileFailures) {
  const FixedPart mpu(0x10000, Counting(4, 0));
  const DataBlock* parts[] = {&mpu};
  const std::string ipl = MakeFile("ipl.mot", "S9031000EC\r\n");
  struct Case {
    const char* name;
    bool choose;
    std::string ipl;
    std::filesystem::path folder;
    std::vector<std::string> messages;
  };
  // The three cases are a cancelled choice, an IPL that can't be opened, and an output folder that
  // doesn't exist. Each returns false after the prompt and the listed messages.
  const Case cases[] = {
      {"cancelled", false, ipl, dir_.path(), {"Choose IPL program in .mot extension"}},
      {"missing IPL", true, dir_.File("missing.mot"), dir_.path(),
       {"Choose IPL program in .mot extension", "Cannot open the boot file."}},
      {"no output folder", true, ipl, dir_.path() / "missing",
       {"Choose IPL program in .mot extension",
        "Cannot open the output file 'qex_for_production.mot'."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    auto choose = [&](std::string* path) {
      *path = c.ipl;
      return c.choose;
    };
    EXPECT_FALSE(WriteProductionFile(parts, c.folder, Sink(), choose));
    EXPECT_EQ(messages_, c.messages);
    // No output file is created in the scratch folder in any of these cases.
    EXPECT_THAT(FolderEntries(), ElementsAre("ipl.mot"));
  }
}

TEST_F(FormatterTest, PartsMotFileHasItsHeaderRecordsAndEnd) {
  const FixedPart mpu(0x10000, Counting(20, 0));
  const FixedPart dsp(0x400000, Counting(8, 1));
  const DataBlock* parts[] = {&mpu, &dsp};
  ASSERT_TRUE(WritePartsMotFile(parts, dir_.path(), Sink()));
  const std::string text = ReadFileText(dir_.File("MPU_.mot"));
  // The header line is checked alone first, so a failure there is reported apart from the records.
  EXPECT_EQ(text.substr(0, 26), "S00A00007165782E6D6F7429\r\n");
  // The records match those in the production file for the same parts. Only the header and end
  // lines differ.
  EXPECT_EQ(text,
            "S00A00007165782E6D6F7429\r\n"
            "S31500010000000102030405060708090A0B0C0D0E0F71\r\n"
            "S30900010010101112139F\r\n"
            "S30D0040000001020304050607088E\r\n"
            "S9030400F8\r\n");
  EXPECT_TRUE(messages_.empty());

  // An output folder that doesn't exist makes the writer return false with one message.
  EXPECT_FALSE(WritePartsMotFile(parts, dir_.path() / "missing", Sink()));
  EXPECT_THAT(messages_, ElementsAre("Cannot open the output file 'MPU.mot'."));
}

}  // namespace
