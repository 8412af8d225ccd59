#include "programmer/firmware/srecord.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "programmer/firmware/test_files.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<uint8_t> Bytes(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Sequence(int n, int step) {
  std::vector<uint8_t> v;
  for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(i * step));
  return v;
}

TEST(CMotHexLineTest, ParsesEachRecordType) {
  struct Case {
    const char* text;
    int type;
    uint32_t address;
    std::vector<uint8_t> data;
    uint8_t checksum;
  };
  const Case cases[] = {
      {"S113000000112233445566778899AABBCCDDEEFFF4", 1, 0, Sequence(16, 0x11), 0xF4},
      {"S208123456DEADBEEF23", 2, 0x123456, {0xDE, 0xAD, 0xBE, 0xEF}, 0x23},
      {"S31500010000000102030405060708090A0B0C0D0E0F71", 3, 0x10000, Sequence(16, 1), 0x71},
      {"S1031234B6", 1, 0x1234, {}, 0xB6},
      // Hex digits in lower case read as upper case.
      {"s208123456deadbeef23", 2, 0x123456, {0xDE, 0xAD, 0xBE, 0xEF}, 0x23},
      // The checksum is kept, never verified.
      {"S208123456DEADBEEF00", 2, 0x123456, {0xDE, 0xAD, 0xBE, 0xEF}, 0x00},
      // Characters after the record are not looked at.
      {"S1031234B6 trailing", 1, 0x1234, {}, 0xB6},
      // Anything that is no hex digit counts as 0.
      {"S1031G34B6", 1, 0x1034, {}, 0xB6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CMotHexLine line;
    ASSERT_EQ(line.Parse(c.text), c.type);
    EXPECT_EQ(line.GetType(), c.type);
    EXPECT_EQ(line.GetAddress(), c.address);
    EXPECT_EQ(line.GetLength(), c.data.size());
    EXPECT_EQ(Bytes(line.GetData()), c.data);
    EXPECT_EQ(line.GetChecksum(), c.checksum);
  }
}

TEST(CMotHexLineTest, HeaderAndEndRecordsKeepWhatTheyDoNotCarry) {
  CMotHexLine line;
  line.SetAddress(0xCAFE);
  // S0: the address field is skipped, the rest is data, the record's
  // address stays.
  ASSERT_EQ(line.Parse("S00600004844521B"), 0);
  EXPECT_EQ(line.GetAddress(), 0xCAFEu);
  EXPECT_EQ(Bytes(line.GetData()), (std::vector<uint8_t>{'H', 'D', 'R'}));

  // End records set the entry address and leave the data alone.
  struct Case {
    const char* text;
    int type;
    uint32_t entry;
  };
  const Case ends[] = {
      {"S70512345678E6", 7, 0x12345678},
      {"S8041234565F", 8, 0x123456},
      {"S9030400F8", 9, 0x0400},
  };
  for (const Case& c : ends) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(line.Parse(c.text), c.type);
    EXPECT_EQ(line.GetAddress(), c.entry);
    EXPECT_EQ(Bytes(line.GetData()), (std::vector<uint8_t>{'H', 'D', 'R'}));
  }
}

TEST(CMotHexLineTest, RefusesTextsThatAreNoRecords) {
  const char* cases[] = {
      "",
      "S11",
      // Shorter than its count promises.
      "S113000000112233",
      // Counts that leave no room for the address and the checksum, for
      // every type: none of their bytes may be read.
      "S1020000",
      "S2030000FF",
      "S30400000000",
      "S9020000",
      "S7040000FFFF",
      "S0020000",
      "S400",
      "S500",
      "S6030000FF",
      // The type must be a digit.
      "SX030000FC",
      "S:030000FC",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    CMotHexLine line;
    line.SetAddress(0x1234);
    EXPECT_EQ(line.Parse(text), -1);
    EXPECT_EQ(line.GetAddress(), 0x1234u);
    EXPECT_EQ(line.GetLength(), 0u);
  }
  // Types 4 to 6 with room for their fields are records the caller refuses.
  CMotHexLine line;
  EXPECT_EQ(line.Parse("S5030003F9"), 5);
  EXPECT_EQ(line.Parse("S40100"), 4);
}

TEST(CMotHexLineTest, FormatsDataRecordsAndTheFixedEndRecord) {
  struct Case {
    int type;
    uint32_t address;
    std::vector<uint8_t> data;
    const char* text;
  };
  const Case cases[] = {
      {3, 0x10000, Sequence(16, 1), "S31500010000000102030405060708090A0B0C0D0E0F71"},
      {1, 0, Sequence(16, 0x11), "S113000000112233445566778899AABBCCDDEEFFF4"},
      {2, 0x123456, {0xDE, 0xAD, 0xBE, 0xEF}, "S208123456DEADBEEF23"},
      // Only the address bytes the type has are written.
      {1, 0xAB1234, {}, "S1031234B6"},
      {3, 0xFFFFFFF8, {1, 2, 3}, "S308FFFFFFF8010203FC"},
      // Whatever the record holds, S9 is the fixed record of entry 0x0400.
      {9, 0x12345678, {1, 2}, "S9030400F8"},
      {0, 0, {'H'}, "S"},
      {7, 0x1000, {}, "S"},
      {5, 3, {}, "S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CMotHexLine line;
    line.SetRecord(c.type, static_cast<uint16_t>(c.data.size()), c.data.data());
    line.SetAddress(c.address);
    EXPECT_EQ(line.Format(), c.text);
  }

  // A count beyond two digits would make a broken record.
  const std::vector<uint8_t> big(251, 0xAA);
  CMotHexLine line;
  line.SetRecord(3, static_cast<uint16_t>(big.size()), big.data());
  EXPECT_EQ(line.Format(), "S");
  // The record's buffer, grown for the long record, serves a short one.
  line.SetRecord(3, 16, big.data());
  EXPECT_EQ(line.Format().substr(0, 4), "S315");
}

TEST(CMotHexLineTest, ParsedDataRecordsFormatBackToTheSameText) {
  const char* cases[] = {
      "S113000000112233445566778899AABBCCDDEEFFF4",
      "S208123456DEADBEEF23",
      "S31500010000000102030405060708090A0B0C0D0E0F71",
      "S1031234B6",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    CMotHexLine line;
    ASSERT_GE(line.Parse(text), 1);
    EXPECT_EQ(line.Format(), text);
  }
  // A wrong checksum reads as if it were right and is mended on output.
  CMotHexLine line;
  ASSERT_EQ(line.Parse("S208123456DEADBEEF00"), 2);
  EXPECT_EQ(line.Format(), "S208123456DEADBEEF23");
}

class CMotorolaHexTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& text) {
    std::string name = std::to_string(files_++);
    name += ".mot";
    const std::string path = dir_.File(name);
    WriteFileBytes(path, text);
    return path;
  }

  // Reads every record ReadNextLine hands out, as (type, address, data).
  struct Record {
    int type;
    uint32_t address;
    std::vector<uint8_t> data;
    bool operator==(const Record&) const = default;
  };
  std::vector<Record> ReadAll(CMotorolaHex* hex) {
    std::vector<Record> out;
    CMotHexLine line;
    while (hex->ReadNextLine(&line)) {
      out.push_back({line.GetType(), line.GetAddress(), Bytes(line.GetData())});
    }
    last_line_ = line;
    return out;
  }

  void Collect(CMotorolaHex* hex) {
    hex->SetMessageSink([this](const std::string& text) { messages_.push_back(text); });
  }

  ScratchFolder dir_;
  int files_ = 0;
  std::vector<std::string> messages_;
  CMotHexLine last_line_;
};

TEST_F(CMotorolaHexTest, SplitsLinesAtAnyLineEnd) {
  const std::vector<Record> expected = {
      {1, 0x1234, {}},
      {2, 0x123456, {0xDE, 0xAD, 0xBE, 0xEF}},
  };
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"CR LF", "S1031234B6\r\nS208123456DEADBEEF23\r\nS9030400F8\r\n"},
      {"LF alone", "S1031234B6\nS208123456DEADBEEF23\nS9030400F8\n"},
      {"CR alone", "S1031234B6\rS208123456DEADBEEF23\rS9030400F8\r"},
      {"empty lines", "\r\n\r\nS1031234B6\r\n\n\nS208123456DEADBEEF23\r\n\r\nS9030400F8"},
      {"NUL ends a line", std::string("S1031234B6\0S208123456DEADBEEF23\0S9030400F8", 42)},
      {"no end record, no last line end", "S1031234B6\r\nS208123456DEADBEEF23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMotorolaHex hex;
    Collect(&hex);
    ASSERT_TRUE(hex.Open(Write(c.text)));
    EXPECT_EQ(ReadAll(&hex), expected);
    EXPECT_TRUE(messages_.empty());
  }
}

TEST_F(CMotorolaHexTest, EndRecordSetsTheEntryAddressAndEndsReading) {
  CMotorolaHex hex;
  Collect(&hex);
  ASSERT_TRUE(hex.Open(Write("S1031234B6\r\nS70512345678E6\r\nS1031234B6\r\n")));
  EXPECT_EQ(hex.GetEntryAddress(), 0u);
  EXPECT_EQ(ReadAll(&hex).size(), 1u);
  EXPECT_EQ(hex.GetEntryAddress(), 0x12345678u);
  EXPECT_EQ(last_line_.GetLineText(), "S70512345678E6");
  EXPECT_FALSE(hex.EndedWithoutEndRecord());

  // A file cut at a line end reads like a whole one up to there; only the
  // reader knows it met no end record, until it reads the file again.
  for (const char* text : {"S1031234B6\r\n", "S1031234B6", ""}) {
    SCOPED_TRACE(text);
    CMotorolaHex no_end;
    ASSERT_TRUE(no_end.Open(Write(text)));
    EXPECT_FALSE(no_end.EndedWithoutEndRecord());
    ReadAll(&no_end);
    EXPECT_TRUE(no_end.EndedWithoutEndRecord());
    EXPECT_EQ(no_end.GetEntryAddress(), 0u);
    no_end.Rewind();
    EXPECT_FALSE(no_end.EndedWithoutEndRecord());
  }
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CMotorolaHexTest, HeaderRecordsComeOutOnlyWhenAskedFor) {
  const std::string path = Write("S00600004844521B\r\nS1031234B6\r\nS9030400F8\r\n");
  CMotorolaHex hex;
  ASSERT_TRUE(hex.Open(path));
  EXPECT_EQ(ReadAll(&hex), (std::vector<Record>{{1, 0x1234, {}}}));

  hex.Rewind();
  hex.SetReturnHeaderRecords(true);
  CMotHexLine line;
  ASSERT_TRUE(hex.ReadNextLine(&line));
  EXPECT_EQ(line.GetType(), 0);
  EXPECT_EQ(line.GetLineText(), "S00600004844521B");
  ASSERT_TRUE(hex.ReadNextLine(&line));
  EXPECT_EQ(line.GetType(), 1);
  EXPECT_FALSE(hex.ReadNextLine(&line));
}

TEST_F(CMotorolaHexTest, InvalidLineIsReportedAndEndsReading) {
  struct Case {
    std::string text;
    std::string bad_line;
  };
  const Case cases[] = {
      {"S1031234B6\r\nGARBAGE\r\nS1031234B6\r\n", "GARBAGE"},
      {"S1031234B6\r\nS5030001FB\r\nS9030400F8\r\n", "S5030001FB"},
      {"S1031234B6\r\nS113000000\r\n", "S113000000"},
      {"S1031234B6\r\n \r\n", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad_line);
    messages_.clear();
    CMotorolaHex hex;
    Collect(&hex);
    ASSERT_TRUE(hex.Open(Write(c.text)));
    EXPECT_EQ(ReadAll(&hex).size(), 1u);
    EXPECT_THAT(messages_, ElementsAre("The file contains an invalid format.\n'" + c.bad_line + "'"));
    EXPECT_EQ(hex.GetEntryAddress(), 0u);
    // Told once: the bad line, not a missing end as well.
    EXPECT_FALSE(hex.EndedWithoutEndRecord());
  }
}

TEST_F(CMotorolaHexTest, LinesStraddlingTheReadBufferAreWhole) {
  // About 9 buffer fills of records, each line ending at a different place
  // in the buffer.
  std::string text;
  std::vector<Record> expected;
  CMotHexLine line;
  for (uint32_t i = 0; i < 50000; ++i) {
    std::vector<uint8_t> data(1 + i % 40, static_cast<uint8_t>(i));
    line.SetRecord(3, static_cast<uint16_t>(data.size()), data.data());
    line.SetAddress(i * 64);
    text += line.Format() + (i % 3 ? "\r\n" : "\n");
    expected.push_back({3, i * 64, data});
  }
  ASSERT_GT(text.size(), 8u * 0x40000);
  CMotorolaHex hex;
  Collect(&hex);
  ASSERT_TRUE(hex.Open(Write(text)));
  EXPECT_EQ(ReadAll(&hex), expected);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CMotorolaHexTest, LineLongerThanTheBufferIsOneBadLine) {
  const std::string junk(0x40000 + 100, 'Z');
  CMotorolaHex hex;
  Collect(&hex);
  ASSERT_TRUE(hex.Open(Write("S1031234B6\r\n" + junk + "\r\nS1031234B6\r\n")));
  EXPECT_EQ(ReadAll(&hex).size(), 1u);
  ASSERT_EQ(messages_.size(), 1u);
  // The rest of the long line is not read as a line of its own.
  CMotHexLine line;
  EXPECT_TRUE(hex.ReadNextLine(&line));
  EXPECT_EQ(line.GetAddress(), 0x1234u);
  EXPECT_FALSE(hex.ReadNextLine(&line));
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(CMotorolaHexTest, OpenRefusesASecondFileAndMissingFiles) {
  const std::string first = Write("S1031234B6\r\n");
  const std::string second = Write("S208123456DEADBEEF23\r\n");
  CMotorolaHex hex;
  int error = 0;
  EXPECT_FALSE(hex.Open(dir_.File("missing.mot"), &error));
  EXPECT_EQ(error, ENOENT);
  ASSERT_TRUE(hex.Open(first));
  EXPECT_FALSE(hex.Open(second));
  // The first file is still the one being read.
  EXPECT_EQ(ReadAll(&hex), (std::vector<Record>{{1, 0x1234, {}}}));
  hex.Close();
  ASSERT_TRUE(hex.Open(second));
  EXPECT_EQ(ReadAll(&hex).size(), 1u);
}

TEST_F(CMotorolaHexTest, GetDataCopiesTheWindowAndLeavesHolesAlone) {
  // 0x100..0x103, 0x108..0x10B; S0 data must never land in the window even
  // when header records are returned.
  const std::string path = Write(
      "S00600004844521B\r\n"
      "S107010011223344FF\r\n"
      "S1070108AABBCCDDFF\r\n"
      "S9030400F8\r\n");
  CMotorolaHex hex;
  ASSERT_TRUE(hex.Open(path));
  hex.SetReturnHeaderRecords(true);
  CMotHexLine line;
  ASSERT_TRUE(hex.ReadNextLine(&line));  // position somewhere in the file

  std::vector<uint8_t> window(10, 0xEE);
  EXPECT_TRUE(hex.GetData(window, 0x102, 0x10B));
  EXPECT_THAT(window, ElementsAre(0x33, 0x44, 0xEE, 0xEE, 0xEE, 0xEE, 0xAA, 0xBB, 0xCC, 0xDD));

  // A window smaller than the data, and a destination shorter than the
  // window: nothing is written past its end.
  std::vector<uint8_t> small(3, 0xEE);
  EXPECT_TRUE(hex.GetData(small, 0x101, 0x109));
  EXPECT_THAT(small, ElementsAre(0x22, 0x33, 0x44));
  // GetData leaves the header option as it was.
  hex.Rewind();
  ASSERT_TRUE(hex.ReadNextLine(&line));
  EXPECT_EQ(line.GetType(), 0);
}

}  // namespace
