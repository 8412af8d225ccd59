/*
 * Tests the speaker EQ design module against a preset registry whose presets are counting words,
 * so every part of a block can be told apart. Registry fills that registry, Make builds a module
 * named S from setup text, and Select stands in for the preset choice by writing a block to set
 * 0's listeners. The tests check which statements are accepted, how the preset parameter is found
 * and written back, and how each layout quantizes into a chain of DSP modules. They also check how
 * a chosen block is cut into filter, crossover and delay parts and reaches each module's table
 * writers.
 */
#include "modules/processing/speakereq/gmodule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/module_setup_test_double.h"
#include "dspbuild/setup_text_writer_test_double.h"
#include "framework/step_test_support.h"
#include "modules/processing/delay/delay.h"
#include "modules/processing/delay/qmodule.h"
#include "modules/processing/family_test_support.h"
#include "modules/processing/speakereq/param_and_meter.h"
#include "modules/processing/speakereq/qmodule.h"
#include "modules/processing/speakereq/speakereq.h"
#include "modules/processing/speakereq/tables.h"
#include "params/pps_creators.h"
#include "params/speaker_eq_section.h"

namespace {

// A configuration face that also hands out a preset registry.
class PresetSetupBody : public FakeModuleSetupBody {
 public:
  // A null registry answers false; Make relies on this to show that CreateModule refuses a design
  // without presets.
  bool GetSpeakerEQSetup(Ref<ISpeakerEQParamSet>* out) override {
    if (!registry) return false;
    *out = registry;
    return true;
  }
  Ref<ISpeakerEQParamSet> registry;
};
using PresetSetup = RCObject2WithoutDeleting<PresetSetupBody>;

// One preset statement of the section: {layout, name}, {words}, the words
// counting up from first so that every part of a block is told apart.
std::string Preset(int32_t layout, const char* name, int32_t words, uint32_t first) {
  // Appended piece by piece: g++ 12 warns falsely about a literal put
  // before a string.
  std::string text = "{";
  // Worked example: Preset(1, "Flat", 3, 0x100) builds "{1, Flat}, {100, 101, 102}", with the
  // words written in hex.
  text += std::to_string(layout);
  text += ", ";
  text += name;
  text += "}, {";
  char word[16];
  for (int32_t i = 0; i < words; ++i) {
    // The separator is put before every word but the first; 16 bytes hold ", " plus the eight hex
    // digits of any 32-bit word and the terminator.
    std::snprintf(word, sizeof word, "%s%X", i ? ", " : "", static_cast<unsigned>(first + i));
    text += word;
  }
  return text + "}";
}

// Presets of every layout: Flat and Voice in SINGLE, Main in TWOWAY, Pair in
// BASSARRAY2X, Quad in BASSARRAY4X.
Ref<ISpeakerEQParamSet> Registry() {
  Ref<ISpeakerEQParamSet> registry;
  RequireStep(CreateSpeakerEQParamSet(&registry) && registry);
  // The word counts follow the block sizes: 37 is the filter part (gain word plus 36
  // coefficients), 71 is 37 plus two crossover parts of 17, and 39 and 41 are 37 plus 2 or 4 delay
  // taps. The bases 0x100 to 0x500 keep every preset's words distinct, and 7Voice's leading digit
  // gives it an id that the write-back test sees.
  const std::string statements[] = {Preset(1, "Flat", 37, 0x100), Preset(1, "7Voice", 37, 0x200),
                                    Preset(2, "Main", 71, 0x300), Preset(3, "Pair", 39, 0x400),
                                    Preset(4, "Quad", 41, 0x500)};
  for (const std::string& s : statements) {
    // A statement that fails to parse is named in the failure message.
    EXPECT_TRUE(ParseSpeakerEQStatement(ConfigTextCursor(s.c_str(), true), registry.get())) << s;
  }
  return registry;
}

// The module is assumed to be a SpeakerEQ::GModule, as CreateModule makes; p() reaches the
// parameter object through it.
struct Made {
  Ref<IGUIModule> module;
  Ref<IAction> setupAction;
  SpeakerEQ::GModule* g() const { return static_cast<SpeakerEQ::GModule*>(module.get()); }
  SpeakerEQ::ParamAndMeter* p() const { return g()->Parameters(); }
};

// highQ is set so that the filter's procedure builder is made in its high-Q form; the setup object
// lives only for the call.
bool Make(const char* text, Made* out, ISpeakerEQParamSet* registry) {
  PresetSetup setup;
  setup.highQ = true;
  setup.registry = registry;
  ConfigTextCursor cursor(text, true);
  return SpeakerEQ::CreateModule("S", "", 6, &cursor, &setup, &out->setupAction, &out->module);
}

// Terminals are counted one at a time until Next stops answering S_OK.
int32_t Outputs(IModuleBase* module) {
  Ref<IEnumOutputTerminal> outputs;
  RequireStep(module->EnumOutputTerminals(&outputs) && outputs);
  int32_t n = 0;
  Ref<IOutputTerminal> output;
  while (outputs->Next(1, &output, nullptr) == S_OK) ++n;
  return n;
}

// Hands a preset block to every listener of the module's preset choice, as
// the choice does when a preset is selected.
bool Select(SpeakerEQ::ParamAndMeter* p, const void* block, uint32_t size) {
  // The answer is WriteToListeners's, so it is false whenever a listener refuses its part.
  return static_cast<ProcessingParameterSet*>(p->ParameterSetAt(0))->WriteToListeners(block, size, 0);
}

// Layout is accepted as a word, a prefix such as Sing, or a number. The separator may be a comma,
// semicolon or colon, and blanks around the preset name are skipped. Layout is the index 0 to 3
// (Single, TwoWay, 2x and 4x bass array); outputs are 1, 2, 2 and 4.
TEST(SpeakerEQText, StatementsAcceptedAndRefused) {
  const Ref<ISpeakerEQParamSet> registry = Registry();
  struct Case {
    const char* text;
    bool ok;
    int32_t layout;
    int32_t preset;  // the entry the setup action keeps
    int32_t outputs;
  };
  const Case cases[] = {
      {"{Single, Flat}", true, 0, 0, 1},
      {"{1; 7Voice}", true, 0, 1, 1},
      {"{2Way: Main}", true, 1, 0, 2},
      {"{3: Pair}", true, 2, 0, 2},
      {"{2xBass_array:   Pair  }", true, 2, 0, 2},
      {"{4xBass_array: Quad}", true, 3, 0, 4},
      {"{Sing: Flat}", true, 0, 0, 1},
      // No punctuation after the layout word.
      {"{4xBass_array Quad}", false, 0, 0, 0},
      {"{3Way: Main}", false, 0, 0, 0},
      // A preset of another layout's group.
      {"{Single: Main}", false, 0, 0, 0},
      // Found by its id by the choice, but the module keeps presets by name.
      {"{Single: 7}", false, 0, 0, 0},
      {"{Single: }", false, 0, 0, 0},
      {"Single: Flat", false, 0, 0, 0},
  };
  // Each statement builds a fresh module, so a refusal cannot leave state for the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Made m;
    ASSERT_EQ(Make(c.text, &m, registry.get()), c.ok);
    // A setup action exists exactly when the statement was accepted.
    EXPECT_EQ(static_cast<bool>(m.setupAction), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(Outputs(m.module.get()), c.outputs);
    // The record keeps the preset as its entry in the layout's group: 7Voice is entry 1 of the
    // SINGLE group, after Flat.
    const auto* action = static_cast<BulkSetupActionTempl<SpeakerEQ::GModule, SpeakerEQ::ParamSet>*>(m.setupAction.get());
    EXPECT_EQ(action->GetRecord().layout, c.layout);
    EXPECT_EQ(action->GetRecord().preset, c.preset);
    // Worked example: 4xBass_array has layout 3, giving (3 << 16) + 16 = 196624; Single gives 16.
    EXPECT_EQ(m.g()->GetGroupingType(), (c.layout << 16) + 16);
  }
  Made none;
  EXPECT_FALSE(Make("{Single, Flat}", &none, nullptr)) << "a design without presets has none to choose";
}

// The only parameter answers to the path 2 and to SEL in any case; other paths miss and leave
// lookup error 2.
TEST(SpeakerEQModule, TheOneParameterIsThePresetChoice) {
  const Ref<ISpeakerEQParamSet> registry = Registry();
  Made m;
  ASSERT_TRUE(Make("{Single, 7Voice}", &m, registry.get()));
  ASSERT_TRUE(m.g()->CreateParameters());
  Ref<IUserAccessibleParameter> choice;
  ASSERT_TRUE(m.p()->ParameterSetAt(0)->GetUap(0, &choice));
  struct Case {
    const char* path;
    bool found;
  };
  const Case cases[] = {{"2", true}, {"SEL", true}, {"Sel", true}, {"1", false}, {"3", false}, {"PRESET", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared before each lookup so that a miss from the previous case cannot pass for this one.
    SetLastLookupError(0);
    Ref<IUserAccessibleParameter> uap;
    EXPECT_EQ(m.module->FindParameter(c.path, nullptr, &uap), c.found);
    EXPECT_EQ(uap.get(), c.found ? choice.get() : nullptr);
    EXPECT_EQ(GetLastLookupError(), c.found ? 0 : 2);
  }
  // The group's parser shows a preset by its id.
  EXPECT_EQ(ParameterText(m.module.get(), "SEL"), "S>2=7;");

  // The level name leads nowhere, so the module has no level to show.
  const char* level = nullptr;
  // A marker value shows that GetLevelMuteNames leaves the mute name alone.
  const char* mute = "untouched";
  EXPECT_EQ(m.g()->GetLevelMuteNames(0, &level, &mute), 1);
  EXPECT_STREQ(level, "1");
  EXPECT_STREQ(mute, "untouched");
  EXPECT_EQ(m.g()->GetLevelMuteNames(1, &level, &mute), 0);
  Ref<IUserAccessibleParameter> l, u;
  // No level parameter is found under the name 1, so no pair is handed out.
  EXPECT_EQ(m.g()->GetLevelMute(0, &l, &u), 0);

  // A bulk setup chooses by name; its layout word is not compared.
  struct Bulk {
    const char* text;
    bool ok;
  };
  // Main is not in the module's own SINGLE group, and {Flat} lacks the layout word, so both are
  // refused.
  const Bulk bulks[] = {{"{Single, Flat}", true}, {"{2Way: Flat}", true}, {"{Single, Main}", false}, {"{Flat}", false}};
  for (const Bulk& b : bulks) {
    SCOPED_TRACE(b.text);
    ConfigTextCursor text(b.text, true);
    Ref<IAction> action;
    EXPECT_EQ(m.module->CreateBulkSetupAction(&text, &action), b.ok);
  }
}

// The layout is written back as index plus one: {4: Quad} has index 3 and writes 4.
TEST(SpeakerEQModule, WritesBackItsLayoutNumberAndPreset) {
  const Ref<ISpeakerEQParamSet> registry = Registry();
  struct Case {
    const char* text;
    std::vector<std::string> calls;
  };
  // The preset as the group's parser shows it: by its id, 0 for a name
  // without leading digits.
  const Case cases[] = {
      {"{2Way: Main}", {"char {", "int 8 2", "text 0 0", "char }"}},
      {"{Single, 7Voice}", {"char {", "int 8 1", "text 0 7", "char }"}},
      {"{4: Quad}", {"char {", "int 8 4", "text 0 0", "char }"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Made m;
    ASSERT_TRUE(Make(c.text, &m, registry.get()));
    ASSERT_TRUE(m.g()->CreateParameters());
    SetupTextRecorder writer;
    EXPECT_TRUE(m.g()->WriteParameters(&writer));
    EXPECT_EQ(writer.calls, c.calls);
  }
}

// Types 34, 5, 41 and 42 are the values the quantized modules report; a single layout quantizes to
// one module that keeps the design's name S.
TEST(SpeakerEQModule, EachLayoutQuantizesIntoItsChain) {
  const Ref<ISpeakerEQParamSet> registry = Registry();
  struct Case {
    const char* text;
    std::vector<std::string> names;
    std::vector<int32_t> types;
  };
  const Case cases[] = {
      {"{Single, Flat}", {"S"}, {34}},
      {"{2Way: Main}", {"S/PEQ", "S/XOVR%1", "S/XOVR%2"}, {34, 5, 5}},
      {"{2xBass_array: Pair}", {"S/PEQ", "S/DELAY"}, {34, 41}},
      {"{4xBass_array: Quad}", {"S/PEQ", "S/DELAY"}, {34, 42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Made m;
    ASSERT_TRUE(Make(c.text, &m, registry.get()));
    // What fed the module feeds the first DSP module.
    Ref<IOutputTerminal> source;
    Ref<IInputTerminal> input;
    // An outside source is wired to the design module's input before quantizing, to see where the
    // connection ends up afterwards.
    ASSERT_TRUE(CreateOutputTerminal("B1", 0, &source));
    ASSERT_TRUE(FindInputTerminalOf(m.module.get(), "A1", &input));
    ASSERT_TRUE(source->Connect(input.get()));
    std::vector<Ref<IOutputTerminal>> outputs;
    // The design module's output terminals are taken before quantizing and compared after, by
    // identity, with those the chain drives.
    for (int32_t i = 0; i < Outputs(m.module.get()); ++i) {
      Ref<IOutputTerminal> output;
      ASSERT_TRUE(m.g()->GetOutputTerminalAt(i, &output));
      outputs.push_back(output);
    }

    RecordingQuantizeHelper helper;
    ASSERT_TRUE(m.module->Quantize(&helper));
    std::vector<std::string> names;
    std::vector<int32_t> types;
    for (const Ref<IQuantizedModule>& q : helper.modules) {
      names.push_back(q->GetName());
      types.push_back(q->GetType());
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(types, c.types);
    IQuantizedModule* first = helper.modules[0].get();
    int32_t bands = 0;
    EXPECT_TRUE(first->GetBandCount(&bands));
    // Every layout's first module is a filter reporting 9 bands.
    EXPECT_EQ(bands, 9);
    Ref<IInputTerminal> firstInput;
    ASSERT_TRUE(FindInputTerminalOf(first, "A1", &firstInput));
    Ref<IEnumInputTerminal> fed;
    ASSERT_TRUE(source->EnumConnectedInputs(&fed));
    Ref<IInputTerminal> only;
    // Only one input is checked: after quantizing, the source feeds the first DSP module's A1.
    ASSERT_EQ(fed->Next(1, &only, nullptr), S_OK);
    EXPECT_EQ(only.get(), firstInput.get());

    // The design module's outputs are driven by the last modules in order:
    // the filter itself, the two edges, or the delay's taps.
    std::vector<IOutputTerminal*> driven;
    // With one module, the filter drives the outputs itself; otherwise the PEQ at index 0 drives
    // no design output and is skipped.
    for (size_t i = helper.modules.size() == 1 ? 0 : 1; i < helper.modules.size(); ++i) {
      Ref<IEnumOutputTerminal> each;
      ASSERT_TRUE(helper.modules[i]->EnumOutputTerminals(&each));
      Ref<IOutputTerminal> output;
      while (each->Next(1, &output, nullptr) == S_OK) driven.push_back(output.get());
    }
    ASSERT_EQ(driven.size(), outputs.size());
    // The same terminal objects, in the same order, show that the outputs are handed over rather
    // than made anew.
    for (size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(driven[i], outputs[i].get()) << i;
  }
}

// The PEQ's single output must reach the two crossover modules' inputs, in band order.
TEST(SpeakerEQModule, ATwoWayFilterFeedsBothCrossoverEdges) {
  const Ref<ISpeakerEQParamSet> registry = Registry();
  Made m;
  ASSERT_TRUE(Make("{2Way: Main}", &m, registry.get()));
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(m.module->Quantize(&helper));
  ASSERT_EQ(helper.modules.size(), 3u);
  Ref<IOutputTerminal> peqOutput;
  ASSERT_TRUE(FindOutputTerminalOf(helper.modules[0].get(), "B1", &peqOutput));
  std::vector<IInputTerminal*> fed;
  Ref<IEnumInputTerminal> connected;
  ASSERT_TRUE(peqOutput->EnumConnectedInputs(&connected));
  Ref<IInputTerminal> next;
  while (connected->Next(1, &next, nullptr) == S_OK) fed.push_back(next.get());
  std::vector<IInputTerminal*> edges;
  for (size_t i = 1; i < 3; ++i) {
    Ref<IInputTerminal> input;
    ASSERT_TRUE(FindInputTerminalOf(helper.modules[i].get(), "A1", &input));
    edges.push_back(input.get());
  }
  EXPECT_EQ(fed, edges) << "the free terminal that stood for the edges is gone";
}

// The filter part of a block as the gain writer and coefficient writer
// receive it.
struct FilterWrites {
  Ref<RecordingTableWriter> gain = MakeRecordingTableWriter();
  Ref<RecordingTableWriter> coefficients = MakeRecordingTableWriter();
  void Clear() {
    gain->writes.clear();
    coefficients->writes.clear();
  }
  // The raw words of the last writes: gain word, then 36 coefficient words.
  std::vector<uint32_t> Words() const {
    std::vector<uint32_t> words;
    for (const auto* w : {gain.get(), coefficients.get()}) {
      // A writer with nothing written adds no words, so a refused write yields an empty vector.
      if (w->writes.empty()) continue;
      EXPECT_EQ(w->writes.back().offset, 0);
      for (float f : w->writes.back().values) {
        uint32_t word = 0;
        // The floats are copied bit for bit into words so that counting-word presets compare
        // exactly.
        std::memcpy(&word, &f, sizeof word);
        words.push_back(word);
      }
    }
    return words;
  }
};

// Worked example: Counting(0x325, 17) is 0x325 through 0x335.
std::vector<uint32_t> Counting(uint32_t first, size_t n) {
  std::vector<uint32_t> words(n);
  for (size_t i = 0; i < n; ++i) words[i] = first + static_cast<uint32_t>(i);
  return words;
}

// The filter writes silence the first time it sees a block's address and the block itself when the
// same address comes again.
TEST(SpeakerEQModule, ANewBlockGoesOutAsSilenceFirst) {
  const Ref<ISpeakerEQParamSet> registry = Registry();
  Made m;
  ASSERT_TRUE(Make("{Single, Flat}", &m, registry.get()));
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(m.module->Quantize(&helper));
  IQuantizedModule* q = helper.modules[0].get();
  const SINGLE_PARAM* flat = nullptr;
  const SINGLE_PARAM* voice = nullptr;
  // Pointers into the registry serve as the blocks, so their addresses stay the same across
  // selections.
  ASSERT_TRUE(registry->GetParam(-1, "Flat", -1, &flat));
  ASSERT_TRUE(registry->GetParam(-1, "7Voice", -1, &voice));

  // Before the module has its area nothing is written and nothing counts.
  EXPECT_FALSE(Select(m.p(), flat, sizeof *flat));

  FilterWrites w;
  ASSERT_TRUE(q->SetParamWriter(w.gain.get(), w.coefficients.get()));
  const std::vector<uint32_t> silence(37, 0);
  struct Step {
    const SINGLE_PARAM* block;
    bool answer;
    std::vector<uint32_t> words;
  };
  const Step steps[] = {
      {flat, false, silence},
      {flat, true, Counting(0x100, 37)},
      {flat, true, Counting(0x100, 37)},
      {voice, false, silence},
      {voice, true, Counting(0x200, 37)},
  };
  // Writes are cleared each step, so Words shows only what this selection wrote.
  for (const Step& s : steps) {
    w.Clear();
    EXPECT_EQ(Select(m.p(), s.block, sizeof *s.block), s.answer);
    EXPECT_EQ(w.Words(), s.words);
  }
  // 100 bytes is short of the 37-word filter part.
  EXPECT_FALSE(Select(m.p(), flat, 100)) << "a short block is not read";
}

// A two-way block of 71 words is cut into words 0 to 36 for the PEQ, 37 to 53 for band 1 and 54 to
// 70 for band 2.
TEST(SpeakerEQModule, ATwoWayBlockIsCutIntoFilterAndBands) {
  const Ref<ISpeakerEQParamSet> registry = Registry();
  Made m;
  ASSERT_TRUE(Make("{2Way: Main}", &m, registry.get()));
  const TWOWAY_PARAM* main = nullptr;
  ASSERT_TRUE(registry->GetParam(-1, "Main", -1, &main));
  // Before quantizing no proxy has a listener: nothing is written.
  EXPECT_TRUE(Select(m.p(), main, sizeof *main)) << "the writer proxy is not bound yet";
  // No proxy has a listener before quantizing, so every Deliver answers false.
  EXPECT_FALSE(m.p()->DistributeTwoWay(reinterpret_cast<const uint8_t*>(main), sizeof *main));

  RecordingQuantizeHelper helper;
  ASSERT_TRUE(m.module->Quantize(&helper));
  FilterWrites peq, band1, band2;
  // Module order is PEQ, band 1, band 2, as the quantize test showed.
  ASSERT_TRUE(helper.modules[0]->SetParamWriter(peq.gain.get(), peq.coefficients.get()));
  ASSERT_TRUE(helper.modules[1]->SetParamWriter(band1.gain.get(), band1.coefficients.get()));
  ASSERT_TRUE(helper.modules[2]->SetParamWriter(band2.gain.get(), band2.coefficients.get()));

  // The filter answers false for its silence, so the whole answer is false.
  EXPECT_FALSE(Select(m.p(), main, sizeof *main));
  EXPECT_EQ(peq.Words(), std::vector<uint32_t>(37, 0));
  // The bands get their words on the first selection, while the PEQ still sends silence.
  EXPECT_EQ(band1.Words(), Counting(0x300 + 37, 17));
  EXPECT_EQ(band2.Words(), Counting(0x300 + 54, 17));
  EXPECT_TRUE(Select(m.p(), main, sizeof *main));
  EXPECT_EQ(peq.Words(), Counting(0x300, 37));
  // One word short fails the size check before any part is handed out.
  EXPECT_FALSE(Select(m.p(), main, sizeof *main - 4)) << "a short block is refused whole";
}

// The delay part follows the 37 filter words: Pair's taps are 0x425 and 0x426, and Quad's are
// 0x525 to 0x528.
TEST(SpeakerEQModule, ABassArrayDelayTakesItsTapWords) {
  const Ref<ISpeakerEQParamSet> registry = Registry();
  struct Case {
    const char* text;
    const char* preset;
    uint32_t size;
    uint32_t firstWord;
    int32_t taps;
  };
  const Case cases[] = {{"{3: Pair}", "Pair", sizeof(BASSARRAY2X_PARAM), 0x400, 2},
                        {"{4: Quad}", "Quad", sizeof(BASSARRAY4X_PARAM), 0x500, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Made m;
    ASSERT_TRUE(Make(c.text, &m, registry.get()));
    RecordingQuantizeHelper helper;
    ASSERT_TRUE(m.module->Quantize(&helper));
    const void* block = nullptr;
    if (c.taps == 2) {
      const BASSARRAY2X_PARAM* b = nullptr;
      ASSERT_TRUE(registry->GetParam(-1, c.preset, -1, &b));
      block = b;
    } else {
      const BASSARRAY4X_PARAM* b = nullptr;
      ASSERT_TRUE(registry->GetParam(-1, c.preset, -1, &b));
      block = b;
    }
    FilterWrites peq;
    Ref<RecordingTableWriter> taps = MakeRecordingTableWriter();
    ASSERT_TRUE(helper.modules[0]->SetParamWriter(peq.gain.get(), peq.coefficients.get()));
    ASSERT_TRUE(helper.modules[1]->SetParamWriter(taps.get(), nullptr));
    // The first answer is not checked, since the PEQ's silence makes it false.
    Select(m.p(), block, c.size);
    ASSERT_EQ(taps->writes.size(), 1u);
    EXPECT_EQ(taps->writes[0].offset, 0);
    std::vector<uint32_t> words(taps->writes[0].values.size());
    // Floats are reinterpreted as words, 4 bytes each, for exact comparison.
    std::memcpy(words.data(), taps->writes[0].values.data(), words.size() * 4);
    EXPECT_EQ(words, Counting(c.firstWord + 37, static_cast<size_t>(c.taps)));
    // The second selection of the same address lets the PEQ write its real words too.
    EXPECT_TRUE(Select(m.p(), block, c.size));
    EXPECT_EQ(peq.Words(), Counting(c.firstWord, 37));
  }
}

TEST(SpeakerEQModule, ABassArrayDelaySharesABuilderWithPlainDelays) {
  const Ref<ISpeakerEQParamSet> registry = Registry();
  Made m;
  ASSERT_TRUE(Make("{4xBass_array: Quad}", &m, registry.get()));
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(m.module->Quantize(&helper));
  IQuantizedModule* delay = helper.modules[1].get();

  Ref<IProcessingParameterSet> sets[4];
  // Four taps, as many as Quad's outputs, so the plain delay is the same 4-tap kind.
  for (Ref<IProcessingParameterSet>& set : sets) ASSERT_TRUE(CreateProcessingPS_DelayTap(0.0f, false, &set));
  IProcessingParameterSet* const raw[] = {sets[0].get(), sets[1].get(), sets[2].get(), sets[3].get()};
  Ref<IQuantizedModule> plain;
  ASSERT_TRUE(Delay::CreateQModule("D", raw, raw + 4, nullptr, nullptr, &plain));
  EXPECT_EQ(plain->GetType(), delay->GetType());

  Ref<IProcObjBuilder> builder;
  ASSERT_TRUE(delay->CreateProcObjBuilder(&builder));
  EXPECT_TRUE(builder->AddModule(delay));
  // A builder made by the bass-array delay also takes a plain 4-tap delay.
  EXPECT_TRUE(builder->AddModule(plain.get())) << "a 4-tap delay joins the same procedure";
  Ref<IProcObjBuilder> plainBuilder;
  ASSERT_TRUE(plain->CreateProcObjBuilder(&plainBuilder));
  EXPECT_EQ(BuilderFigures(builder.get()).delay, 2 * BuilderFigures(plainBuilder.get()).delay)
      << "two instances of the 4-tap routine";
}

TEST(SpeakerEQModule, TheFilterIsAMemberOfTheFilterProcedure) {
  const Ref<ISpeakerEQParamSet> registry = Registry();
  Made m;
  ASSERT_TRUE(Make("{Single, Flat}", &m, registry.get()));
  RecordingQuantizeHelper helper;
  ASSERT_TRUE(m.module->Quantize(&helper));
  AllocatedAlone alone;
  alone.Allocate(helper.modules[0].get());
  // Allocate checks with gtest assertions of its own; a fatal failure in them does not end this
  // test by itself.
  ASSERT_FALSE(HasFatalFailure());
  // The quantized single filter keeps the design's name S.
  EXPECT_EQ(MemberNames(alone.object.get()), std::vector<std::string>{"S"});
}

}  // namespace
