// The surround module: its statement text, its parameter names, the card
// commands of its settings, the card's reports reaching its status
// parameters, write-back and setup actions, and its binding to the decoder
// card in whole designs.

#include "io/surround/surround.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/design_test_support.h"
#include "config/last_lookup_error.h"
#include "config/message_buffer.h"
#include "control/action_macro.h"
#include "dspbuild/module_test_support.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "framework/step_test_support.h"
#include "io/card_host.h"
#include "io/inout_common/extern_holder_bridge.h"
#include "io/io_card.h"
#include "params/pps_test_doubles.h"
#include "params/uap_accessors.h"
#include "params/uap_test_doubles.h"

namespace {

using design_test::CountOf;
using design_test::LoadDesign;
using design_test::LoadedDesign;
using module_test::As;
using Commands = std::vector<std::pair<uint32_t, uint32_t>>;

// --- statement text -------------------------------------------------------------

struct Parsed {
  // ok is ParseSetupText's answer, and record starts value-initialized before the parse fills it.
  bool ok;
  Surround::ParamSetEx record;
};

// Parses one statement rest, meaning the slot group and then the value group, into a fresh record.
// The caller gets the record back even when the parse is refused.
Parsed Parse(const char* rest) {
  Parsed p{false, {}};
  ConfigTextCursor text(rest, true);
  p.ok = Surround::ParseSetupText(&text, &p.record);
  return p;
}

// Gathers the eight per-channel levels in channel order, so one vector comparison checks them all.
std::vector<float> Levels(const Surround::ParamSetEx& record) {
  std::vector<float> levels;
  for (int32_t i = 0; i < Surround::kChannels; ++i) levels.push_back(record.io.in[i].level);
  return levels;
}

// Every case gives the eleven required values. The values after them are spelled out, cut off, or
// partly left empty, and whatever is missing takes its row default. For example, the cut-off
// second case gets sysTuneOn 0, playbackSource 1, playbackChannel 0, mute 1 and xCurve 0, the same
// as the first case's written F, B, OFF, L, L, ON, F.
TEST(SurroundText, ValuesAfterTheEighthLevelMayBeLeftOut) {
  struct Case {
    const char* rest;
    int32_t inputSelection;
    int32_t sysTuneOn;
    int32_t playbackSource;
    int32_t playbackChannel;
    int32_t mute;
    int32_t xCurve;
  };
  // The third case uses the bracketed form, with spaces and whole words such as Optical and Large.
  // The fourth case has extra text after the slot number and empty or one-letter values.
  const Case cases[] = {
      {"(2):{A,N,S,0,0,0,-10,-3,-3,0,0,F,B,OFF,L,L,ON,F}", 2, 0, 1, 0, 1, 0},
      {"(2):{A,N,S,0,0,0,-10,-3,-3,0,0}", 2, 0, 1, 0, 1, 0},
      {"(2) [Optical, DTS51, Large, 0, 0, 0, -10, -3, -3, 0, 0, F, B, ON, LR, BSR, OFF, AUTO]", 0, 1, 2, 7, 0, 2},
      {"(2 spare):{C,,N,0,0,0,-10,-3,-3,0,0,F,B,O,C,RS}", 1, 1, 3, 3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    const Parsed p = Parse(c.rest);
    ASSERT_TRUE(p.ok);
    const Surround::ParamSetEx& r = p.record;
    // The written slot (2) is stored as 1, so the record's slot counts from zero, and the trailing
    // " spare" does not change it.
    EXPECT_EQ(r.io.slot, 1);
    EXPECT_EQ(r.io.inputs, 8);
    EXPECT_EQ(r.io.outputs, 0);
    EXPECT_EQ(Levels(r), (std::vector<float>{0, 0, 0, -10, -3, -3, 0, 0}));
    for (int32_t i = 0; i < Surround::kChannels; ++i) {
      // The field mask, mute and gain are the same on every channel, and no value in the text sets
      // them.
      EXPECT_EQ(r.io.in[i].fieldMask, 0x2C);
      EXPECT_EQ(r.io.in[i].mute, 0);
      EXPECT_EQ(r.io.in[i].gain, 0.0f);
    }
    EXPECT_EQ(r.inputSelection, c.inputSelection);
    // fixed12 and fixed13 stay 0 whether F and B are written, defaulted or cut off.
    EXPECT_EQ(r.fixed12, 0);
    EXPECT_EQ(r.fixed13, 0);
    EXPECT_EQ(r.sysTuneOn, c.sysTuneOn);
    EXPECT_EQ(r.playbackSource, c.playbackSource);
    EXPECT_EQ(r.playbackChannel, c.playbackChannel);
    EXPECT_EQ(r.mute, c.mute);
    EXPECT_EQ(r.xCurve, c.xCurve);
  }
  EXPECT_EQ(Parse("(2):{A,,S,0,0,0,0,0,0,0,0}").record.inputType, 18) << "an empty input type is N";
}

// Each text breaks exactly one rule, so each refusal isolates that rule.
TEST(SurroundText, RequiredValuesSlotAndFixedWords) {
  const char* const refused[] = {
      "(2):{A,N,S,0,0}",                                  // ends before the eighth level
      "(2):{A,N,,0,0,0,0,0,0,0,0}",                       // room type has no default
      "(0):{A,N,S,0,0,0,0,0,0,0,0}",                      // slot 1 to 8
      "(9):{A,N,S,0,0,0,0,0,0,0,0}",
      "2:{A,N,S,0,0,0,0,0,0,0,0}",                        // no slot group
      "(2):",                                             // no value group
      "(2):{X,N,S,0,0,0,0,0,0,0,0}",                      // unknown input selection
      "(2):{A,N,S,0,0,0,0,0,0,0,0,B}",                    // value 12 is F only
      "(2):{A,N,S,0,0,0,0,0,0,0,0,F,F}",                  // value 13 is B only
      "(2):{A,N,S,0,0,0,0,0,0,0,0,F,B,OFF,L,L,ON,F,F}",   // one value too many
      "(2):{A,N,S,0,0,0,0,0,0,0,0,F,B,OFF,L,X9,ON,F}",    // unknown playback channel
  };
  for (const char* rest : refused) {
    SCOPED_TRACE(rest);
    EXPECT_FALSE(Parse(rest).ok);
  }
}

// --- card commands ------------------------------------------------------------------

TEST(SurroundCardCommands, ConvertersStayInsideTheirTables) {
  // convert maps one settings word to a card command value. ok is its return value, and command is
  // what it wrote.
  struct Case {
    const char* name;
    Surround::IOCardCmdValueCnv convert;
    uint32_t word;
    bool ok;
    uint32_t command;
  };
  // The cases sit at the table edges: playback source accepts 3 but not 4, playback channel
  // accepts 7 but not 8, and X-curve rejects 0xFFFFFFFF. Mode maps any non-zero word, such as
  // 0x100, to 1.
  const Case cases[] = {
      {"input selection", Surround::IOCardCmdValueCnv_InputSel, 2, true, 2},
      {"system-tune mode on", Surround::IOCardCmdValueCnv_SysTune_Mode, 1, true, 1},
      {"system-tune mode, any non-zero word", Surround::IOCardCmdValueCnv_SysTune_Mode, 0x100, true, 1},
      {"system-tune mute off", Surround::IOCardCmdValueCnv_SysTune_Mute, 0, true, 0},
      {"playback source C", Surround::IOCardCmdValueCnv_SysTune_PlaybackSrc, 3, true, 3},
      {"playback source beyond the table", Surround::IOCardCmdValueCnv_SysTune_PlaybackSrc, 4, false, 0},
      {"playback channel BSR", Surround::IOCardCmdValueCnv_SysTune_PlaybackCh, 7, true, 7},
      {"playback channel beyond the table", Surround::IOCardCmdValueCnv_SysTune_PlaybackCh, 8, false, 0},
      {"X-curve automatic", Surround::IOCardCmdValueCnv_SysTune_XCurve, 2, true, 2},
      {"X-curve beyond the table", Surround::IOCardCmdValueCnv_SysTune_XCurve, 0xFFFFFFFF, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t command = 0;
    EXPECT_EQ(c.convert(&c.word, sizeof c.word, &command), c.ok);
    // command starts at 0, so each refused conversion is expected to leave it at 0.
    EXPECT_EQ(command, c.command);
  }
  // A one-byte value and a null pointer are both refused, so the converters check the size and the
  // pointer before reading the word.
  const uint8_t shortValue = 1;
  uint32_t command = 0;
  EXPECT_FALSE(Surround::IOCardCmdValueCnv_SysTune_Mode(&shortValue, 1, &command)) << "less than a word";
  EXPECT_FALSE(Surround::IOCardCmdValueCnv_InputSel(nullptr, 4, &command));
}

// --- whole designs -----------------------------------------------------------------

constexpr const char* kCards = "SLOT2=SURROUND;";

// Builds the single module statement "Surr1{labels}(4): SURROUND (2):values;". It has eight
// channel labels, and its slot 2 matches the card named in kCards. The default values are the
// first parse case.
std::string Theater(const char* values = "{A,N,S,0,0,0,-10,-3,-3,0,0,F,B,OFF,L,L,ON,F}",
                    const char* labels = "\"Main\", \"R\", \"C\", \"LFE\", \"LS\", \"RS\", \"BL\", \"BR\"") {
  return std::string("Surr1{") + labels + "}(4): SURROUND (2):" + values + ";";
}

// Casts the loaded Surr1 module to the surround module type. Every design test below relies on
// that cast.
Surround::GModule* Surr(LoadedDesign& r) { return As<Surround::GModule>(r.Module("Surr1")); }

// Returns null when FindParameter fails, so the lookup checks can compare the result directly with
// nullptr.
IUserAccessibleParameter* Find(IGUIModule* module, const char* path) {
  Ref<IUserAccessibleParameter> uap;
  if (!module->FindParameter(path, nullptr, &uap)) return nullptr;
  return uap.get();  // its set keeps it
}

// Returns the first parameter of the control's set, or null when the set has none.
IUserAccessibleParameter* ControlParameter(Surround::GModule* module, Surround::Control control) {
  Ref<IUserAccessibleParameter> uap;
  if (!module->GetControlSet(control)->GetUap(0, &uap)) return nullptr;
  return uap.get();
}

// Returns the parameter of channel's input level set, which is the one the level names are
// expected to reach.
IUserAccessibleParameter* Level(Surround::GModule* module, int32_t channel) {
  Ref<IUserAccessibleParameter> uap;
  if (!module->GetInputChannel(channel)->ParameterSetAt(kInputLevelSet)->GetUap(0, &uap)) return nullptr;
  return uap.get();
}

// "name=value;" as a control panel shows it.
std::string PanelText(IUserAccessibleParameter* uap) {
  RCObject2WithoutDeleting<TmpMsgBufImpl> text(100);
  EXPECT_TRUE(uap->WriteText(false, &text));
  return text.GetText();
}

// The statement sets the selection, playback and X-curve lists, the two system-tune switches and
// the levels. For example, C gives index 1, LR gives 2, BSL gives 6 and A gives 2. The format and
// room type lists stay at index 0 even though the text says DTS51 and L.
TEST(SurroundDesign, ControlsStartFromTheStatement) {
  LoadedDesign r = LoadDesign(kCards, Theater("{C,DTS51,L,0,0,0,-10,-3,-3,0,0,F,B,ON,LR,BSL,OFF,A}"));
  ASSERT_TRUE(r.ok) << r.log;
  Surround::GModule* surr = Surr(r);
  struct Case {
    Surround::Control control;
    uint16_t index;
  };
  const Case lists[] = {
      {Surround::kInputSelection, 1}, {Surround::kInputFormat, 0},     {Surround::kRoomType, 0},
      {Surround::kPlaybackSource, 2}, {Surround::kPlaybackChannel, 6}, {Surround::kXCurve, 2},
  };
  for (const Case& c : lists) {
    SCOPED_TRACE(c.control);
    uint16_t index = 0xFFFF;
    EXPECT_TRUE(GetUapListValue(surr->GetControlSet(c.control), 0, &index, 0));
    EXPECT_EQ(index, c.index) << "the card reports the format and the room type; the text does not set them";
  }
  bool on = false;
  EXPECT_TRUE(GetUapOnOffValue(surr->GetControlSet(Surround::kSysTuneMode), 0, &on, 0));
  EXPECT_TRUE(on);
  EXPECT_TRUE(GetUapOnOffValue(surr->GetControlSet(Surround::kSysTuneMute), 0, &on, 0));
  EXPECT_FALSE(on);
  // The X-curve listener is a list of its own, and it also starts at the statement's index 2.
  EXPECT_EQ(surr->GetXCurveListener()->GetIndex(0), 2);
  float level = 0;
  EXPECT_TRUE(GetUapAnalogValue(surr->GetInputChannel(3)->ParameterSetAt(kInputLevelSet), 0, &level, 0));
  EXPECT_EQ(level, -10.0f);
  EXPECT_STREQ(r.Module("Surr1")->GetLabel(), "Main") << "the first channel label labels the module";
}

// The number form and every alias of a name row reach the same parameter, and "Input" reaches the
// input selection only as a prefix. SysTuneOn is a keyword of the statement only, so as a
// parameter name it fails.
TEST(SurroundDesign, ParametersByTheirOwnNames) {
  LoadedDesign r = LoadDesign(kCards, Theater());
  ASSERT_TRUE(r.ok) << r.log;
  IGUIModule* module = r.Module("Surr1");
  Surround::GModule* surr = Surr(r);
  struct Case {
    const char* name;
    IUserAccessibleParameter* expected;
  };
  const Case cases[] = {
      {"2", ControlParameter(surr, Surround::kInputFormat)},
      {"InputFormat", ControlParameter(surr, Surround::kInputFormat)},
      {"Input", ControlParameter(surr, Surround::kInputSelection)},
      {"1", ControlParameter(surr, Surround::kInputSelection)},
      {"LEFT", Level(surr, 0)},
      {"4", Level(surr, 0)},
      {"BSR", Level(surr, 7)},
      {"Mode", ControlParameter(surr, Surround::kSysTuneMode)},
      {"17", ControlParameter(surr, Surround::kSysTuneMute)},
      {"XCurve", ControlParameter(surr, Surround::kXCurve)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.expected, nullptr);
    EXPECT_EQ(Find(module, c.name), c.expected);
  }
  // The lookup error is reset before each lookup, so the out-of-range code read afterwards belongs
  // to that lookup alone.
  for (const char* unknown : {"1>3", "1>4", "SysTuneOn", "IN1>LEVEL"}) {
    SCOPED_TRACE(unknown);
    SetLastLookupError(0);
    EXPECT_EQ(Find(module, unknown), nullptr);
    EXPECT_EQ(GetLastLookupError(), kLookupOutOfRange);
  }
  // The base module's level and mute lookup returns 0 for channel 0 here, because the levels live
  // in the surround channel sets.
  Ref<IUserAccessibleParameter> level, mute;
  EXPECT_EQ(As<InOutCommon::GModule>(module)->GetLevelMute(0, &level, &mute), 0)
      << "the channel paths of the base find nothing here";

  struct Named {
    IUserAccessibleParameter* uap;
    const char* text;
  };
  // Panel text names each parameter by its row number, not by an alias. For example, the LFE level
  // appears as "7" with one decimal, "-10.0", and the OFF mode appears as F.
  const Named named[] = {
      {ControlParameter(surr, Surround::kSysTuneMode), "Surr1>14=F;"},
      {ControlParameter(surr, Surround::kInputSelection), "Surr1>1=A;"},
      {Level(surr, 3), "Surr1>7=-10.0;"},
      {surr->GetXCurveListener(), "Surr1>18=F;"},
  };
  for (const Named& n : named) EXPECT_EQ(PanelText(n.uap), n.text);
  Ref<IUserAccessibleParameter> viaConfig;
  // The config-level lookup takes the module name as a prefix and accepts the alias PlaybackCh.
  ASSERT_TRUE(r.config->FindParameter("Surr1>PlaybackCh", nullptr, &viaConfig));
  EXPECT_EQ(viaConfig.get(), ControlParameter(surr, Surround::kPlaybackChannel));
}

// Records the commands a card sends and keeps the card's notification face,
// uncounted, as a host must.
class DecoderHostBody : public RCObjectRootEx<RCObjectSingleThreadModel>, public ICardHost {
 public:
  virtual ~DecoderHostBody() = default;
  // card_ is kept without a reference, so Report is valid only while the attached card lives.
  bool AttachCard(IIOCardNotify* card) override {
    card_ = card;
    return true;
  }
  // Records every code and value pair and answers 1. Text commands and queries answer 0 and record
  // nothing.
  int32_t SendCommand(uint32_t code, uint32_t value) override {
    commands.emplace_back(code, value);
    return 1;
  }
  int32_t SendTextCommand(uint32_t, const char*) override { return 0; }
  int32_t Query() override { return 0; }
  // Forwards a notification to the attached card and returns the card's answer, or -1 when no card
  // is attached.
  int32_t Report(IOCardId id, uint32_t code, uint32_t value) { return card_ ? card_->OnCardNotify(id, code, value) : -1; }

  Commands commands;

 private:
  IIOCardNotify* card_ = nullptr;
};
using DecoderHost = RCObject2<DecoderHostBody>;

// Holds references to both the card and the host, so neither is destroyed while a test still
// reports or sends through them.
struct Hosted {
  Ref<IIOCard> card;
  Ref<DecoderHost> host;
};

// The slot here counts from zero, so AttachHost(r, 1) reaches the card of SLOT2.
Hosted AttachHost(LoadedDesign& r, int32_t slot) {
  Hosted h;
  RequireStep(r.config->GetCardInSlot(slot, &h.card) && h.card);
  RequireStep(CreateObject<DecoderHost>(NullStruct{}, &h.host) && h.host);
  EXPECT_TRUE(h.card->AttachHost(h.host.get()));
  return h;
}

// What a set hands its writers when it is processed: its value as a 32-bit
// word.
bool WriteWord(Surround::GModule* module, Surround::Control control, uint32_t word) {
  // Assumes the control's set is a ProcessingParameterSet. The return value is what the set's
  // writers answered.
  return static_cast<ProcessingParameterSet*>(module->GetControlSet(control))
      ->WriteToListeners(&word, sizeof word, 0);
}

// Each writable control sends its own command code, from 80 to 85, with the converted word. A word
// outside its table fails and sends nothing. Format and room type have no writer, so writing them
// succeeds and sends nothing.
TEST(SurroundDesign, SettingsReachTheCardAsCommands) {
  LoadedDesign r = LoadDesign(kCards, Theater());
  ASSERT_TRUE(r.ok) << r.log;
  Surround::GModule* surr = Surr(r);
  EXPECT_FALSE(WriteWord(surr, Surround::kSysTuneMode, 1)) << "no host: the card answers 0";

  Hosted h = AttachHost(r, 1);
  struct Case {
    Surround::Control control;
    uint32_t word;
    bool ok;
    Commands sent;
  };
  const Case cases[] = {
      {Surround::kInputSelection, 2, true, {{80, 2}}},
      {Surround::kSysTuneMode, 1, true, {{81, 1}}},
      {Surround::kPlaybackSource, 3, true, {{82, 3}}},
      {Surround::kPlaybackChannel, 7, true, {{83, 7}}},
      {Surround::kPlaybackChannel, 8, false, {}},
      {Surround::kSysTuneMute, 0, true, {{84, 0}}},
      {Surround::kXCurve, 1, true, {{85, 1}}},
      {Surround::kXCurve, 3, false, {}},
      {Surround::kInputFormat, 5, true, {}},  // reported by the card, never sent
      {Surround::kRoomType, 1, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.control) + " " + std::to_string(c.word));
    // The command list is cleared first, so each case is compared only with the commands it
    // caused.
    h.host->commands.clear();
    EXPECT_EQ(WriteWord(surr, c.control, c.word), c.ok);
    EXPECT_EQ(h.host->commands, c.sent);
  }
}

// A code 4 report sets the X-curve listener: value 81 leaves index 0 and value 80 gives 1. Code 1
// reports set the input format and code 2 reports set the room type. For example, 33 gives index
// 2, and 10 gives 18, the same index that N gives in the parse test.
TEST(SurroundDesign, CardReportsSetTheStatusParameters) {
  LoadedDesign r = LoadDesign(kCards, Theater());
  ASSERT_TRUE(r.ok) << r.log;
  Surround::GModule* surr = Surr(r);
  Hosted h = AttachHost(r, 1);
  const IOCardId id = h.card->GetCardId();

  Ref<uap_test::ChangeRecorder> heard = uap_test::MakeChangeRecorder();
  IUAP_List* xCurve = surr->GetXCurveListener();
  ASSERT_EQ(xCurve->GetIndex(0), 0);
  // Registers the recorder so every change notification from the listener is counted.
  xCurve->AdviseChange(heard.get(), 5, true);
  EXPECT_GT(h.host->Report(id, 4, 81), 0);
  EXPECT_EQ(xCurve->GetIndex(0), 0);
  EXPECT_EQ(heard->changes.size(), 1u) << "a report that repeats the value is heard too";
  EXPECT_GT(h.host->Report(id, 4, 80), 0);
  EXPECT_EQ(xCurve->GetIndex(0), 1);
  EXPECT_EQ(heard->changes.size(), 2u);
  // Unregisters the recorder, so the format and room reports below are not counted.
  xCurve->AdviseChange(heard.get(), 5, false);

  struct Case {
    uint32_t code;
    uint32_t value;
    Surround::Control control;
    uint16_t index;
  };
  const Case cases[] = {
      {1, 33, Surround::kInputFormat, 2},  // DD51
      {1, 10, Surround::kInputFormat, 18},
      {2, 61, Surround::kRoomType, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + ":" + std::to_string(c.value));
    // The card's answer must be positive, meaning it took the report.
    EXPECT_GT(h.host->Report(id, c.code, c.value), 0);
    uint16_t index = 0xFFFF;
    EXPECT_TRUE(GetUapListValue(surr->GetControlSet(c.control), 0, &index, 0));
    EXPECT_EQ(index, c.index);
  }
}

// Returns the writer calls in order, one string per call, with its kind, a number and the text.
std::vector<std::string> WriteBack(IGUIModule* module) {
  SetupTextRecorder writer;
  EXPECT_TRUE(module->WriteSetup(&writer));
  return writer.calls;
}

// Write-back emits the module name and first label, the statement's (4), the SURROUND type and the
// slot 2. Then come the values in table order: the fixed F and B, and mode, playback and mute as
// F, L, L and O. The format and room type come from the current status, so they first read DD10
// and S, and after reports 1:10 and 2:62 both read N.
TEST(SurroundDesign, WriteBackGivesFixedWordsAndCurrentStatus) {
  LoadedDesign r = LoadDesign(kCards, Theater("{A,PCM16,L,0,0,0,-10,-3,-3,0,0,F,B,OFF,L,L,ON,F}"));
  ASSERT_TRUE(r.ok) << r.log;
  IGUIModule* module = r.Module("Surr1");
  const std::string tag4 = std::string("tag ") + '\x04' + " Main";
  const std::vector<std::string> levels = {
      "text 0 0.0", "text 8 ", "text 0 0.0", "text 8 ", "text 0 0.0", "text 8 ", "text 0 -10.0", "text 8 ",
      "text 0 -3.0", "text 8 ", "text 0 -3.0", "text 8 ", "text 0 0.0", "text 8 ", "text 0 0.0", "text 8 "};
  auto expected = [&](const char* format, const char* roomType) {
    std::vector<std::string> calls = {"text 2 Surr1", tag4, "char (", "int 65 4", "text 0 SURROUND", "char {",
                                      "int 22 2", "text 8 A", std::string("text 8 ") + format,
                                      std::string("text 8 ") + roomType};
    calls.insert(calls.end(), levels.begin(), levels.end());
    // The last value, the X-curve F, is written with 0 instead of 8 and is followed directly by
    // the closing brace.
    for (const char* rest : {"text 8 F", "text 8 B", "text 8 F", "text 8 L", "text 8 L", "text 8 O", "text 0 F",
                             "char }"}) {
      calls.push_back(rest);
    }
    return calls;
  };
  EXPECT_EQ(WriteBack(module), expected("DD10", "S")) << "the status values, not the parsed ones";

  Hosted h = AttachHost(r, 1);
  h.host->Report(h.card->GetCardId(), 1, 10);
  h.host->Report(h.card->GetCardId(), 2, 62);
  EXPECT_EQ(WriteBack(module), expected("N", "N"));

  const size_t calls = expected("N", "N").size();
  // The recorder refuses the call whose zero-based position is failAt. The expected call count is
  // therefore failAt + 1 for every position, from the first call to the closing brace.
  for (size_t failAt : {size_t{0}, size_t{4}, size_t{9}, size_t{11}, size_t{27}, calls - 1}) {
    SCOPED_TRACE(failAt);
    SetupTextRecorder refusing;
    refusing.failAt = static_cast<int32_t>(failAt);
    EXPECT_FALSE(module->WriteSetup(&refusing));
    EXPECT_EQ(refusing.calls.size(), failAt + 1) << "the first refusal ends it";
  }
}

// Assumes the action is an ActionMacro and counts the actions merged into it.
size_t MergedCount(IAction* action) {
  return static_cast<ActionMacroBase*>(static_cast<ActionMacro*>(action))->GetActions().size();
}

// A bulk setup action needs the eleven required values, and the values after them may be left out.
// Only the input selection and the eight levels become actions. The parsed record is then applied
// directly, and all parameters are refreshed.
TEST(SurroundDesign, SetupActionsCoverInputSelectionAndLevels) {
  LoadedDesign r = LoadDesign(kCards, Theater());
  ASSERT_TRUE(r.ok) << r.log;
  IGUIModule* module = r.Module("Surr1");
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"(2):{O,N,S,-1,-2,-3,-4,-5,-6,-7,-8,F,B,ON,P,C,OFF,O}", true},
      {"(2):{O,N,S,-1,-2,-3,-4,-5,-6,-7,-8}", true},
      {"(2):{O,N,S,-1}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigTextCursor text(c.text, true);
    Ref<IAction> action;
    // ASSERT_EQ stops the test on a mismatch, so MergedCount is only reached with an action that
    // was created.
    ASSERT_EQ(module->CreateBulkSetupAction(&text, &action), c.ok);
    if (c.ok) {
      EXPECT_EQ(MergedCount(action.get()), 9u) << "input selection and eight levels";
    }
  }
  const Parsed p = Parse("(2):{O,N,S,-1,-2,-3,-4,-5,-6,-7,-8}");
  ASSERT_TRUE(p.ok);
  EXPECT_TRUE(Surr(r)->ApplySetupRecord(p.record));
  EXPECT_TRUE(module->UpdateAllParameters());
}

TEST(SurroundDesign, BindingAndItsFailures) {
  struct Case {
    const char* name;
    std::string cards;
    std::string modules;
    bool ok;
    const char* logged;
    bool loadError;
  };
  const Case cases[] = {
      {"decoder card", kCards, Theater(), true, "", false},
      {"values after the levels left out", kCards, Theater("{A,N,S,0,0,0,-10,-3,-3,0,0}"), true, "", false},
      {"rest ends before the eighth level", kCards, Theater("{A,N,S,0,0}"), false, " !! Load error  'Surr1", true},
      {"no card in the slot", "SLOT1=SURROUND;", Theater(), false,
       "Corresponding IO card doesn't exist(slot no. 2)\n", true},
      {"a card of four inputs", "SLOT2=4IN;", Theater(), false, "Conflict between MODULES(I/O) and CARDS.\n", true},
      // Eight inputs and no outputs bind; the card has no decoder states.
      {"a plain card of eight inputs", "SLOT2=8IN;", Theater(), false,
       "Module 'Surr1': the card in slot 2 has no 'Format' generator.\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedDesign r = LoadDesign(c.cards, c.modules);
    EXPECT_EQ(r.ok, c.ok) << r.log;
    // Only a non-empty expected message is checked, and it must appear exactly once in the log.
    if (*c.logged) {
      EXPECT_EQ(CountOf(r.log, c.logged), 1u) << r.log;
    }
    // The load-error marker appears only for a statement that fails to parse or a card that does
    // not match. The plain eight-input card fails without it.
    EXPECT_EQ(r.log.find(" !! Load error") != std::string::npos, c.loadError) << r.log;
  }
}

TEST(SurroundDesign, QuantizesIntoEightInputModules) {
  LoadedDesign r = LoadDesign(kCards, Theater());
  ASSERT_TRUE(r.ok) << r.log;
  IGUIModule* module = r.Module("Surr1");
  module_test::QuantizeRecorder helper;
  ASSERT_TRUE(module->Quantize(&helper));
  // Quantizing yields one module per input channel, eight in all.
  EXPECT_EQ(helper.modules.size(), 8u);
  // A second quantize replaces the writers instead of adding to them.
  Hosted h = AttachHost(r, 1);
  EXPECT_TRUE(WriteWord(Surr(r), Surround::kSysTuneMute, 1));
  // Exactly one command for one write, so the writers are not doubled.
  EXPECT_EQ(h.host->commands, (Commands{{84, 1}}));
}

// Each value set through the bridge becomes the list's index.
TEST(ExternHolderBridge, ReportedValuesBecomeTheListIndex) {
  Ref<IUAP_List> list;
  ASSERT_TRUE(CreateUapList(0, 0, 18, kUapCreateNotifyEveryWrite, &list));
  Ref<IExternIntHolder> bridge;
  ASSERT_TRUE(CreateExternUlongHolderBridgeToUAPList(list.get(), &bridge));
  EXPECT_TRUE(bridge->SetValue(17, 8, false));
  EXPECT_EQ(list->GetIndex(0), 17);
  EXPECT_TRUE(bridge->SetValue(0x10003, 8, false)) << "taken as 16 bits";
  EXPECT_EQ(list->GetIndex(0), 3);
  // A null list is refused when the bridge is created.
  EXPECT_FALSE(CreateExternUlongHolderBridgeToUAPList(nullptr, &bridge));
}

}  // namespace
