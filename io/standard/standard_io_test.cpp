// The standard I/O families: their statement texts, card binding, channel
// names, setup actions, write-back and grouping, through whole designs
// loaded by the build entry.

#include "io/standard/standard_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/build_entry.h"
#include "config/design_test_support.h"
#include "config/last_lookup_error.h"
#include "config/log_capture.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "control/grouping_interfaces.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "framework/step_test_support.h"
#include "params/user_accessible_parameter.h"

namespace {

using InOutCommon::ParamSet;

// --- statement texts ---------------------------------------------------------------

struct Parsed {
  // Set from ParseIOModuleText; params is meaningful only when this is true.
  bool ok;
  ParamSet params;
};

Parsed Parse(const InOutCommon::FamilyShape& shape, const char* rest) {
  // The parameters start value-initialised, so a failed parse still returns defined fields.
  Parsed p{false, {}};
  ConfigTextCursor text(rest, true);
  p.ok = InOutCommon::ParseIOModuleText(&text, shape, &p.params);
  return p;
}

TEST(StandardIOText, FamiliesReadTheirMasks) {
  struct Case {
    const InOutCommon::FamilyShape* shape;
    int32_t mask;
  };
  const Case cases[] = {{&StandardIO::In4Out4Shape, 0xE3F}, {&StandardIO::Std4InShape, 0x03F},
                        {&StandardIO::Std4OutShape, 0xE00}, {&StandardIO::InNShape, 0x00C},
                        {&StandardIO::OutNShape, 0xE00}};
  // Input-only and output-only masks combine into 4IN4OUT's: 0x03F | 0xE00 = 0xE3F.
  for (const Case& c : cases) EXPECT_EQ(c.shape->fieldMask, c.mask);
}

TEST(StandardIOText, FourInFourOutRecordsKeepEveryField) {
  // The input records use {, [ and ( brackets, and ';' separates the inputs from the outputs. Text
  // after the last record does not fail the parse.
  Parsed p = Parse(StandardIO::In4Out4Shape,
                   "(2): {Mic, 40 (dB), 0, OFF, ON}, [Line, 0, -10, OFF, OFF, ON], (Line, 0, 0, OFF, OFF), "
                   "{Line, 0, 0, ON, OFF}; {0, OFF, OFF}, {-6, OFF, OFF}, {0, OFF, ON}, {0, ON, OFF} trailing");
  ASSERT_TRUE(p.ok);
  // "(2)" in the statement is stored as slot 1, zero-based.
  EXPECT_EQ(p.params.slot, 1);
  EXPECT_EQ(p.params.inputs, 4);
  EXPECT_EQ(p.params.outputs, 4);
  const InOutCommon::InputChannelSetup& in1 = p.params.in[0];
  EXPECT_EQ(in1.microphone, 1);
  EXPECT_EQ(in1.gain, 40.0f);
  EXPECT_EQ(in1.phantom, 1);
  EXPECT_EQ(in1.polarity, 0) << "a record ending after phantom power leaves polarity off";
  // The mask stays 0x3F even though this record stops before polarity.
  EXPECT_EQ(in1.fieldMask, 0x3F);
  EXPECT_EQ(p.params.in[1].polarity, 1);
  EXPECT_EQ(p.params.in[1].level, -10.0f);
  EXPECT_EQ(p.params.in[3].mute, 1);
  EXPECT_EQ(p.params.out[1].level, -6.0f);
  EXPECT_EQ(p.params.out[2].polarity, 1);
  EXPECT_EQ(p.params.out[3].mute, 1);
  for (int32_t j = 0; j < 4; ++j) {
    // Output gain keeps the value it started with, 4.0, because no family mask includes it.
    EXPECT_EQ(p.params.out[j].gain, 4.0f) << "output GAIN is in no mask";
    EXPECT_EQ(p.params.out[j].fieldMask, 0xE00);
  }
}

TEST(StandardIOText, SlotGroupsCountsAndPunctuation) {
  struct Case {
    const char* name;
    const InOutCommon::FamilyShape* shape;
    const char* rest;
    bool ok;
    int32_t inputs;
    int32_t outputs;
  };
  const char* fourRecords = "{Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}";
  const std::string std4in = std::string("(1): ") + fourRecords;
  const Case cases[] = {
      {"IN of eight", &StandardIO::InNShape, "(3, 8): {0, OFF}, {0, OFF}, {-3, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, ON}",
       true, 8, 0},
      {"IN of 33", &StandardIO::InNShape, "(3, 33): {0, OFF}", false, 0, 0},
      {"IN without a count", &StandardIO::InNShape, "(3): {0, OFF}", false, 0, 0},
      {"OUT of two", &StandardIO::OutNShape, "(4, 2): {0, OFF, OFF}, {-6, ON, OFF}", true, 0, 2},
      {"STD4IN", &StandardIO::Std4InShape, std4in.c_str(), true, 4, 0},
      {"STD4OUT without a last separator", &StandardIO::Std4OutShape,
       "(1): {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}", true, 0, 4},
      {"4IN4OUT without a separator before the outputs", &StandardIO::In4Out4Shape,
       "(1): {Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF} "
       "{0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}",
       false, 0, 0},
      {"slot 9", &StandardIO::Std4OutShape, "(9): {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}", false,
       0, 0},
      {"no separator after the slot", &StandardIO::OutNShape, "(4, 1) {0, OFF, OFF}", false, 0, 0},
      {"polarity after a comma must be a switch", &StandardIO::Std4InShape,
       "(1): {Line, 0, 0, OFF, OFF, 3}, {Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}, {Line, 0, 0, OFF, OFF}", false,
       0, 0},
      {"a missing comma", &StandardIO::OutNShape, "(4, 1): {0 OFF, OFF}", false, 0, 0},
  };
  // Counts are checked only on success, since a failed parse leaves them meaningless.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Parse(*c.shape, c.rest);
    EXPECT_EQ(p.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(p.params.inputs, c.inputs);
      EXPECT_EQ(p.params.outputs, c.outputs);
    }
  }
}

// --- whole designs -------------------------------------------------------------------

using Loaded = design_test::LoadedDesign;
using design_test::CountOf;

Loaded Load(const std::string& cards, const std::string& modules, const std::string& connections = "") {
  return design_test::LoadDesign(cards, modules, connections);
}

constexpr const char* kFourInputs =
    "{Mic, 40 (dB), 0, OFF, ON}, {Line, 0, -10, OFF, OFF, ON}, {Line, 0, 0, OFF, OFF}, {Line, 0, 0, ON, OFF}";
constexpr const char* kFourOutputs = "{0, OFF, OFF}, {-6, OFF, OFF}, {0, OFF, ON}, {0, ON, OFF}";

// Stage(2) gives "Stage{}(1): 4IN4OUT (2): " followed by the four inputs, ':', the four outputs
// and ';'. labels goes between the braces.
std::string Stage(int32_t slot, const char* type = "4IN4OUT", const char* labels = "") {
  return std::string("Stage{") + labels + "}(1): " + type + " (" + std::to_string(slot) + "): " + kFourInputs + ": " +
         kFourOutputs + ";";
}

TEST(StandardIODesign, ModulesBindByChannelCounts) {
  struct Case {
    const char* name;
    std::string cards;
    std::string modules;
    bool ok;
    const char* logged;
  };
  // Binding goes by channel counts, not keyword: IN of four fits a 4IN or STD4IN card, and 4IN4OUT
  // and 4IN4OUT_NEW fit each other's cards. A count mismatch logs the conflict once.
  const Case cases[] = {
      {"IN of four on a 4IN card", "SLOT1=4IN;", "A(1): IN (1, 4): {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF};", true, ""},
      {"IN of four on an STD4IN card", "SLOT1=STD4IN;", "A(1): IN (1, 4): {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF};",
       true, ""},
      {"STD4IN on a 4IN card", "SLOT1=4IN;",
       std::string("A(1): STD4IN (1): ") + kFourInputs + ";", true, ""},
      {"4IN4OUT on a 4IN4OUT_NEW card", "SLOT2=4IN4OUT_NEW;", Stage(2), true, ""},
      {"4IN4OUT_NEW module", "SLOT2=4IN4OUT;", Stage(2, "4IN4OUT_NEW"), true, ""},
      {"IN of nine on an 8IN card", "SLOT1=8IN;",
       "A(1): IN (1, 9): {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF};",
       false, "Conflict between MODULES(I/O) and CARDS.\n"},
      {"both directions wrong", "SLOT1=8IN;", Stage(1), false, "Conflict between MODULES(I/O) and CARDS.\n"},
      {"no card in the slot", "SLOT1=4IN4OUT;", Stage(3), false, "Corresponding IO card doesn't exist(slot no. 3)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded r = Load(c.cards, c.modules);
    EXPECT_EQ(r.ok, c.ok) << r.log;
    // Every failure must also leave the load-error marker, and every success must leave none.
    if (*c.logged) {
      EXPECT_EQ(CountOf(r.log, c.logged), 1u) << r.log;
      EXPECT_NE(r.log.find(" !! Load error"), std::string::npos) << r.log;
    } else {
      EXPECT_EQ(r.log.find(" !! Load error"), std::string::npos) << r.log;
    }
  }
}

std::vector<int32_t> OutputIndexes(IGUIModule* module) {
  std::vector<int32_t> indexes;
  Ref<IEnumOutputTerminal> outputs;
  RequireStep(module->EnumOutputTerminals(&outputs) && outputs);
  outputs->Reset();
  Ref<IOutputTerminal> t;
  while (outputs->Next(1, &t, nullptr) == S_OK) indexes.push_back(t->GetIndex());
  return indexes;
}

TEST(StandardIODesign, GlobalChannelsFollowTheStatementOrder) {
  Loaded r = Load("SLOT1=4IN;\nSLOT2=4IN;",
                  "Second(1): IN (2, 4): {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF};\n"
                  "First(2): IN (1, 4): {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF};");
  ASSERT_TRUE(r.ok) << r.log;
  // Indexes follow the order of the statements, not slot numbers: Second, on slot 2 but written
  // first, gets 0..3.
  EXPECT_EQ(OutputIndexes(r.Module("Second")), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(OutputIndexes(r.Module("First")), (std::vector<int32_t>{4, 5, 6, 7}));
}

IUserAccessibleParameter* Find(IGUIModule* module, const char* path) {
  Ref<IUserAccessibleParameter> uap;
  if (!module->FindParameter(path, nullptr, &uap)) return nullptr;
  // The raw pointer outlives the Ref, so results can be compared by identity with later lookups.
  return uap.get();  // its set keeps it
}

TEST(StandardIODesign, ChannelParametersByChannelNameNumberOrLabel) {
  Loaded r = Load("SLOT1=4IN4OUT;\nSLOT4=4OUT;",
                  Stage(1, "4IN4OUT", "\"Vocal\", \"Guitar\"") +
                      "\nSpk(2): OUT (4, 4): {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF};");
  ASSERT_TRUE(r.ok) << r.log;
  IGUIModule* stage = r.Module("Stage");
  IUserAccessibleParameter* gain = Find(stage, "IN2>GAIN");
  ASSERT_NE(gain, nullptr);
  // A channel can be named by IN2, by its number 2, or with the field given as its row number
  // (2>2).
  EXPECT_EQ(Find(stage, "2>GAIN"), gain);
  EXPECT_EQ(Find(stage, "2>2"), gain);
  Ref<IUserAccessibleParameter> byLabel;
  // A label reaches the channel in the same position: "Guitar" is the second label, so it finds
  // channel 2.
  ASSERT_TRUE(r.config->FindParameter("\"Guitar\">GAIN", nullptr, &byLabel));
  EXPECT_EQ(byLabel.get(), gain);
  ASSERT_TRUE(r.config->FindParameter("Stage>OUT1>LEVEL", nullptr, &byLabel));
  // OUT1 of a 4IN4OUT is channel 5, and LEVEL is its first row.
  EXPECT_EQ(byLabel.get(), Find(stage, "5>1"));

  // The error is cleared first, so the check sees only the next lookup's error.
  SetLastLookupError(0);
  EXPECT_EQ(Find(stage, "IN9>GAIN"), nullptr);
  EXPECT_EQ(GetLastLookupError(), kLookupOutOfRange);
  SetLastLookupError(0);
  // A channel with no field also counts as out of range.
  EXPECT_EQ(Find(stage, "IN2"), nullptr);
  EXPECT_EQ(GetLastLookupError(), kLookupOutOfRange);

  IGUIModule* spk = r.Module("Spk");
  EXPECT_EQ(Find(spk, "1>GAIN"), nullptr) << "OUT modules have no output gain name";
  EXPECT_NE(Find(spk, "1>LEVEL"), nullptr);
  EXPECT_NE(Find(stage, "OUT1>GAIN"), nullptr);
}

TEST(StandardIODesign, LevelAndMuteNamesCountInputsFirst) {
  Loaded r = Load("SLOT1=4IN4OUT;\nSLOT2=COBRANET16;",
                  Stage(1) + "\nNet(2): IN (2, 16): " +
                      "{0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, "
                      "{0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF};");
  ASSERT_TRUE(r.ok) << r.log;
  // The cast goes through Module<IGUIModule> to get from the interface pointer to the GModule
  // implementation.
  auto* stage = static_cast<InOutCommon::GModule*>(static_cast<Module<IGUIModule>*>(r.Module("Stage")));
  struct Case {
    InOutCommon::GModule* module;
    uint32_t channel;
    int32_t count;
    const char* level;
    const char* mute;
  };
  auto* net = static_cast<InOutCommon::GModule*>(static_cast<Module<IGUIModule>*>(r.Module("Net")));
  // Input level and mute are rows 3 and 4, output ones are rows 1 and 2. Channel 8 of the
  // 8-channel Stage is past the end, so it returns 0.
  const Case cases[] = {
      {stage, 0, 8, "1>3", "1>4"}, {stage, 4, 8, "5>1", "5>2"}, {stage, 7, 8, "8>1", "8>2"},
      {stage, 8, 0, nullptr, nullptr}, {net, 9, 16, "10>3", "10>4"}, {net, 15, 16, "16>3", "16>4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    const char* level = nullptr;
    const char* mute = nullptr;
    EXPECT_EQ(c.module->GetLevelMuteNames(c.channel, &level, &mute), c.count);
    if (!c.level) continue;
    EXPECT_STREQ(level, c.level);
    EXPECT_STREQ(mute, c.mute);
    Ref<IUserAccessibleParameter> l, m;
    EXPECT_EQ(c.module->GetLevelMute(static_cast<int32_t>(c.channel), &l, &m), c.count);
    EXPECT_TRUE(l && m);
  }
  EXPECT_NE(Find(net, "IN16>LEVEL"), nullptr);
}

size_t MergedCount(IAction* action) {
  // Both casts assume the bulk action is an ActionMacro; its merged actions are then counted.
  return static_cast<ActionMacroBase*>(static_cast<ActionMacro*>(action))->GetActions().size();
}

TEST(StandardIODesign, BulkSetupSetsFiveFieldsPerInputAndFourOrThreePerOutput) {
  Loaded r = Load("SLOT1=4IN4OUT;\nSLOT2=8OUT;",
                  Stage(1) + "\nSpk(2): OUT (2, 8): {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, "
                             "{0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF};");
  ASSERT_TRUE(r.ok) << r.log;
  struct Case {
    const char* module;
    std::string text;
    bool ok;
    size_t actions;
  };
  // Stage: 4 inputs × 5 + 4 outputs × 4 = 36. Spk: 8 outputs × 3 = 24, since OUT has no gain row.
  // A record cut short after "Mic" fails the whole setup.
  const Case cases[] = {
      {"Stage", std::string("(1): ") + kFourInputs + ": " + kFourOutputs, true, 36},
      {"Spk", "(2, 8): {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, {0, OFF, OFF}, "
              "{0, OFF, OFF}, {-6, ON, OFF}",
       true, 24},
      {"Stage", "(1): {Mic}", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    ConfigTextCursor text(c.text.c_str(), true);
    Ref<IAction> action;
    EXPECT_EQ(r.Module(c.module)->CreateBulkSetupAction(&text, &action), c.ok);
    if (c.ok) {
      EXPECT_EQ(MergedCount(action.get()), c.actions);
    }
  }
}

std::vector<std::string> WriteBack(IGUIModule* module) {
  // The recorder stores each writer call as text, such as "char {" or "int 20 1", in call order.
  SetupTextRecorder writer;
  EXPECT_TRUE(module->WriteSetup(&writer));
  return writer.calls;
}

TEST(StandardIODesign, WriteBackLeavesOutInputPolarityAndOutputGain) {
  Loaded r = Load("SLOT1=4IN4OUT;\nSLOT3=8IN;\nSLOT4=ADAT_IN;",
                  Stage(1, "4IN4OUT", "\"Vocal\", \"Guitar\"") +
                      "\nMics(2): IN (3, 8): {0, OFF}, {0, OFF}, {-3, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, "
                      "{0, ON};\nAdat(3): ADAT_IN (4, 8): {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, "
                      "{0, OFF}, {0, OFF};");
  ASSERT_TRUE(r.ok) << r.log;
  const std::vector<std::string> stage = WriteBack(r.Module("Stage"));
  // The first 19 calls cover the name, one tag per channel (two labels and six empty), 7 commas,
  // '}', '(' and the module number.
  const std::vector<std::string> head(stage.begin(), stage.begin() + 19);
  EXPECT_EQ(head, (std::vector<std::string>{"text 2 Stage", std::string("tag ") + '\0' + " Vocal", "char ,",
                                            std::string("tag ") + '\0' + " Guitar", "char ,",
                                            std::string("tag ") + '\0' + " ", "char ,",
                                            std::string("tag ") + '\0' + " ", "char ,",
                                            std::string("tag ") + '\0' + " ", "char ,",
                                            std::string("tag ") + '\0' + " ", "char ,",
                                            std::string("tag ") + '\0' + " ", "char ,",
                                            std::string("tag ") + '\0' + " ", "char }", "char (", "int 65 1"}));
  const std::vector<std::string> params(stage.begin() + 19, stage.end());
  // Type, '{', slot, then per input '{', five values, '}', ':' and per output
  // '{', three values, '}' with ':' between.
  ASSERT_EQ(params.size(), 3u + 4 * 8 + 4 * 5 + 3);
  EXPECT_EQ(params[0], "text 0 4IN4OUT");
  EXPECT_EQ(params[2], "int 20 1");
  EXPECT_EQ(params[3], "char {");
  EXPECT_EQ(params[9], "char }");
  EXPECT_EQ(params[10], "char :");
  EXPECT_EQ(params.back(), "char }");

  const std::vector<std::string> mics = WriteBack(r.Module("Mics"));
  // The IN module was made with an empty type name, so it writes back "8IN" from its count, and
  // its count goes out with 22.
  EXPECT_NE(std::find(mics.begin(), mics.end(), "text 0 8IN"), mics.end());
  EXPECT_NE(std::find(mics.begin(), mics.end(), "int 22 8"), mics.end());
  // The last input ends with text 4 rather than 22.
  EXPECT_EQ(mics.back(), "text 4 ");
  const std::vector<std::string> adat = WriteBack(r.Module("Adat"));
  EXPECT_NE(std::find(adat.begin(), adat.end(), "text 0 ADAT_IN"), adat.end());
}

TEST(StandardIODesign, GroupingSelectsChannelsByNumber) {
  Loaded r = Load("SLOT1=4IN4OUT;", Stage(1));
  ASSERT_TRUE(r.ok) << r.log;
  IGUIModule* stage = r.Module("Stage");
  struct Case {
    const char* text;
    bool ok;
    std::vector<const char*> levels;  // the first member of each info
  };
  // The level named as the first member of each info confirms the channel: input levels are row 3
  // and output levels are row 1. Empty text selects all 8 channels, and 0, 9 and non-numbers fail.
  const Case cases[] = {
      {"1,6", true, {"1>3", "6>1"}},
      {"", true, {"1>3", "2>3", "3>3", "4>3", "5>1", "6>1", "7>1", "8>1"}},
      {"0", false, {}},
      {"9", false, {}},
      {"x", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<IEnumGroupingInfos> infos;
    ASSERT_EQ(stage->CreateGroupingInfos(0, 1, ConfigTextCursor(c.text, true), &infos), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(infos->GetGroupingType(), 4);
    for (const char* level : c.levels) {
      Ref<IGroupingInfo> info;
      ASSERT_EQ(infos->Next(1, &info, nullptr), S_OK) << level;
      Ref<IEnumXXX<IUserAccessibleParameter>> members;
      ASSERT_TRUE(info->EnumGroupingMembers(&members));
      Ref<IUserAccessibleParameter> first;
      members->Reset();
      ASSERT_EQ(members->Next(1, &first, nullptr), S_OK);
      EXPECT_EQ(first.get(), Find(stage, level)) << level;
    }
    Ref<IGroupingInfo> more;
    // After the listed infos there must be no more.
    EXPECT_EQ(infos->Next(1, &more, nullptr), S_FALSE);
  }
}

TEST(StandardIODesign, CustomEntriesStandForOneChannel) {
  Loaded r = Load("SLOT1=4IN4OUT;", Stage(1, "4IN4OUT", "\"Vocal\", \"Guitar\""));
  ASSERT_TRUE(r.ok) << r.log;
  IGUIModule* stage = r.Module("Stage");
  struct Case {
    const char* text;
    bool ok;
    const char* label;
    uint32_t index;
    int32_t count;
    const char* level;  // looked up at that index; null when nothing is handed out
  };
  // ">2" takes the second label and ">6", which has no label, takes the module name. Index 1
  // returns channel 2's level with count 2, while index 0 returns count 2 but no level, and index
  // 2 returns 0. Text without '>' fails.
  const Case cases[] = {
      {">0", false, "", 0, 0, nullptr},
      {">9", false, "", 0, 0, nullptr},
      {"3", false, "", 0, 0, nullptr},
      {">2", true, "Guitar", 1, 2, "2>3"},
      {">2", true, "Guitar", 0, 2, nullptr},
      {">2", true, "Guitar", 2, 0, nullptr},
      {">6", true, "Stage", 1, 2, "6>1"},
      {">1", true, "Vocal", 0, 1, "1>3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.index));
    Ref<IMirelCustomEntry> entry;
    ASSERT_EQ(stage->CreateCustomEntry(ConfigTextCursor(c.text, true), &entry), c.ok);
    if (!c.ok) continue;
    char label[32];
    entry->GetLabel(label, sizeof label);
    EXPECT_STREQ(label, c.label);
    Ref<IUserAccessibleParameter> level, mute;
    EXPECT_EQ(entry->GetLevelMute(c.index, &level, &mute), c.count);
    EXPECT_EQ(level.get(), c.level ? Find(stage, c.level) : nullptr);
  }
}

TEST(StandardIODesign, InputsAndOutputsReachTheReport) {
  Loaded r = Load("SLOT1=4IN4OUT;\nSLOT2=8IN;", Stage(1) +
                                                  "\nMics(2): IN (2, 8): {0, OFF}, {0, OFF}, {0, OFF}, {0, OFF}, "
                                                  "{0, OFF}, {0, OFF}, {0, OFF}, {0, OFF};",
                  "Feed: Mics(B1), Stage(A1), Stage(A2);");
  ASSERT_TRUE(r.ok) << r.log;
  // Stage's four inputs plus Mics' eight make 12 input channels, and Stage gives 4 outputs.
  uint32_t used[3] = {};
  ASSERT_TRUE(r.config->GetResourceUsage(used, nullptr));
  // Input over 12 channels, output over 4.
  EXPECT_EQ(used[0], (14u * 12 + 600) + (14u * 4 + 600));
  EXPECT_EQ(used[1], 0u);
}

}  // namespace
