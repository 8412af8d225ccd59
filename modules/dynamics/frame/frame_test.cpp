// The pieces of the dynamics frame on their own: reading the parameter
// block, choosing a procedure variant and writing a procedure block.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "config/log_capture.h"
#include "dspbuild/optimizer_test_doubles.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "dspbuild/terminal_interfaces.h"
#include "framework/step_test_support.h"
#include "modules/dynamics/frame/dynamics_frame.h"
#include "params/custom_param_parsers.h"

namespace {

using optimizer_doubles::Design;
using optimizer_doubles::FakeTable;
using optimizer_doubles::FakeWorkMemory;

// Table-driven tests exercise each dynamics-frame helper on its own: the setup-text readers and
// writer, the parameter object and its meter, the procedure-variant search, the level/mute row
// lookup and block allocation. The allocation tests share BlockFixture, which builds named fake
// design modules and a fake work memory and calls AllocateDynamicsBlock against a FakeTable. Those
// tests then read the table's chunks word by word, use the writers handed to members, and compare
// the captured log through BlockTrace, which drops the terminals' binding lines.
TEST(DynamicsSetupText, ModeGroupAndSeparator) {
  struct Case {
    const char* text;
    ModeSeparator separator;
    bool ok;
    uint32_t stereo;
  };
  // Mode words pass only in the exact spellings listed (STEREO, Stereo, S, MONO, Monaural, M), in
  // any bracket kind and with spaces around the separator. kColon takes only ':', kAnyPunct takes
  // ',' or '/', and neither passes with no separator or no item group.
  const Case cases[] = {
      {"{STEREO}:{x}", ModeSeparator::kColon, true, 1},
      {"{Stereo}:{x}", ModeSeparator::kColon, true, 1},
      {"(S):(x)", ModeSeparator::kColon, true, 1},
      {"{MONO}:{x}", ModeSeparator::kColon, true, 0},
      {"{Monaural} : [x]", ModeSeparator::kColon, true, 0},
      {"{M}:{x}", ModeSeparator::kColon, true, 0},
      {"{Mono}:{x}", ModeSeparator::kColon, false, 0},
      {"{mono}:{x}", ModeSeparator::kColon, false, 0},
      {"{stereo}:{x}", ModeSeparator::kColon, false, 0},
      {"{M},{x}", ModeSeparator::kColon, false, 0},
      {"{M}{x}", ModeSeparator::kColon, false, 0},
      {"{M},{x}", ModeSeparator::kAnyPunct, true, 0},
      {"{S}/{x}", ModeSeparator::kAnyPunct, true, 1},
      {"{M}{x}", ModeSeparator::kAnyPunct, false, 0},
      {"{M}:", ModeSeparator::kColon, false, 0},
      {"", ModeSeparator::kColon, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    ConfigTextCursor items;
    // Starting at 7 shows that a passing read really wrote 0 or 1.
    uint32_t stereo = 7;
    ASSERT_EQ(ReadModeAndItemGroups(&text, c.separator, &stereo, &items), c.ok);
    // The reader sets *stereo only after both groups are read, so failed cases have nothing
    // further to check.
    if (!c.ok) continue;
    EXPECT_EQ(stereo, c.stereo);
    // The items cursor holds only the inside of the second group, so its first word is the bare x.
    WordBuffer word;
    ASSERT_TRUE(ReadWordBuffer(&items, &word));
    EXPECT_STREQ(word.data(), "x");
  }
}

TEST(DynamicsSetupText, ListWordThroughItsParser) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  // The kCppInputLRMS list maps Sidechain, SIDECHAIN, S and Side to 3, Input, LEFT and L to 0,
  // RIGHT to 1 and M to 2; lower-case s, unknown words and empty text fail.
  const Case cases[] = {
      {"Sidechain", true, 3}, {"SIDECHAIN", true, 3}, {"S", true, 3}, {"Side", true, 3},
      {"Input", true, 0},     {"LEFT", true, 0},      {"L", true, 0},  {"RIGHT", true, 1},
      {"M", true, 2},         {"X", false, 0},        {"s", false, 0}, {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor items(c.text, true);
    // Starting at 99 shows that a passing read wrote the index.
    uint32_t value = 99;
    ASSERT_EQ(ReadListItem(&items, kCppInputLRMS, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
  // An index equal to kCustomParamParserCount is out of range, so the read fails before the table
  // is touched.
  ConfigTextCursor items("L", true);
  uint32_t value = 0;
  EXPECT_FALSE(ReadListItem(&items, kCustomParamParserCount, &value));
}

TEST(DynamicsSetupText, TrailingSwitch) {
  struct Case {
    const char* text;
    bool ok;
    bool present;
    uint8_t on;  // 9: untouched
  };
  // Text that does not start with ',' (empty, ';ON', 'junk') passes with present false and on
  // still 9. A comma followed by OFF, ON or 1 sets on, while a comma followed by nothing, FOO or 2
  // fails with present true and on untouched.
  const Case cases[] = {
      {"", true, false, 9},    {",OFF", true, true, 0}, {", ON", true, true, 1}, {",1", true, true, 1},
      {";ON", true, false, 9}, {"junk", true, false, 9}, {",FOO", false, true, 9}, {",", false, true, 9},
      {",2", false, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor items(c.text, true);
    uint8_t on = 9;
    // present starts opposite to the expected value, so the check proves the reader wrote it.
    bool present = !c.present;
    ASSERT_EQ(ReadTrailingOnOff(&items, &on, &present), c.ok);
    EXPECT_EQ(present, c.present);
    EXPECT_EQ(on, c.on);
  }
}

TEST(DynamicsSetupText, NumbersAfterSeparators) {
  // Each call consumes one punctuation character and then a number: '/' then -10, and ';' then 2.
  ConfigTextCursor items("/ -10; 2 -5", true);
  float a = 0, b = 0, c = 0;
  EXPECT_TRUE(ReadPunctFloat(&items, &a));
  EXPECT_TRUE(ReadPunctFloat(&items, &b));
  // The minus sign is taken as the separator.
  EXPECT_TRUE(ReadPunctFloat(&items, &c));
  EXPECT_EQ(a, -10.0f);
  EXPECT_EQ(b, 2.0f);
  EXPECT_EQ(c, 5.0f);
  // The first read takes ',' and 4; the next meets ';', which is not a comma, so it fails.
  ConfigTextCursor commas(", 4; 5", true);
  EXPECT_TRUE(ReadCommaFloat(&commas, &a));
  EXPECT_EQ(a, 4.0f);
  EXPECT_FALSE(ReadCommaFloat(&commas, &a));
}

// The record the descriptors below address by offsetof; stereo is not addressed by either
// descriptor.
struct SwitchRecord {
  uint32_t stereo;
  float level;
  uint8_t on;
};

// Two parameter sets: a threshold-kind float stored at level and an on/off stored at on.
const PPSDescriptor kSwitchSets[] = {
    {kPPSThreshold, 1, {offsetof(SwitchRecord, level), PPSFloat(-40.0f), PPSFloat(0.0f), PPSFloat(0.1f)}, 0},
    {kPPSOnOff, 1, {offsetof(SwitchRecord, on), 0, 0, 0}, 1},
};
// Write-back rows: level as an analog value with a separator after it, and the switch as on/off.
const SetupParamDescriptor kSwitchRows[] = {
    {"1\nLevel", 0, 0, kValueAnalog, offsetof(SwitchRecord, level), nullptr, nullptr, kParamSeparatorFollows},
    {"2\nSwitch", 1, 0, kValueOnOff, offsetof(SwitchRecord, on), nullptr, nullptr, 0},
};

TEST(DynamicsSetupText, WriteBackStyles) {
  struct Case {
    ModeWriteBack style;
    bool stereo;
    std::vector<std::string> calls;
  };
  // The two styles differ only in how the mode is opened. Tagged writes the mode with flag 16 and
  // then a lone '{', while plain writes "{M}:{" or "{S}:{" in one call with flag 0; the values and
  // the closing '}' are the same in both.
  const Case cases[] = {
      {ModeWriteBack::kTaggedMode, false, {"text 16 {M}", "char {", "text 8 -6.0", "text 0 O", "char }"}},
      {ModeWriteBack::kTaggedMode, true, {"text 16 {S}", "char {", "text 8 -6.0", "text 0 O", "char }"}},
      {ModeWriteBack::kPlainMode, false, {"text 0 {M}:{", "text 8 -6.0", "text 0 O", "char }"}},
      {ModeWriteBack::kPlainMode, true, {"text 0 {S}:{", "text 8 -6.0", "text 0 O", "char }"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls.front());
    const SwitchRecord record{c.stereo ? 1u : 0u, -6.0f, 1};
    Ref<DynamicsParamAndMeter> params;
    ASSERT_TRUE(CreateDynamicsParamAndMeter(c.stereo, 20, kSwitchSets, &record, &params));
    // Stereo adds 1 << 16 to the given type: 65556 for 20, against 20 for mono.
    EXPECT_EQ(params->GetGroupingType(), c.stereo ? (1 << 16) + 20 : 20);
    SetupTextRecorder writer;
    ASSERT_TRUE(WriteModeAndValues(&writer, c.style, c.stereo, params.get(), kSwitchRows, 2));
    EXPECT_EQ(writer.calls, c.calls);
  }
}

TEST(DynamicsParamAndMeter, MeterOnlyOnceHeld) {
  const SwitchRecord record{0, -6.0f, 0};
  Ref<DynamicsParamAndMeter> params;
  ASSERT_TRUE(CreateDynamicsParamAndMeter(false, 18, kSwitchSets, &record, &params));
  Ref<IMeterInfo> meter;
  // No meter is available here, so the call fails and leaves meter empty.
  EXPECT_FALSE(params->GetMeterInfo(&meter));
  EXPECT_FALSE(meter);
  // A bad row makes no object.
  const PPSDescriptor bad[] = {{99, 0, {0, 0, 0, 0}, 0}};
  Ref<DynamicsParamAndMeter> none;
  EXPECT_FALSE(CreateDynamicsParamAndMeter(false, 18, bad, &record, &none));
  EXPECT_FALSE(none);
}

// Key 0 holds capacities 1, 2, 4, 8 and 16. Key 1 holds 1, 4, 2 and a second 4 (0x402), which
// checks that the earlier of two equal capacities wins.
constexpr ProcedureVariant kVariants[] = {
    {0, 1, 0x100, 10, 1}, {0, 2, 0x200, 20, 2},  {0, 4, 0x400, 40, 4},
    {0, 8, 0x800, 80, 8}, {0, 16, 0x1600, 160, 16}, {1, 1, 0x101, 11, 1},
    {1, 4, 0x401, 41, 4}, {1, 2, 0x201, 21, 2},  {1, 4, 0x402, 42, 4},
};

TEST(DynamicsProcedureVariant, ExactCapacityElseTheSmallestLarger) {
  struct Case {
    int32_t key;
    int32_t count;
    uint32_t routine;  // 0: none
  };
  // Traces: key 0 with count 3 has no exact row, so the smallest larger capacity, 4, gives 0x400.
  // Count 17 exceeds every capacity and gives none. Key 1 with count 3 or 4 gives 0x401, the
  // earlier 4. Count 0 takes capacity 1, and key 2 has no rows.
  const Case cases[] = {
      {0, 1, 0x100}, {0, 2, 0x200},  {0, 3, 0x400},  {0, 5, 0x800}, {0, 8, 0x800},
      {0, 9, 0x1600}, {0, 16, 0x1600}, {0, 17, 0},   {1, 2, 0x201}, {1, 3, 0x401},
      {1, 4, 0x401}, {1, 5, 0},       {2, 1, 0},     {0, 0, 0x100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.count));
    const ProcedureVariant* row = FindProcedureVariant(std::span<const ProcedureVariant>(kVariants), c.key, c.count);
    if (c.routine == 0) {
      EXPECT_EQ(row, nullptr);
    } else {
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->routine, c.routine);
    }
  }
}

TEST(DynamicsLevelMute, RowsByIndex) {
  const DynamicsLevelMuteRow rows[] = {{"1", nullptr}, {"2", "6"}};
  const char* first = "x";
  const char* second = "x";
  // An index inside the table returns 2 and yields both strings of the row, with a null second
  // string passed through as null.
  EXPECT_EQ(LookupLevelMuteRow(rows, 1, &first, &second), 2);
  EXPECT_STREQ(first, "2");
  EXPECT_STREQ(second, "6");
  EXPECT_EQ(LookupLevelMuteRow(rows, 0, &first, &second), 2);
  EXPECT_STREQ(first, "1");
  EXPECT_EQ(second, nullptr);
  first = second = "x";
  // Index 2 is past the two-row table: the call returns 0 and leaves both outputs as they were.
  EXPECT_EQ(LookupLevelMuteRow(rows, 2, &first, &second), 0);
  EXPECT_STREQ(first, "x");
  EXPECT_STREQ(second, "x");
}

// The log without the terminals' own binding lines.
std::string BlockTrace(LogCapture& log) {
  // Splits the log into lines, keeping each newline, and keeps only lines that do not start with
  // AppendLinkOfSolvingAddress; rfind at position 0 acts as a prefix test.
  const std::string text = log.Text();
  std::string kept;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline runs to the end of the text.
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, end - start);
    if (line.rfind("AppendLinkOfSolvingAddress", 0) != 0) kept += line;
    start = end;
  }
  return kept;
}

// A mono block of two inputs, an output and a meter word per place.
constexpr DynamicsBlock kMono = {8,     8,          20,  12, AreaArgument::kSecond, 4, 0, 4, 4, true,
                                 "Test(M)", "TEST"};

// Builds members named M0, M1 and so on as design modules, plus the work memory that allocation
// draws from.
struct BlockFixture {
  explicit BlockFixture(int32_t members) {
    for (int32_t i = 0; i < members; ++i) {
      std::string name = "M";
      name += std::to_string(i);
      names.push_back(name);
      modules.emplace_back(design.Add({names.back().c_str(), 47, {}, 2, 1, 16}));
    }
    // RequireStep stops the fixture when the work memory cannot be created.
    RequireStep(CreateObject<RCObject2<FakeWorkMemory>>(NullStruct{}, &work) && work);
  }
  bool Allocate(int32_t capacity, const DynamicsBlock& layout = kMono) {
    // 0xB280 is the routine address that lands in word 0 of the block's first chunk.
    return AllocateDynamicsBlock(modules, capacity, 0xB280, layout, table.Root(), work.get());
  }
  Design design;
  std::vector<std::string> names;
  std::vector<Ref<IQuantizedModule>> modules;
  FakeTable table;
  Ref<FakeWorkMemory> work;
};

TEST(DynamicsBlockAllocation, ThreeMembersInABlockOfFour) {
  BlockFixture f(3);
  LogCapture log;
  ASSERT_TRUE(f.Allocate(4));
  // 76 bytes is a 12-byte header, then two input words for each of the 4 places (32), then two
  // words for each place (32), the second of which is the place's meter word.
  ASSERT_EQ(f.table.ChunkSize(0), 76u);
  EXPECT_EQ(f.table.Word(0, 0), 0xB280u);
  // Word 8 of the header holds the work memory's address.
  EXPECT_EQ(f.table.Word(0, 8), 0x2A000u);
  EXPECT_EQ(f.table.ChildOffset(1), 4);
  // The second chunk holds one 20-byte area per place: 4 × 20 = 80.
  ASSERT_EQ(f.table.ChunkSize(1), 80u);
  // The fourth place: no signal on both inputs, a zero area, the output
  // slot as the table was.
  EXPECT_EQ(f.table.Word(0, 12 + 24), NullSignalAddress);
  EXPECT_EQ(f.table.Word(0, 12 + 28), NullSignalAddress);
  for (int32_t k = 0; k < 20; k += 4) EXPECT_EQ(f.table.Word(1, 60 + k), 0u);
  EXPECT_EQ(f.table.Word(0, 12 + 32 + 24), 0xC5C5C5C5u);
  // Members' areas are theirs to write.
  EXPECT_EQ(f.table.Word(1, 0), 0xC5C5C5C5u);
  ASSERT_EQ(f.table.Meters().size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.table.Meters()[static_cast<size_t>(i)].type, 0);
    // Place i's meter word lies at 12 + 32 + 8i + 4; place 2, for example, is at 64.
    EXPECT_EQ(f.table.Meters()[static_cast<size_t>(i)].offset, 12 + 32 + 8 * i + 4);
    EXPECT_EQ(f.table.Meters()[static_cast<size_t>(i)].size, 4);
    const Design::Handed& handed = f.design.HandedTo(f.names[static_cast<size_t>(i)]);
    ASSERT_TRUE(handed.firstWriter);
    ASSERT_TRUE(handed.secondWriter);
    EXPECT_TRUE(handed.meter);
    // First: the second input word of the place; second: the area.
    const uint32_t marker = 0x11110000u + static_cast<uint32_t>(i);
    // The first writer starts at the place's second input word and the second at its area, so
    // offset 16 lands at 20i + 16.
    handed.firstWriter->Write(0, &marker, 4);
    handed.secondWriter->Write(16, &marker, 4);
    EXPECT_EQ(f.table.Word(0, 12 + 8 * i + 4), marker);
    EXPECT_EQ(f.table.Word(1, 20 * i + 16), marker);
  }
  EXPECT_FALSE(f.table.Overran());
  EXPECT_EQ(BlockTrace(log), "Test(M) work memory 0002A000\n");
  // Work memory starts at 0x2A000, and the fake's next free address ends up 48 further on.
  EXPECT_EQ(f.work->next, 0x2A000u + 48);
}

// With the second writer, filling, meter and trace all off, the empty second place keeps the
// table's fill, the member gets neither a second writer nor a meter, and nothing is logged.
TEST(DynamicsBlockAllocation, LayoutChoices) {
  DynamicsBlock layout = kMono;
  layout.areaArgument = AreaArgument::kFirst;
  layout.otherWriterInputOffset = kNoInputWordWriter;
  layout.fillEmptyPlaces = false;
  layout.meterOffset = kNoMeterWord;
  layout.traceName = nullptr;
  BlockFixture f(1);
  LogCapture log;
  ASSERT_TRUE(f.Allocate(2, layout));
  const Design::Handed& handed = f.design.HandedTo("M0");
  ASSERT_TRUE(handed.firstWriter);
  EXPECT_FALSE(handed.secondWriter);
  EXPECT_FALSE(handed.meter);
  EXPECT_TRUE(f.table.Meters().empty());
  // Offset 12 + 8 is place 1's first input word and offset 20 its area, both left as the table
  // was.
  EXPECT_EQ(f.table.Word(0, 12 + 8), 0xC5C5C5C5u);
  EXPECT_EQ(f.table.Word(1, 20), 0xC5C5C5C5u);
  EXPECT_EQ(BlockTrace(log), "");
}

TEST(DynamicsBlockAllocation, AFamilysOwnTraceLine) {
  DynamicsBlock layout = kMono;
  layout.traceLine = "Test work address %08lXh\n";
  BlockFixture f(1);
  LogCapture log;
  ASSERT_TRUE(f.Allocate(1, layout));
  // A family's own format line replaces the default trace line.
  EXPECT_EQ(BlockTrace(log), "Test work address 0002A000h\n");
}

bool WrapRefused(IMeterInfo*, Ref<IMeterInfo>*) { return false; }
// Writes 1 at offset 12 of whatever area it is given and passes only when the full 4 bytes are
// written.
bool AreaHook(IProcTableWriter* area) {
  const uint32_t one = 1;
  return area->Write(12, &one, 4) == 4;
}

TEST(DynamicsBlockAllocation, MemberHookAndMeterWrapper) {
  DynamicsBlock layout = kMono;
  layout.memberHook = AreaHook;
  BlockFixture f(2);
  ASSERT_TRUE(f.Allocate(2, layout));
  // The hook runs for each member: areas start at 0 and 20, so it writes words 12 and 32.
  EXPECT_EQ(f.table.Word(1, 12), 1u);
  EXPECT_EQ(f.table.Word(1, 32), 1u);
  layout.wrapMeter = WrapRefused;
  BlockFixture g(1);
  LogCapture log;
  // A meter wrapper that refuses makes allocation fail, and nothing is logged.
  EXPECT_FALSE(g.Allocate(1, layout));
  EXPECT_EQ(BlockTrace(log), "");
}

TEST(DynamicsBlockAllocation, Failures) {
  struct Case {
    const char* name;
    void (*spoil)(BlockFixture&);
    const char* log;
  };
  // Each case breaks one resource (the table, a member's terminal memory or the work memory) and
  // expects that step's own log line.
  const Case cases[] = {
      {"table", [](BlockFixture& f) { f.table.Refuse(); }, "Can't allocate ProcTable\n"},
      {"terminals", [](BlockFixture& f) { f.design.BreakTerminalMemory("M0"); }, "Can't allocate Terminals' memory\n"},
      {"work", [](BlockFixture& f) { f.work->refuse = true; }, "Can't allocate work memory for TEST.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockFixture f(1);
    c.spoil(f);
    LogCapture log;
    EXPECT_FALSE(f.Allocate(1));
    EXPECT_EQ(BlockTrace(log), c.log);
  }
  BlockFixture f(3);
  // Three members do not fit a block of capacity 2.
  EXPECT_FALSE(f.Allocate(2));
}

}  // namespace
