// The network card's I/O module: its statement text, the names of its
// settings, bundles and channels, the commands it sends to the card, its
// bulk setup and its write-back, through designs loaded by the build entry.

#include "io/cobranet/cobranet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "config/design_test_support.h"
#include "config/last_lookup_error.h"
#include "config/message_buffer.h"
#include "control/action_macro.h"
#include "dspbuild/setup_text_writer.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "framework/step_test_support.h"
#include "io/card_test_doubles.h"
#include "params/processing_parameter_set.h"
#include "params/uap_accessors.h"

namespace {

using Cobranet::GModule;
using Cobranet::ParamSetEx;
using Commands = std::vector<std::pair<uint32_t, uint32_t>>;

// Joins count copies of record, with the separator before every copy but the first, so a count of
// 0 gives an empty string. For example, Repeat("{0,OFF}", 2) gives "{0,OFF}:{0,OFF}".
std::string Repeat(const char* record, int32_t count, const char* separator = ":") {
  std::string text;
  for (int32_t k = 0; k < count; ++k) text += std::string(k ? separator : "") + record;
  return text;
}

// The rest of a statement: the settings group, the channel records and the
// bundle groups.
std::string Rest(int32_t inputs, int32_t outputs, const std::string& bundles,
                 const char* settings = "\"Stage\",10.0.0.5,00-00-00-00-00-00,\"\",0,ON") {
  std::string text = "(1," + std::to_string(inputs) + "," + std::to_string(outputs) + "," + settings + "):";
  text += Repeat("{0,OFF}", inputs);
  // A colon goes between the input and output records only when both exist. The bundles text
  // carries its own leading colon, so with zero inputs the output records follow the group's colon
  // directly.
  if (inputs && outputs) text += ":";
  text += Repeat("{-10,OFF,OFF}", outputs);
  return text + bundles;
}

// What ParseSetupText returned, together with the record it filled.
struct Parsed {
  bool ok;
  ParamSetEx record;
};

Parsed Parse(const std::string& rest) {
  // Starts as a failure with a value-initialised record, so a case that fails early still has a
  // defined record to hold.
  Parsed p{false, {}};
  ConfigTextCursor text(rest.c_str(), true);
  p.ok = Cobranet::ParseSetupText(&text, &p.record);
  return p;
}

// The statements here carry 10.0.0.5, a first receive bundle {12,1} and a
// first transmit bundle {13,x,2} whose second value reads as 0.
void ExpectAddressAndFirstBundles(const ParamSetEx& record) {
  EXPECT_EQ(record.address, (10u << 24) + 5);
  EXPECT_EQ(record.receive[0].number, 12);
  // A receive group {12,1} has no second value: its one value after the number lands in third, as
  // the BundleGroups cases show.
  EXPECT_EQ(record.receive[0].third, 1);
  EXPECT_EQ(record.transmit[0].number, 13);
  EXPECT_EQ(record.transmit[0].second, 0);
  EXPECT_EQ(record.transmit[0].third, 2);
}

// --- the statement -------------------------------------------------------------------

TEST(CobranetText, ExampleRestForEightAndEight) {
  // Eight channels each way make one bundle each way (8 / 8 = 1), so each direction needs one
  // group.
  Parsed p = Parse(Rest(8, 8, ":{12,1}:{13,0,2}"));
  ASSERT_TRUE(p.ok);
  // The slot written as 1 in the text is kept zero-based in the record.
  EXPECT_EQ(p.record.slot, 0);
  EXPECT_EQ(p.record.name, "Stage");
  EXPECT_EQ(p.record.receiveBundles, 1);
  EXPECT_EQ(p.record.transmitBundles, 1);
  ExpectAddressAndFirstBundles(p.record);
  // out[7] is the last of the eight outputs; its level comes from the -10 of its "{-10,OFF,OFF}"
  // record.
  EXPECT_EQ(p.record.out[7].level, -10.0f);
  EXPECT_EQ(p.record.out[7].fieldMask, 0xE00);
  EXPECT_EQ(p.record.in[0].fieldMask, 0x0C);
}

// The mode and the switch must be given together or both left out; leaving both out gives mode 0
// and the switch on. A mode outside 0 to 2 fails, as does a switch word other than ON or OFF. An
// address part above 255, an address with only three parts, a missing description and an unquoted
// name all fail.
TEST(CobranetText, ModeAndSwitchAreOptionalTogether) {
  struct Case {
    const char* settings;
    bool ok;
    int32_t mode;
    uint8_t on;
  };
  const Case cases[] = {
      {"\"Stage\",10.0.0.5,00-00-00-00-00-00,\"Desc\"", true, 0, 1},
      {"\"Stage\",10.0.0.5,00-00-00-00-00-00,\"Desc\",2,OFF", true, 2, 0},
      {"\"Stage\",10.0.0.5,00-00-00-00-00-00,\"Desc\",1", false, 0, 0},
      {"\"Stage\",10.0.0.5,00-00-00-00-00-00,\"Desc\",3,ON", false, 0, 0},
      {"\"Stage\",10.0.0.5,00-00-00-00-00-00,\"Desc\",1,MAYBE", false, 0, 0},
      {"\"Stage\",10.0.256.5,00-00-00-00-00-00,\"Desc\"", false, 0, 0},
      {"\"Stage\",10.0.0,00-00-00-00-00-00,\"Desc\"", false, 0, 0},
      {"\"Stage\",10.0.0.5,00-00-00-00-00-00", false, 0, 0},
      {"Stage,10.0.0.5,00-00-00-00-00-00,\"Desc\"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // Each case is an outputs-only statement, which needs exactly one transmit group.
    Parsed p = Parse(Rest(0, 8, ":{13,1}", c.settings));
    EXPECT_EQ(p.ok, c.ok);
    // For failing cases the expected mode and switch are placeholders and are not checked.
    if (!c.ok) continue;
    EXPECT_EQ(p.record.mode, c.mode);
    EXPECT_EQ(p.record.masterSwitch, c.on);
  }
}

// A receive group accepts a number plus one or two values: {5,1} stores 1 as third, {5,,2} stores
// 2 as third, and {5,1,2} fills both. A transmit group must end in a value, so {5,} and {5,1,}
// fail. A group without its leading colon, or with only a number, fails.
TEST(CobranetText, BundleGroups) {
  struct Case {
    const char* text;
    bool receive;
    bool ok;
    Cobranet::BundleRecord record;
  };
  const Case cases[] = {
      {":{5,}", true, true, {5, 0, 0}},      {":{5,1}", true, true, {5, 0, 1}},
      {":{5,,2}", true, true, {5, 0, 2}},    {":{5,1,2}", true, true, {5, 1, 2}},
      {":{5}", true, false, {}},             {"{5,1}", true, false, {}},
      {":{5,1}", false, true, {5, 0, 1}},    {":{5,1,2}", false, true, {5, 1, 2}},
      {":{5,1,}", false, false, {}},         {":{5,}", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.receive ? " receive" : " transmit"));
    // Eight inputs give exactly one receive group to test; eight outputs give exactly one transmit
    // group.
    Parsed p = c.receive ? Parse(Rest(8, 0, c.text)) : Parse(Rest(0, 8, c.text));
    EXPECT_EQ(p.ok, c.ok);
    if (!c.ok) continue;
    const Cobranet::BundleRecord& r = c.receive ? p.record.receive[0] : p.record.transmit[0];
    EXPECT_EQ(r.number, c.record.number);
    EXPECT_EQ(r.second, c.record.second);
    EXPECT_EQ(r.third, c.record.third);
  }
}

// The bundle counts follow integer division: 12 inputs make 12 / 8 = 1 receive bundle, so one
// group parses, and only the card binding later refuses them. Twenty-four inputs exceed the
// 16-channel limit. Sixteen inputs need two groups, so supplying only one fails.
TEST(CobranetText, ChannelCountsOutsideTheRecordFail) {
  struct Case {
    const char* name;
    std::string rest;
    bool ok;
  };
  const Case cases[] = {
      {"16 and 16", Rest(16, 16, ":{1,1}:{2,1}:{3,0,1}:{4,0,1}"), true},
      {"12 inputs parse; the card refuses them", Rest(12, 0, ":{1,1}"), true},
      {"24 inputs", Rest(24, 0, ":{1,1}:{2,1}:{3,1}"), false},
      {"negative inputs", "(1,-8,0,\"S\",1.2.3.4,x,\"\"):", false},
      {"negative outputs", "(1,0,-1,\"S\",1.2.3.4,x,\"\"):", false},
      {"no punctuation after the group", "(1,0,0,\"S\",1.2.3.4,x,\"\")", false},
      {"slot 9", "(9,0,0,\"S\",1.2.3.4,x,\"\"):", false},
      {"a missing bundle group", Rest(16, 0, ":{1,1}"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse(c.rest).ok, c.ok);
  }
}

// --- whole designs ---------------------------------------------------------------------

using Loaded = design_test::LoadedDesign;

// Wraps Rest into a whole module statement named Net in slot 1, with labels inside the braces and
// the closing semicolon.
std::string Statement(int32_t inputs, int32_t outputs, const std::string& bundles, const char* labels,
                      const char* settings = "\"Stage\",10.0.0.5,00-00-00-00-00-00,\"\",0,ON") {
  return std::string("Net{") + labels + "}(1): COBRANET " + Rest(inputs, outputs, bundles, settings) + ";";
}

// The design hands back a base pointer, which is first cast to Module<IGUIModule> and only then
// down to GModule.
GModule* Net(Loaded& r) { return static_cast<GModule*>(static_cast<Module<IGUIModule>*>(r.Module("Net"))); }

// Passing no parser asks FindParameter for the parameter alone; a failed lookup yields null.
IUserAccessibleParameter* Find(IGUIModule* module, const char* path) {
  Ref<IUserAccessibleParameter> uap;
  if (!module->FindParameter(path, nullptr, &uap)) return nullptr;
  return uap.get();  // its set keeps it
}

// A null set or a slot the set lacks yields null. Slot 1 is used for a mute that shares a set with
// its level, as in the 8>2 case below.
IUserAccessibleParameter* Uap(IProcessingParameterSet* set, int32_t slot = 0) {
  Ref<IUserAccessibleParameter> uap;
  if (!set || !set->GetUap(slot, &uap)) return nullptr;
  return uap.get();
}

// Writes the parameter's text into a 100-character buffer and keeps what comes before the first
// '='. When there is no '=', find returns npos and the whole text is kept; a null parameter or a
// failed write gives "".
std::string NameOf(IUserAccessibleParameter* uap) {
  RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(100);
  if (!uap || !uap->WriteText(false, &buffer)) return "";
  const std::string text = buffer.GetText();
  return text.substr(0, text.find('='));
}

// Each case pairs a CARDS text with the module statement. The cases cover a card type that cannot
// take 12 inputs, a card in the wrong slot, a module with no channels and so no label, a bundle
// number above 65535, and a card of another type that lacks the network card's generators.
TEST(CobranetDesign, CardBindingAndItsMessages) {
  struct Case {
    const char* name;
    std::string cards;
    std::string module;
    bool ok;
    const char* logged;
  };
  const Case cases[] = {
      {"8 and 8", "SLOT1=COBRANET16;", Statement(8, 8, ":{12,1}:{13,0,2}", "\"Rx\",\"Tx\""), true, ""},
      {"outputs only", "SLOT1=COBRANET16;", Statement(0, 16, ":{1,0}:{2,1}", "\"A\",\"B\""), true, ""},
      {"12 inputs", "SLOT1=COBRANET16;", Statement(12, 0, ":{1,1}", "\"A\""), false,
       "Conflict between MODULES(I/O) and CARDS.\n"},
      {"no card", "SLOT2=COBRANET16;", Statement(8, 0, ":{1,1}", "\"A\""), false,
       "Corresponding IO card doesn't exist(slot no. 1)\n"},
      {"neither inputs nor outputs: no label to name with", "SLOT1=COBRANET16;", Statement(0, 0, "", ""), false, ""},
      {"a bundle number beyond 16 bits", "SLOT1=COBRANET16;", Statement(8, 0, ":{70000,1}", "\"A\""), false,
       "Module 'Net': the value 70000 does not fit a 16-bit setting (0 to 65535).\n"},
      // It loads, and its quantize step finds none of the network card's
      // event generators.
      {"on an input card", "SLOT1=8IN;", Statement(8, 0, ":{1,1}", "\"A\""), false,
       "Module 'Net': the card in slot 1 has no 'SysDesc' generator.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded r = design_test::LoadDesign(c.cards, c.module);
    EXPECT_EQ(r.ok, c.ok) << r.log;
    // Only cases with a message count it, and the message must appear exactly once in the log.
    if (*c.logged) {
      EXPECT_EQ(design_test::CountOf(r.log, c.logged), 1u) << r.log;
    }
  }
}

// The bundle values reach their selector sets as written, past the sets'
// ranges too; only what their 16-bit index cannot hold is refused.
TEST(CobranetDesign, BundleValuesAreKeptAsWrittenWithin16Bits) {
  // Each case gives one receive and one transmit group. 65535, the largest uint16, is kept, while
  // 65536 and negative values are refused with a logged message.
  struct Case {
    const char* bundles;  // one receive, one transmit bundle
    bool ok;
    int32_t receiveThird, transmitSecond, transmitThird;
    const char* logged;
  };
  const Case cases[] = {
      {":{12,1}:{2,9}", true, 1, 0, 9, ""},
      {":{12,7}:{2,3,9}", true, 7, 3, 9, ""},
      {":{12,,65535}:{2,1}", true, 65535, 0, 1, ""},
      {":{12,1}:{2,65536}", false, 0, 0, 0,
       "Module 'Net': the value 65536 does not fit a 16-bit setting (0 to 65535).\n"},
      {":{12,-1}:{2,1}", false, 0, 0, 0, "Module 'Net': the value -1 does not fit a 16-bit setting (0 to 65535).\n"},
      {":{12,1}:{2,1,-2}", false, 0, 0, 0,
       "Module 'Net': the value -2 does not fit a 16-bit setting (0 to 65535).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bundles);
    Loaded r = design_test::LoadDesign("SLOT1=COBRANET16;", Statement(8, 8, c.bundles, "\"Rx\",\"Tx\""));
    ASSERT_EQ(r.ok, c.ok) << r.log;
    if (!c.ok) {
      EXPECT_EQ(design_test::CountOf(r.log, c.logged), 1u) << r.log;
      continue;
    }
    GModule* net = Net(r);
    // Reads the 16-bit list index of a part of the first bundle in the given direction; a failed
    // read leaves 0 and marks the test failed.
    auto index = [&](int32_t direction, GModule::BundlePart part) {
      uint16_t value = 0;
      EXPECT_TRUE(GetUapListValue(net->GetBundleSet(direction, 0, part), 0, &value, 0));
      return static_cast<int32_t>(value);
    };
    EXPECT_EQ(index(kInputDirection, GModule::kThird), c.receiveThird);
    EXPECT_EQ(index(kOutputDirection, GModule::kSecond), c.transmitSecond);
    EXPECT_EQ(index(kOutputDirection, GModule::kThird), c.transmitThird);
  }
}

// With 8 inputs and 16 outputs there is one receive bundle and two transmit bundles, so three
// labels are given.
TEST(CobranetDesign, NamesOfSettingsBundlesAndStatuses) {
  Loaded r = design_test::LoadDesign("SLOT1=COBRANET16;",
                                     Statement(8, 16, ":{12,1}:{13,0,2}:{14,1,1}", "\"Main\",\"T1\",\"#T2\""));
  ASSERT_TRUE(r.ok) << r.log;
  GModule* net = Net(r);
  EXPECT_EQ(net->GetBundleCount(kInputDirection), 1);
  EXPECT_EQ(net->GetBundleCount(kOutputDirection), 2);
  struct Case {
    const char* path;
    IUserAccessibleParameter* expected;  // null: not found
    const char* name;
  };
  // Inputs are numbered 1 to 8 and outputs 17 to 32 here, so 9>1 is not found. Receive bundles
  // have no second value, so 1>5 is null. Parts 0 and 7, channels 0 and 33, and 4294967313 (2^32 +
  // 17, which must not wrap to 17) are all out of range.
  const Case cases[] = {
      {"MS", Uap(net->GetSettingSet(GModule::kMasterSwitch)), "Net>MS"},
      {"MasterSwitch", Uap(net->GetSettingSet(GModule::kMasterSwitch)), "Net>MS"},
      {"IP", Uap(net->GetSettingSet(GModule::kIpAddress)), "Net>IP"},
      {"NM", Uap(net->GetSettingSet(GModule::kSystemName)), "Net>NM"},
      {"LT", Uap(net->GetSettingSet(GModule::kMode)), "Net>LT"},
      {"9>1", nullptr, ""},
      {"17>4", Uap(net->GetBundleSet(kOutputDirection, 0, GModule::kNumber)), "Net>17>4"},
      {"17>5", Uap(net->GetBundleSet(kOutputDirection, 0, GModule::kSecond)), "Net>17>5"},
      {"25>6", Uap(net->GetBundleSet(kOutputDirection, 1, GModule::kThird)), "Net>25>6"},
      {"1>4", Uap(net->GetBundleSet(kInputDirection, 0, GModule::kNumber)), "Net>1>4"},
      {"1>5", nullptr, ""},
      {"1>6", Uap(net->GetBundleSet(kInputDirection, 0, GModule::kThird)), ""},
      {"1>7", nullptr, ""},
      {"1>0", nullptr, ""},
      {"0>1", nullptr, ""},
      {"33>1", nullptr, ""},
      {"4294967313>1", nullptr, ""},
      {"17>1", Uap(net->GetOutputChannel(0)->ParameterSetAt(kOutputLevelMuteSet)), "Net>17>1"},
      {"8>2", Uap(net->GetInputChannel(7)->ParameterSetAt(kInputLevelSet), 1), "Net>8>2"},
      {"OUT1>LEVEL", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Find(net, c.path), c.expected);
    // Names are compared only where a case gives one; 1>6 is checked for identity alone.
    if (c.expected && *c.name) {
      EXPECT_EQ(NameOf(c.expected), c.name);
    }
  }
  EXPECT_NE(Find(net, "MS"), nullptr);
  EXPECT_EQ(NameOf(net->GetChannelStatus(kInputDirection, 0, 2, 0)), "Net>3>3");
  EXPECT_EQ(NameOf(net->GetChannelStatus(kOutputDirection, 1, 7, 2)), "Net>32>6");
  EXPECT_EQ(net->GetChannelStatus(kOutputDirection, 0, 0, 0), nullptr) << "transmit channels have no receive-valid";

  // Every setting also answers under the first label; the statuses under
  // their bundle's.
  Ref<IUserAccessibleParameter> byLabel;
  // A label counts channels from its bundle's first channel: "Main" starts at input 1, so
  // "Main">3>2 is module path 3>2. "T1" starts at output number 17, so "T1">1>4 is module path
  // 17>4.
  ASSERT_TRUE(r.config->FindParameter("\"Main\">3>2", nullptr, &byLabel));
  EXPECT_EQ(byLabel.get(), Find(net, "3>2"));
  ASSERT_TRUE(r.config->FindParameter("\"T1\">1>4", nullptr, &byLabel));
  EXPECT_EQ(byLabel.get(), Find(net, "17>4"));

  // These words are refused without touching the lookup error, unlike the words in the next loop.
  for (const char* word : {"MC", "SD", "MacAddress"}) {
    SCOPED_TRACE(word);
    SetLastLookupError(0);
    EXPECT_EQ(Find(net, word), nullptr);
    EXPECT_EQ(GetLastLookupError(), 0);
  }
  // An unknown word, a setting word followed by a further part, and an empty path each set
  // kLookupOutOfRange.
  for (const char* word : {"VOLUME", "MS>1", ""}) {
    SCOPED_TRACE(word);
    SetLastLookupError(0);
    EXPECT_EQ(Find(net, word), nullptr);
    EXPECT_EQ(GetLastLookupError(), kLookupOutOfRange);
  }
}

// With 16 channels each way there are four bundles, and each label is offset from its bundle's
// first channel. "T2" starts at output number 25, so "T2">3>1 is 27>1; "R2" starts at 9, so
// "R2">3>2 is 11>2. An offset may leave the bundle: "T1">0>1 reaches 16>1, the last input. A
// non-numeric or quoted channel fails.
TEST(CobranetDesign, BundleLabelsReachChannelsBeyondTheirBundle) {
  Loaded r = design_test::LoadDesign("SLOT1=COBRANET16;",
                                     Statement(16, 16, ":{1,1}:{2,1}:{3,0,1}:{4,0,1}", "\"R1\",\"R2\",\"T1\",\"T2\""));
  ASSERT_TRUE(r.ok) << r.log;
  GModule* net = Net(r);
  struct Case {
    const char* reference;
    const char* path;  // on the module; null: nothing
  };
  const Case cases[] = {
      {"\"T2\">3>1", "27>1"},  {"\"R2\">3>2", "11>2"}, {"\"R1\">9>1", "9>1"}, {"\"T1\">0>1", "16>1"},
      {"\"R1\">x>1", nullptr}, {"\"T2\">\"3\">1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    Ref<IUserAccessibleParameter> uap;
    EXPECT_EQ(r.config->FindParameter(c.reference, nullptr, &uap), c.path != nullptr);
    if (c.path) {
      EXPECT_EQ(uap.get(), Find(net, c.path));
    }
  }
  EXPECT_NE(Find(net, "27>1"), nullptr);
}

// The card of slot 1 with a recording host attached after the build.
Ref<card_doubles::CommandRecordingHost> AttachHost(Loaded& r) {
  // Slot 1 of the text is slot 0 here. Attaching the host only after the build means it records
  // just the commands sent from then on.
  Ref<IIOCard> card;
  EXPECT_TRUE(r.config->GetCardInSlot(0, &card));
  Ref<ICardHost> host;
  RequireStep(CreateObject<RCObject2Ex<card_doubles::CommandRecordingHost>>(NullStruct{}, &host) && host);
  EXPECT_TRUE(card && card->AttachHost(host.get()));
  // The host is cast back to the recording type so the test can read its command lists.
  return Ref<card_doubles::CommandRecordingHost>(static_cast<card_doubles::CommandRecordingHost*>(host.get()));
}

// What a set hands its writers when its value is processed.
bool Hand(IProcessingParameterSet* set, uint32_t value) {
  // Casts to the concrete set and passes the 4-byte value to its listeners, returning whatever
  // WriteToListeners returns.
  return static_cast<ProcessingParameterSet*>(set)->WriteToListeners(&value, sizeof value, 0);
}

// The statement switches the master off, so no command should reach the card until MS is set.
TEST(CobranetDesign, MasterSwitchGatesEveryCommand) {
  Loaded r = design_test::LoadDesign(
      "SLOT1=COBRANET16;", Statement(8, 16, ":{12,1}:{13,0,2}:{14,1,1}", "\"Main\",\"T1\",\"T2\"",
                                     "\"Stage\",10.0.0.5,00-00-00-00-00-00,\"\",0,OFF"));
  ASSERT_TRUE(r.ok) << r.log;
  GModule* net = Net(r);
  Ref<card_doubles::CommandRecordingHost> host = AttachHost(r);
  IProcessingParameterSet* address = net->GetSettingSet(GModule::kIpAddress);
  IProcessingParameterSet* rxNumber = net->GetBundleSet(kInputDirection, 0, GModule::kNumber);
  IProcessingParameterSet* tx2Number = net->GetBundleSet(kOutputDirection, 1, GModule::kNumber);
  IProcessingParameterSet* tx1Third = net->GetBundleSet(kOutputDirection, 0, GModule::kThird);
  IProcessingParameterSet* tx2Third = net->GetBundleSet(kOutputDirection, 1, GModule::kThird);

  // While switched off, the writers still report success for what they are handed.
  EXPECT_TRUE(Hand(address, 0x0A000006));
  EXPECT_TRUE(Hand(rxNumber, 21));
  EXPECT_TRUE(Hand(tx1Third, 2));
  EXPECT_TRUE(host->commands.empty()) << "switched off, values are taken and dropped";
  ASSERT_TRUE(SetUapOnOff(Find(net, "MS"), true, 0, false));
  EXPECT_TRUE(host->commands.empty()) << "switching on sends nothing by itself";

  EXPECT_TRUE(Hand(address, 0x0A000006));
  EXPECT_TRUE(Hand(rxNumber, 21));
  EXPECT_TRUE(Hand(tx2Number, 300));
  // The address goes out as code 90, the receive bundle number as 93, and the second transmit
  // bundle's number as 96, each with its value unchanged.
  EXPECT_EQ(host->commands, (Commands{{90, 0x0A000006}, {93, 21}, {96, 300}}));
  host->commands.clear();
  EXPECT_TRUE(Hand(tx1Third, 2));
  // The first transmit bundle's third value is sent to all eight codes of its run, 99 to 106 (99 +
  // 7), in rising order.
  EXPECT_EQ(host->commands, (Commands{{99, 2}, {100, 2}, {101, 2}, {102, 2}, {103, 2}, {104, 2}, {105, 2}, {106, 2}}));
  host->commands.clear();
  EXPECT_TRUE(Hand(tx2Third, 1));
  ASSERT_EQ(host->commands.size(), 8u);
  EXPECT_EQ(host->commands.front(), (std::pair<uint32_t, uint32_t>{107, 1}));
  // The second bundle's run covers 107 to 114.
  EXPECT_EQ(host->commands.back(), (std::pair<uint32_t, uint32_t>{114, 1}));

  host->commands.clear();
  // The mode writer's three-entry table has no index 3, so the write fails and nothing is sent;
  // index 2 then goes out as code 92.
  EXPECT_FALSE(Hand(net->GetSettingSet(GModule::kMode), 3)) << "no mode 3 in the table";
  EXPECT_TRUE(Hand(net->GetSettingSet(GModule::kMode), 2));
  EXPECT_EQ(host->commands, (Commands{{92, 2}}));

  // The system name goes out as its characters, never as an address.
  const char name[] = "Main \"Hall\"";
  // The name is handed over without its NUL (sizeof - 1), and the card receives its characters,
  // quotes included, through the text command 91.
  EXPECT_TRUE(static_cast<ProcessingParameterSet*>(net->GetSettingSet(GModule::kSystemName))
                  ->WriteToListeners(name, sizeof name - 1, 0));
  ASSERT_EQ(host->textCommands.size(), 1u);
  EXPECT_EQ(host->textCommands[0], (std::pair<uint32_t, std::string>{91, name}));
}

TEST(CobranetDesign, RangeWriterSendsEveryCodeAndReportsAFailure) {
  // Builds the card directly with a recording host rather than through a design, so both writers
  // can be tried with a gate that is already on.
  card_doubles::HostedCard card = card_doubles::MakeHostedCard("COBRANET16", 8, 8);
  ASSERT_TRUE(card.card);
  Ref<IUAP_OnOff> gate;
  ASSERT_TRUE(CreateUapOnOff(true, &gate));
  Ref<IParamWriter> range, single;
  ASSERT_TRUE(Cobranet::CreateParamWriterForIOCardCmdRange(card.card.get(), Cobranet::TransmitStatusRuns[0],
                                                           Cobranet::CommandForm::kThreeWay, gate.get(), &range));
  ASSERT_TRUE(Cobranet::CreateParamWriterForIOCardCmd2(card.card.get(), 90, Cobranet::CommandForm::kPlain, gate.get(),
                                                       &single));
  // An answer of 0 makes every command fail.
  card.host->answer = 0;
  const uint32_t one = 1;
  // The run writer reports failure, yet it still sends all eight codes.
  EXPECT_FALSE(range->Write(&one, sizeof one, 0));
  EXPECT_EQ(card.host->commands.size(), 8u) << "a failed code does not stop the run";
  EXPECT_FALSE(single->Write(&one, sizeof one, 0)) << "the card's answer is the writer's";

  card.host->commands.clear();
  card.host->answer = 1;
  const uint16_t shortValue = 1;
  // A 2-byte value and a null buffer are both refused before any command is sent.
  EXPECT_FALSE(single->Write(&shortValue, sizeof shortValue, 0)) << "a value shorter than a word is refused";
  EXPECT_FALSE(single->Write(nullptr, 4, 0));
  EXPECT_TRUE(card.host->commands.empty());

  Ref<IParamWriter> textRun;
  // The text form cannot drive a run of codes, and a single writer needs a gate; both creations
  // fail.
  EXPECT_FALSE(Cobranet::CreateParamWriterForIOCardCmdRange(card.card.get(), Cobranet::TransmitStatusRuns[1],
                                                            Cobranet::CommandForm::kText, gate.get(), &textRun));
  EXPECT_FALSE(Cobranet::CreateParamWriterForIOCardCmd2(card.card.get(), 90, Cobranet::CommandForm::kPlain, nullptr,
                                                        &textRun));
}

// Counts the actions gathered by the bulk setup's merged action.
size_t MergedCount(IAction* action) {
  return static_cast<ActionMacroBase*>(static_cast<ActionMacro*>(action))->GetActions().size();
}

// The module has 1 receive and 2 transmit bundles, so the text's own shape gives 4 + 1 + 2 * 2 + 1
// = 10 actions. "16 in and 8 out" shares 1 receive and 1 transmit bundle, giving 4 + 1 + 2 + 1 =
// 8. "no inputs" gives 4 + 0 + 2 + 1 = 7.
TEST(CobranetDesign, BulkSetupSetsBundlesBothSidesHave) {
  Loaded r = design_test::LoadDesign("SLOT1=COBRANET16;", Statement(8, 16, ":{12,1}:{13,0,2}:{14,1,1}", "\"A\",\"B\",\"C\""));
  ASSERT_TRUE(r.ok) << r.log;
  IGUIModule* net = r.Module("Net");
  struct Case {
    const char* name;
    std::string text;
    bool ok;
    size_t actions;
  };
  // Four settings, then per bundle both have the number (and for transmit
  // bundles the third value), then the channels' merged action.
  const Case cases[] = {
      {"the module's own shape", Rest(8, 16, ":{1,1}:{2,0,1}:{3,0,2}"), true, 4 + 1 + 2 * 2 + 1},
      {"16 in and 8 out", Rest(16, 8, ":{1,1}:{2,1}:{3,0,2}"), true, 4 + 1 + 2 + 1},
      {"no inputs", Rest(0, 8, ":{3,0,2}"), true, 4 + 0 + 2 + 1},
      {"a name with quotes", Rest(8, 16, ":{1,1}:{2,0,1}:{3,0,2}", "\"a \\\"b\\\" \\\\c\",1.2.3.4,x,\"\""), true,
       4 + 1 + 2 * 2 + 1},
      {"a bad bundle group", Rest(8, 16, ":{1}:{2,0,1}:{3,0,2}"), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a cursor over its own text, which c.text keeps alive for the call.
    ConfigTextCursor text(c.text.c_str(), true);
    Ref<IAction> action;
    EXPECT_EQ(net->CreateBulkSetupAction(&text, &action), c.ok);
    if (c.ok) {
      EXPECT_EQ(MergedCount(action.get()), c.actions);
    }
  }
}

// Renders the writer's calls as the design text they stand for: values
// that a separator follows get their comma.
class TextWriter : public RCObjectRootEx<RCObjectSingleThreadModel>, public ISetupTextWriter {
 public:
  virtual ~TextWriter() = default;
  bool Reserved() override { return true; }
  bool PutChar(char c) override { return text.append(1, c), true; }
  bool PutText(int32_t flags, const char* value) override {
    text += value;
    // Flag 8 marks a value that a separator follows. For example, the output record's calls
    // "-10.0" (8), "F" (8) and "F" (0) between ":{" and "}" render as ":{-10.0,F,F}".
    if (flags == 8) text += ',';
    return true;
  }
  bool PutTaggedText(char, const char* value) override { return text += value, true; }
  // The first argument is ignored; only the number is rendered.
  bool PutInt(int32_t, int32_t value) override { return text += std::to_string(value), true; }
  bool PutFormattedText(const char* value) override { return text += value, true; }
  std::string text;
};

TEST(CobranetDesign, WriteBackReadsBackAsTheStatement) {
  // The name carries escaped quotes and a backslash; the settings also give mode 1 with the switch
  // off.
  const std::string settings = "\"Hall \\\"A\\\" \\\\ 2\",10.0.0.5,00-00-00-00-00-00,\"desc\",1,OFF";
  Loaded r = design_test::LoadDesign("SLOT1=COBRANET16;",
                                     Statement(8, 16, ":{12,1}:{13,1,2}:{14,0,1}", "\"A\",\"B \\\"q\\\"\",\"C\"",
                                               settings.c_str()));
  ASSERT_TRUE(r.ok) << r.log;
  IGUIModule* net = r.Module("Net");

  RCObject2WithoutDeleting<TextWriter> writer;
  ASSERT_TRUE(net->WriteSetup(&writer));
  // The write-back puts '=' after the slot where the statement had ':'.
  const std::string head = "Net{\"A\",\"B \\\"q\\\"\",\"C\"}(1)=COBRANET";
  ASSERT_EQ(writer.text.substr(0, head.size()), head);
  const std::string rest = writer.text.substr(head.size());
  // The MAC address and description are written from the module's own values rather than copied
  // from the statement, and the OFF switch is written as F.
  EXPECT_EQ(rest.substr(0, rest.find('}') + 1),
            "{1,8,16,\"Hall \\\"A\\\" \\\\ 2\",10.0.0.5,12-34-56-78-9A-BC,\"(not available)\",1,F}");
  // The last 21 characters are three 7-character groups. A transmit group is written back as its
  // number and third value only, so {13,1,2} becomes {13,2}.
  EXPECT_EQ(rest.substr(rest.size() - 21), ":{12,1}:{13,2}:{14,1}") << "a second value reads back as 0";

  // The text after COBRANET must parse again, which is how the round trip is checked.
  Parsed back = Parse(rest);
  ASSERT_TRUE(back.ok) << rest;
  // The escapes in the written name are undone on reading.
  EXPECT_EQ(back.record.name, "Hall \"A\" \\ 2");
  EXPECT_EQ(back.record.mode, 1);
  EXPECT_EQ(back.record.masterSwitch, 0);
  ExpectAddressAndFirstBundles(back.record);
  EXPECT_EQ(back.record.out[15].level, -10.0f);

  SetupTextRecorder recorder;
  ASSERT_TRUE(net->WriteSetup(&recorder));
  const std::vector<std::string>& calls = recorder.calls;
  // Finds the output records among the recorded calls by the "format :{" call that opens one.
  const auto output = std::find(calls.begin(), calls.end(), "format :{");
  ASSERT_NE(output, calls.end());
  EXPECT_EQ(std::vector<std::string>(output, output + 5),
            (std::vector<std::string>{"format :{", "text 8 -10.0", "text 8 F", "text 0 F", "format }"}));

  // Failing any of the first six writer calls makes the whole write-back fail.
  for (int32_t refuse = 0; refuse < 6; ++refuse) {
    SetupTextRecorder refusing;
    refusing.failAt = refuse;
    EXPECT_FALSE(net->WriteSetup(&refusing)) << refuse;
  }
}

// Channels are counted inputs first: 0 to 7 are inputs 1 to 8, and 8 to 23 are outputs 17 to 32.
// Channel 24 lies past the 24 channels and gives a count of 0.
TEST(CobranetDesign, LevelAndMuteOfEveryChannelAreItsOwn) {
  Loaded r = design_test::LoadDesign("SLOT1=COBRANET16;", Statement(8, 16, ":{12,1}:{13,0,2}:{14,1,1}", "\"A\",\"B\",\"C\""));
  ASSERT_TRUE(r.ok) << r.log;
  GModule* net = Net(r);
  struct Case {
    int32_t channel;  // inputs first
    int32_t count;
    const char* level;  // null: nothing
    const char* mute;
  };
  const Case cases[] = {
      {0, 24, "1>1", "1>2"}, {7, 24, "8>1", "8>2"}, {8, 24, "17>1", "17>2"}, {23, 24, "32>1", "32>2"},
      {24, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    Ref<IUserAccessibleParameter> level, mute;
    EXPECT_EQ(net->GetLevelMute(c.channel, &level, &mute), c.count);
    if (!c.level) continue;
    EXPECT_EQ(level.get(), Find(net, c.level));
    EXPECT_EQ(mute.get(), Find(net, c.mute));
    EXPECT_NE(level.get(), mute.get());

    // A custom panel entry of the channel shows the same pair.
    Ref<IMirelCustomEntry> entry;
    std::string text(">");
    text += std::to_string(c.channel + 1);
    ASSERT_TRUE(net->CreateCustomEntry(ConfigTextCursor(text.c_str(), true), &entry));
    Ref<IUserAccessibleParameter> panelLevel, panelMute;
    // The entry for channel number c.channel + 1 is expected to show the pair at position channel
    // % 4, with a count of that position plus one. For example, channel 23 gives position 3 and a
    // count of 4.
    const uint32_t place = static_cast<uint32_t>(c.channel % 4);
    EXPECT_EQ(entry->GetLevelMute(place, &panelLevel, &panelMute), static_cast<int32_t>(place + 1));
    EXPECT_EQ(panelLevel.get(), level.get());
    EXPECT_EQ(panelMute.get(), mute.get());
  }
}

// An outputs-only design with one transmit bundle still updates all its parameters successfully.
TEST(CobranetDesign, UpdateAllParametersAnswersAsTheChannels) {
  Loaded r = design_test::LoadDesign("SLOT1=COBRANET16;", Statement(0, 8, ":{13,0,2}", "\"T\""));
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_TRUE(r.Module("Net")->UpdateAllParameters());
}

}  // namespace
