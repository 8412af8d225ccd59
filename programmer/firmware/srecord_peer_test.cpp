// Our S-record reader and writers against the srecord package's tools:
// srec_cat makes S-record files from binary images, our reader must find
// exactly their bytes; srec_cmp and srec_cat read what we write.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "programmer/firmware/package_file.h"
#include "programmer/firmware/part_image.h"
#include "programmer/firmware/srecord.h"
#include "programmer/firmware/test_files.h"

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && ::access((std::filesystem::path(dir) / tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs the tool with these arguments (no shell), its output to log; the
// exit status, or -1 when it could not run.
int RunTool(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// stem + i + ext, built by appending (GCC 12 warns falsely on the chain).
std::string Numbered(const char* stem, size_t i, const char* ext) {
  std::string name = stem;
  name += std::to_string(i);
  name += ext;
  return name;
}

std::string Hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

struct Chunk {
  uint32_t address;
  Bytes bytes;
};

struct Case {
  const char* name;
  int address_length;  // 2, 3 or 4 bytes: S1, S2 or S3 records
  uint32_t low;        // where the first chunk may start
  uint64_t limit;      // one past the highest address the width allows
  int chunks;
  size_t max_size;
  int block_size;      // data bytes per srec_cat record
  bool exec_start;     // an end record instead of the count record
};

const Case kCases[] = {
    {"S1, count record at the end", 2, 0x0000, 0x10000, 5, 3000, 16, false},
    {"S1, end record", 2, 0x0100, 0x10000, 4, 2000, 32, true},
    {"S2 with gaps around 16 bytes", 3, 0x10000, 0x1000000, 8, 20000, 32, true},
    {"S2, count record", 3, 0x800000, 0x1000000, 3, 5000, 7, false},
    {"S3 at the top of the address space", 4, 0xFFF00000, 0x100000000, 6, 30000, 64, true},
    {"S3, low addresses", 4, 0x0000, 0x100000000, 5, 4000, 16, true},
    {"S3, over 65535 records (S6 count)", 4, 0x20000000, 0x100000000, 3, 100000, 1, false},
};

std::vector<Chunk> MakeChunks(const Case& c, std::mt19937* random) {
  // Gaps of every kind: under, at and just over the 16 bytes the section
  // merger closes, and far apart.
  static constexpr uint32_t kGaps[] = {1, 5, 15, 16, 17, 100, 4096};
  std::vector<Chunk> chunks;
  uint64_t at = c.low + (*random)() % 64;
  for (int i = 0; i < c.chunks; ++i) {
    const size_t size = 1 + (*random)() % c.max_size;
    if (at + size > c.limit) break;
    Chunk chunk{static_cast<uint32_t>(at), Bytes(size)};
    for (uint8_t& b : chunk.bytes) b = static_cast<uint8_t>((*random)());
    chunks.push_back(std::move(chunk));
    at += size + kGaps[(*random)() % std::size(kGaps)];
  }
  return chunks;
}

std::map<uint64_t, uint8_t> ByAddress(const std::vector<Chunk>& chunks) {
  std::map<uint64_t, uint8_t> bytes;
  for (const Chunk& c : chunks) {
    for (size_t i = 0; i < c.bytes.size(); ++i) bytes[uint64_t{c.address} + i] = c.bytes[i];
  }
  return bytes;
}

class SRecordPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("srec_cat") || !OnPath("srec_cmp")) GTEST_SKIP() << "srec_cat is not installed";
  }

  // Runs a tool and fails the test with its output when it does not succeed.
  void Tool(const std::vector<std::string>& args) {
    const std::string log = dir_.File("tool.log");
    const int status = RunTool(args, log);
    ASSERT_EQ(status, 0) << args[0] << " said:\n" << ReadFileText(log);
  }

  // srec_cat's reading of one address window of an S-record file.
  Bytes Window(const std::string& mot, uint32_t address, size_t size) {
    const std::string out = dir_.File("window.bin");
    std::filesystem::remove(out);
    std::string down = "-";
    down += Hex(address);
    Tool({"srec_cat", mot, "-Motorola", "-crop", Hex(address), Hex(uint64_t{address} + size),
          "-offset", down, "-o", out, "-binary"});
    return ReadFileBytes(out);
  }

  ScratchFolder dir_;
};

TEST_F(SRecordPeerTest, OurReaderFindsExactlyTheBytesSrecCatWrote) {
  std::mt19937 random(20240611);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<Chunk> chunks = MakeChunks(c, &random);
    ASSERT_FALSE(chunks.empty());
    std::vector<std::string> args = {"srec_cat"};
    for (size_t i = 0; i < chunks.size(); ++i) {
      const std::string bin = dir_.File(Numbered("chunk", i, ".bin"));
      WriteFileBytes(bin, chunks[i].bytes);
      args.insert(args.end(), {bin, "-binary", "-offset", Hex(chunks[i].address)});
    }
    const std::string peer = dir_.File("peer.mot");
    const uint32_t entry = chunks.front().address + 2;
    args.insert(args.end(), {"-o", peer, "-Motorola", "-address-length=" + std::to_string(c.address_length),
                             "-obs", std::to_string(c.block_size)});
    if (c.exec_start) {
      args.insert(args.end(), {"-execution-start-address", Hex(entry), "-disable=data-count"});
    }
    Tool(args);

    CMotorolaHex hex;
    std::vector<std::string> messages;
    hex.SetMessageSink([&](const std::string& text) { messages.push_back(text); });
    ASSERT_TRUE(hex.Open(peer));
    std::map<uint64_t, uint8_t> read;
    CMotHexLine line;
    const int data_type = c.address_length - 1;
    int records = 0;
    while (hex.ReadNextLine(&line)) {
      ASSERT_EQ(line.GetType(), data_type);
      ++records;
      const auto data = line.GetData();
      for (size_t i = 0; i < data.size(); ++i) {
        ASSERT_TRUE(read.emplace(uint64_t{line.GetAddress()} + i, data[i]).second)
            << "a byte read twice at " << Hex(line.GetAddress() + i);
      }
    }
    EXPECT_TRUE(read == ByAddress(chunks)) << "the bytes read differ from the images";
    if (c.exec_start) {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(hex.GetEntryAddress(), entry);
    } else {
      // The count record that ends srec_cat's files is no record the
      // programmer takes; it is reported once, after all the data.
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].substr(0, 40), records > 0xFFFF ? "The file contains an invalid format.\n'S6"
                                                            : "The file contains an invalid format.\n'S5");
      EXPECT_EQ(hex.GetEntryAddress(), 0u);
    }

    // The Formatter's part image of the same file: gaps of up to 16 bytes
    // closed with zeros, sections in address order.
    std::vector<ImageSection> sections;
    for (const Chunk& chunk : chunks) {
      if (!sections.empty() &&
          uint64_t{chunk.address} <= sections.back().address + uint64_t{sections.back().bytes.size()} + 16) {
        ImageSection& s = sections.back();
        s.bytes.resize(chunk.address - s.address, 0);
        s.bytes.insert(s.bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
      } else {
        ImageSection s;
        s.address = chunk.address;
        s.bytes = chunk.bytes;
        sections.push_back(std::move(s));
      }
    }
    DataBlockForMot part;
    ASSERT_TRUE(part.Load(peer.c_str(), 0));
    EXPECT_TRUE(part.GetImage() == BuildSectionImage(sections, c.exec_start ? entry : 0))
        << "the part image differs";
  }
}

TEST_F(SRecordPeerTest, SrecCatReadsBackWhatWeWrite) {
  std::mt19937 random(7);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<Chunk> chunks = MakeChunks(c, &random);
    ASSERT_FALSE(chunks.empty());

    // Records of every length the type allows, then our end record.
    const int type = c.address_length - 1;
    const size_t longest = 255 - static_cast<size_t>(c.address_length) - 1;
    std::string text = "S00600004844521B\r\n";
    CMotHexLine line;
    for (const Chunk& chunk : chunks) {
      for (size_t offset = 0; offset < chunk.bytes.size();) {
        const size_t n = std::min<size_t>(chunk.bytes.size() - offset,
                                          random() % 4 == 0 ? longest : 1 + random() % 40);
        line.SetRecord(type, static_cast<uint16_t>(n), chunk.bytes.data() + offset);
        line.SetAddress(chunk.address + static_cast<uint32_t>(offset));
        text += line.Format() + "\r\n";
        offset += n;
      }
    }
    line.SetRecord(9, 0, nullptr);
    text += line.Format() + "\r\n";
    const std::string ours = dir_.File("ours.mot");
    WriteFileBytes(ours, text);

    // srec_cmp checks every checksum and compares the data address by
    // address, holes included.
    std::vector<std::string> make = {"srec_cat"};
    for (size_t i = 0; i < chunks.size(); ++i) {
      const std::string bin = dir_.File(Numbered("chunk", i, ".bin"));
      WriteFileBytes(bin, chunks[i].bytes);
      make.insert(make.end(), {bin, "-binary", "-offset", Hex(chunks[i].address)});
    }
    const std::string reference = dir_.File("reference.mot");
    make.insert(make.end(), {"-o", reference, "-Motorola"});
    Tool(make);
    Tool({"srec_cmp", ours, "-Motorola", reference, "-Motorola"});
    for (const Chunk& chunk : chunks) {
      SCOPED_TRACE(Hex(chunk.address));
      EXPECT_TRUE(Window(ours, chunk.address, chunk.bytes.size()) == chunk.bytes);
    }
  }
}

class ImagePart : public DataBlock {
 public:
  ImagePart(uint32_t destination, Bytes image) { Adopt("/p/p.mot", destination, std::move(image), 0); }
  bool Load(const char*, uint32_t) override { return false; }
  std::string GetDropHint() const override { return {}; }
};

TEST_F(SRecordPeerTest, SrecCatReadsTheFormattersPartsFile) {
  std::mt19937 random(99);
  auto image = [&](size_t size) {
    Bytes b(size);
    for (uint8_t& v : b) v = static_cast<uint8_t>(random());
    return b;
  };
  const ImagePart mpu(0x20000, image(5001));
  const ImagePart dsp(0x500000, image(16 * 300));
  const ImagePart netlist(0x580000, image(3));
  const DataBlock* parts[] = {&mpu, &dsp, &netlist};
  ASSERT_TRUE(WritePartsMotFile(parts, dir_.path(), nullptr));
  const std::string mot = dir_.File("MPU_.mot");
  for (const ImagePart* part : {&mpu, &dsp, &netlist}) {
    SCOPED_TRACE(Hex(part->GetDestination()));
    EXPECT_TRUE(Window(mot, part->GetDestination(), part->GetImage().size()) == part->GetImage());
  }
  // Nothing else is in the file: the windows cover all of it.
  const std::string reference = dir_.File("reference.mot");
  std::vector<std::string> make = {"srec_cat"};
  size_t i = 0;
  for (const ImagePart* part : {&mpu, &dsp, &netlist}) {
    const std::string bin = dir_.File(Numbered("part", i++, ".bin"));
    WriteFileBytes(bin, part->GetImage());
    make.insert(make.end(), {bin, "-binary", "-offset", Hex(part->GetDestination())});
  }
  make.insert(make.end(), {"-o", reference, "-Motorola"});
  Tool(make);
  Tool({"srec_cmp", mot, "-Motorola", reference, "-Motorola"});
}

}  // namespace
