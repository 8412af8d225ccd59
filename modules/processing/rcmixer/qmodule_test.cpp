/*
 * Drives QModule directly, without the design module. The Rooms fixture builds four rooms with
 * four global inputs and hands values to the writers as the parameter sets would. It then reads
 * the gains back from the procedure's table in coefficient order. The tests cover separate and
 * joined rooms, how far a switch's marks spread, changes that arrive before the table exists,
 * values that are too short, and global selects past the inputs.
 */
#include "modules/processing/rcmixer/qmodule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dspbuild/optimizer_test_doubles.h"
#include "framework/step_test_support.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/matrix/matrix.h"
#include "modules/processing/rcmixer/param_and_meter.h"
#include "params/processing_parameter_set.h"
#include "params/uap_accessors.h"

using namespace optimizer_doubles;

namespace {

// The matrix inputs of four rooms: four local, then four global.
constexpr int32_t kInputs = 8;

// Four rooms with their local inputs selected as given, nothing joined, and
// the DSP module.
struct Rooms : DspModuleFixture<RCMixer::ParamAndMeter, RCMixer::QModule> {
  explicit Rooms(std::vector<bool> deselected = {false, false, false, false}) {
    RequireStep(RCMixer::CreateParamAndMeter(4, &parameters) && parameters);
    // Each room gets local level 0, global level -10, global select 0 and its switch off;
    // deselected[r] goes in as the local mute.
    for (int32_t r = 0; r < 4; ++r) RequireStep(parameters->AddRoom(0.0f, deselected[r], -10.0f, 0, false));
    RequireStep(RCMixer::CreateQModule("Rc", parameters.get(), &module) && module);
  }

  RCMixer::QModule* Q() const { return Dsp(); }
  // What the sets hand their writers.
  bool Local(int32_t room, float value, uint32_t size = 4) {
    return Write(RCMixer::ParamAndMeter::LocalSetIndex(room), value, size);
  }
  bool Global(int32_t room, float value) { return Write(RCMixer::ParamAndMeter::GlobalLevelSetIndex(room), value); }
  bool Choose(int32_t room, uint16_t input, uint32_t size = 2) {
    return Write(RCMixer::ParamAndMeter::GlobalSelectSetIndex(room), input, size);
  }
  bool Join(int32_t j, uint32_t joined) { return Write(RCMixer::ParamAndMeter::CombinationSetIndex(j), joined); }
  bool Deselect(int32_t room, bool off) {
    return SetUapOnOffValue(Set(RCMixer::ParamAndMeter::LocalSetIndex(room)), 1, off, 0, false);
  }

  // The table's gain of input into room output, in coefficient order.
  float Gain(int32_t input, int32_t room) const { return Float(4 * MatrixCoeffIndex(kInputs, input, room)); }
  // Room output's column as it stands in the table.
  std::vector<float> Column(int32_t room) const {
    std::vector<float> column;
    for (int32_t k = 0; k < kInputs; ++k) column.push_back(Gain(k, room));
    return column;
  }
};

TEST(RCMixerQModule, SeparateRoomsHearTheirOwnInputAndGlobalChoice) {
  Rooms m;
  m.Allocate();
  // Room 1 picks global 1, room 2 none, room 3 global 4, room 4 global 2. The global level lands
  // at column entry 4 + choice - 1, for example 12 at entry 7 for room 3.
  const uint16_t chosen[4] = {1, 0, 4, 2};
  for (int32_t r = 0; r < 4; ++r) {
    ASSERT_TRUE(m.Local(r, 1.0f + r));
    ASSERT_TRUE(m.Global(r, 10.0f + r));
    ASSERT_TRUE(m.Choose(r, chosen[r]));
  }
  ASSERT_TRUE(m.Q()->OnUpdate());
  const std::vector<float> expected[4] = {
      {1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f},
      {0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 12.0f},
      {0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 13.0f, 0.0f, 0.0f},
  };
  for (int32_t r = 0; r < 4; ++r) {
    EXPECT_EQ(m.Column(r), expected[r]) << "room " << r + 1;
    EXPECT_FALSE(m.Q()->IsMarked(r));
  }
  EXPECT_FALSE(m.table.Overran());
}

TEST(RCMixerQModule, JoinedRoomsShareTheFirstRoomsMix) {
  Rooms m;
  m.Allocate();
  for (int32_t r = 0; r < 4; ++r) {
    ASSERT_TRUE(m.Local(r, 1.0f + r));
    ASSERT_TRUE(m.Global(r, 10.0f + r));
    // The choices are 4, 3, 2 and 1. Once rooms 1 and 2 are joined, both use room 1's choice 4 and
    // level 10, at entry 7.
    ASSERT_TRUE(m.Choose(r, static_cast<uint16_t>(4 - r)));
  }
  ASSERT_TRUE(m.Join(0, 1));
  ASSERT_TRUE(m.Q()->OnUpdate());
  // Room 1 selects its own input: room 2's is not heard.
  const std::vector<float> selected = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f};
  EXPECT_EQ(m.Column(0), selected);
  EXPECT_EQ(m.Column(1), selected);
  // Room 3 stays alone: its choice 2 puts its global level 12 at entry 5.
  EXPECT_EQ(m.Column(2), (std::vector<float>{0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 12.0f, 0.0f, 0.0f}));

  // Room 1 deselected: the group hears room 2's input as well.
  ASSERT_TRUE(m.Deselect(0, true));
  // The level write marks room 1 and, through the join, room 2, so both columns are recomputed
  // with the new select.
  ASSERT_TRUE(m.Local(0, 1.0f));
  ASSERT_TRUE(m.Q()->OnUpdate());
  const std::vector<float> both = {1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f};
  EXPECT_EQ(m.Column(0), both);
  EXPECT_EQ(m.Column(1), both);

  // Split again: each room has its own column once more.
  ASSERT_TRUE(m.Join(0, 0));
  ASSERT_TRUE(m.Q()->OnUpdate());
  // Room 2 alone again: its own local level 2, and its own choice 3 puts global level 11 at entry
  // 6.
  EXPECT_EQ(m.Column(1), (std::vector<float>{0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 11.0f, 0.0f}));
}

TEST(RCMixerQModule, ASwitchMarksEveryRoomJoinedToIt) {
  struct Case {
    const char* name;
    std::vector<uint32_t> before;  // switches 1..3 set before
    int32_t changed;               // the switch changed then, 0-based
    std::vector<bool> marked;
  };
  // For the last case, changing switch 1 marks rooms 1 and 2. The walk right stops at the open
  // switch 2, so rooms 3 and 4 stay unmarked although they are joined to each other.
  const Case cases[] = {
      {"switch 2 alone", {0, 0, 0}, 1, {false, true, true, false}},
      {"switch 2 with 3 joined", {0, 0, 1}, 1, {false, true, true, true}},
      {"switch 2 with 1 and 3 joined", {1, 0, 1}, 1, {true, true, true, true}},
      {"switch 1 with 3 joined", {0, 0, 1}, 0, {true, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rooms m;
    m.Allocate();
    for (int32_t j = 0; j < 3; ++j) ASSERT_TRUE(m.Join(j, c.before[j]));
    // This update clears the marks the setup switches left, so only the change under test shows.
    ASSERT_TRUE(m.Q()->OnUpdate());
    ASSERT_TRUE(m.Join(c.changed, 1));
    for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(m.Q()->IsMarked(r), c.marked[r]) << "room " << r + 1;
  }
}

TEST(RCMixerQModule, ChangesBeforeTheTableReachItWithTheWriter) {
  {
    Rooms m;
    // Allocate has not run yet, so the module has no table writer.
    ASSERT_TRUE(m.Local(2, 0.5f));
    ASSERT_TRUE(m.Q()->OnUpdate());
    EXPECT_TRUE(m.Q()->IsMarked(2)) << "nothing to write to: the mark stays";
    // Allocate hands over the writer; SetParamWriter sees the pending mark and runs the update.
    m.Allocate();
    EXPECT_EQ(m.Gain(2, 2), 0.5f);
    // Every other gain is zero, because the buffer starts zeroed and the whole table is written.
    EXPECT_EQ(m.Gain(0, 0), 0.0f);
    EXPECT_FALSE(m.Q()->IsMarked(2));
  }
  {
    // Nothing changed before: the procedure's table is left as it is.
    Rooms m;
    m.Allocate();
    EXPECT_EQ(m.table.Word(1, 0), 0xC5C5C5C5u);
  }
}

TEST(RCMixerQModule, ValuesTooShortAreRefusedAndAnyWidthJoins) {
  Rooms m;
  // A three-byte level and a one-byte select are refused and leave no mark.
  EXPECT_FALSE(m.Local(0, 1.0f, 3));
  EXPECT_FALSE(m.Choose(0, 1, 1));
  EXPECT_FALSE(m.Q()->IsMarked(0));
  // A switch value with only a high byte set still joins.
  m.Allocate();
  ASSERT_TRUE(m.Local(0, 1.0f));
  // 0x100 has its least significant byte zero but another byte non-zero, and the switch writer
  // still counts it as joined.
  ASSERT_TRUE(m.Join(0, 0x100));
  ASSERT_TRUE(m.Q()->OnUpdate());
  // Room 2 joins room 1, whose selected local input gives the group level 1 at input 0.
  EXPECT_EQ(m.Gain(0, 1), 1.0f);
}

TEST(RCMixerQModule, ParametersOfTheRooms) {
  Rooms m({false, true, false, false});
  EXPECT_EQ(m.parameters->GetRooms(), 4);
  EXPECT_FALSE(m.parameters->AddRoom(0.0f, false, 0.0f, 0, false)) << "four rooms at most";
  // The fourth room's switch has no neighbour; it stays off.
  bool joined = true;
  ASSERT_TRUE(GetUapOnOffValue(m.Set(RCMixer::ParamAndMeter::CombinationSetIndex(3)), 0, &joined, 0));
  EXPECT_FALSE(joined);
  bool deselected = false;
  // Room 2 was added with its mute on, which reads back as deselected.
  ASSERT_TRUE(GetUapOnOffValue(m.Set(RCMixer::ParamAndMeter::LocalSetIndex(1)), 1, &deselected, 0));
  EXPECT_TRUE(deselected);
  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(m.module->CreateProcObjBuilder(&builder));
  EXPECT_EQ(m.module->GetType(), kMatrixModuleType);
}

// The global select is taken as written; only 1 to 4 pick a global input.
TEST(RCMixerQModule, AGlobalSelectPastTheInputsPicksNone) {
  struct Case {
    int32_t select;
    bool added;
    std::vector<float> globals;  // room 1's column, global inputs 1 to 4
  };
  // AddRoom refuses -1 and 65536, which lie outside the 16-bit index. 5 and 65535 are kept but
  // match no global input, while 4 puts level 10 at the last global entry.
  const Case cases[] = {
      {0, true, {0.0f, 0.0f, 0.0f, 0.0f}},   {4, true, {0.0f, 0.0f, 0.0f, 10.0f}},
      {5, true, {0.0f, 0.0f, 0.0f, 0.0f}},   {65535, true, {0.0f, 0.0f, 0.0f, 0.0f}},
      {65536, false, {}},                    {-1, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    Ref<RCMixer::ParamAndMeter> parameters;
    ASSERT_TRUE(RCMixer::CreateParamAndMeter(4, &parameters));
    ASSERT_EQ(parameters->AddRoom(0.0f, false, -10.0f, c.select, false), c.added);
    if (!c.added) continue;
    uint16_t kept = 0;
    ASSERT_TRUE(GetUapListValue(parameters->ParameterSetAt(RCMixer::ParamAndMeter::GlobalSelectSetIndex(0)), 0,
                                &kept, 0));
    EXPECT_EQ(kept, c.select);

    // The column comes from a separate fixture whose select writer receives the value directly,
    // not from the parameters made above.
    Rooms m;
    m.Allocate();
    ASSERT_TRUE(m.Global(0, 10.0f));
    ASSERT_TRUE(m.Choose(0, static_cast<uint16_t>(c.select)));
    ASSERT_TRUE(m.Q()->OnUpdate());
    const std::vector<float> column = m.Column(0);
    // Entries 4 to 7 of the column are the global inputs 1 to 4.
    EXPECT_EQ(std::vector<float>(column.begin() + 4, column.end()), c.globals);
  }
}

}  // namespace
