// The DSP input and output modules: what reaches the card and the gain word
// when their parameter sets write, and the blocks their procedure objects
// lay out by global channel.

#include "io/dsp_io/dsp_io.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "config/log_capture.h"
#include "dspbuild/optimizer_test_doubles.h"
#include "framework/step_test_support.h"
#include "io/card_test_doubles.h"
#include "io/inout_common/card_channel.h"

using card_doubles::HostedCard;
using card_doubles::MakeHostedCard;
using optimizer_doubles::FakeTable;
using Work = RCObject2WithoutDeleting<optimizer_doubles::FakeWorkMemory>;

namespace {

using Commands = std::vector<std::pair<uint32_t, uint32_t>>;

// The card channel index, not the module's global channel, picks the command codes: channel 3
// sends the input gain with code 33. RequireStep ends the test if creation fails or gives nothing.
Ref<InputCardParamAndMeter> MakeInputChannel(IIOCardAudio* card, int32_t channel) {
  Ref<InputCardParamAndMeter> made;
  RequireStep(
      CreateInputCardParamAndMeter({card, 0, channel, 0x3F, false, 0.0f, 0.0f, false, false, false}, &made) && made);
  return made;
}

// The output channel index picks the level code, 70 for channel 0 up to 85 for channel 15.
Ref<OutputCardParamAndMeter> MakeOutputChannel(IIOCardAudio* card, int32_t channel) {
  Ref<OutputCardParamAndMeter> made;
  RequireStep(CreateOutputCardParamAndMeter({card, 0, channel, 0xE00, 4.0f, 0.0f, false, false}, &made) && made);
  return made;
}

// An input module whose output terminal has the global channel as index.
Ref<IQuantizedModule> MakeInput(InputCardParamAndMeter* channel, int32_t global) {
  // The builder files the module under this terminal index, so global 4 lands in place 4. The name
  // carries global + 1, so global 0 enumerates as Mics%INB1.B1.
  Ref<IOutputTerminal> terminal;
  RequireStep(CreateOutputTerminal("B1", global, &terminal) && terminal);
  Ref<IQuantizedModule> module;
  RequireStep(Input::CreateQModule(("Mics%INB" + std::to_string(global + 1)).c_str(), channel, terminal.get(),
                                   &module) &&
              module);
  return module;
}

// The module's input terminal takes the global channel as its index, and the name ends in global +
// 1.
Ref<IQuantizedModule> MakeOutput(OutputCardParamAndMeter* channel, int32_t global) {
  Ref<IInputTerminal> terminal;
  RequireStep(CreateInputTerminal("A1", global, &terminal) && terminal);
  Ref<IQuantizedModule> module;
  RequireStep(Output::CreateQModule(("Spk%OUTA" + std::to_string(global + 1)).c_str(), channel, terminal.get(),
                                    &module) &&
              module);
  return module;
}

// Hands value to every writer listening to the channel's set, as the set
// does when it is processed.
template <class T>
void Fire(ParamAndMeterBase* channel, int32_t set, const T& value) {
  // The ASSERT returns only from Fire, so a missing set fails the test while the caller carries
  // on.
  auto* body = static_cast<ProcessingParameterSet*>(channel->ParameterSetAt(set));
  ASSERT_NE(body, nullptr);
  body->WriteToListeners(&value, sizeof value, 0);
}

// Reads a table word as the float the gain writers store.
float FloatWord(const FakeTable& table, size_t chunk, int32_t offset) {
  return std::bit_cast<float>(table.Word(chunk, offset));
}

TEST(DspIoCommands, CardTakesGainAndLevelAsTruncatedSteps) {
  struct Case {
    const char* name;
    bool output;
    int32_t channel;
    float value;
    Commands sent;
  };
  // Input values are 2 * trunc(gain) + 240, so 30.7 gives 300. Output values are trunc((level +
  // 120) * 2), so -10.0 gives 220. Each code is the table entry for the card channel.
  const Case cases[] = {
      {"input gain 12.7 on channel 3", false, 3, 12.7f, {{33, 264}}},
      {"input gain -0.5 truncates toward zero", false, 0, -0.5f, {{30, 240}}},
      {"input gain 30.7", false, 1, 30.7f, {{31, 300}}},
      {"output level 4.0 on channel 2", true, 2, 4.0f, {{72, 248}}},
      {"output level -10.0", true, 0, -10.0f, {{70, 220}}},
      {"output level -0.3", true, 3, -0.3f, {{73, 239}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new card for each case means its host's list holds only that case's commands.
    HostedCard card = MakeHostedCard("4IN4OUT", 4, 4);
    ASSERT_TRUE(card.audio);
    if (c.output) {
      Ref<OutputCardParamAndMeter> channel = MakeOutputChannel(card.audio.get(), c.channel);
      // The module is held while the set fires, because its writer is what sends the command.
      // Global 0 plays no part in the code.
      Ref<IQuantizedModule> module = MakeOutput(channel.get(), 0);
      Fire(channel.get(), kOutputCardLevelSet, c.value);
    } else {
      Ref<InputCardParamAndMeter> channel = MakeInputChannel(card.audio.get(), c.channel);
      Ref<IQuantizedModule> module = MakeInput(channel.get(), 0);
      Fire(channel.get(), kInputTraitSet, Input::InputTraitValue{0, c.value});
    }
    // One trait or level write sends exactly one command.
    EXPECT_EQ(card.host->commands, c.sent);
  }
}

TEST(DspIoCommands, PhantomPowerReachesOnlyAMicrophoneInput) {
  struct Case {
    int32_t microphone;
    int32_t phantom;
    uint32_t sent;
  };
  // Each case gives the microphone flag, the phantom flag and the value expected; only both flags
  // together send 1.
  const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.microphone) + "/" + std::to_string(c.phantom));
    HostedCard card = MakeHostedCard("4IN4OUT", 4, 4);
    Ref<InputCardParamAndMeter> channel = MakeInputChannel(card.audio.get(), 2);
    Ref<IQuantizedModule> module = MakeInput(channel.get(), 0);
    Fire(channel.get(), kInputTraitSet, Input::InputTraitValue{c.microphone, 0.0f});
    Fire(channel.get(), kInputPhantomSet, c.phantom);
    // The trait write has already sent its own command (32, 240), so clearing leaves only what the
    // update sends.
    card.host->commands.clear();
    // What the module update list runs for a module that asked for it.
    ASSERT_TRUE(static_cast<Input::QModule*>(module.get())->OnUpdate());
    // 52 is the phantom code for card channel 2.
    EXPECT_EQ(card.host->commands, (Commands{{52, c.sent}}));
  }
}

TEST(DspIoCommands, WithoutAHostTheModulesKeepGoing) {
  Ref<IIOCard> card;
  Ref<IIOCardAudio> audio;
  // A card made directly with no host behind it: nothing receives the commands, yet every write
  // and update must still answer true.
  ASSERT_TRUE(CreateIOCard(160, 0, kAudioCardKind, "4IN4OUT", &card));
  ASSERT_TRUE(QueryAudioCard(card.get(), &audio));
  Ref<InputCardParamAndMeter> channel = MakeInputChannel(audio.get(), 0);
  Ref<IQuantizedModule> module = MakeInput(channel.get(), 0);
  auto* body = static_cast<ProcessingParameterSet*>(channel->ParameterSetAt(kInputTraitSet));
  const Input::InputTraitValue trait{1, 40.0f};
  EXPECT_TRUE(body->WriteToListeners(&trait, sizeof trait, 0));
  EXPECT_TRUE(static_cast<Input::QModule*>(module.get())->OnUpdate());
}

// Gain and polarity writes before the table exists are kept; the gain word
// follows them once the module has its writer (the input at once, the
// output at its update).
TEST(DspIoGainWord, PolarityNegatesTheGainOnceThereIsAWordToWrite) {
  // Both directions run the same steps. They differ only in when the word appears, and the lambda
  // updates only the output module.
  for (bool output : {false, true}) {
    SCOPED_TRACE(output ? "output" : "input");
    HostedCard card = MakeHostedCard("4IN4OUT", 4, 4);
    Ref<InputCardParamAndMeter> in = MakeInputChannel(card.audio.get(), 0);
    Ref<OutputCardParamAndMeter> out = MakeOutputChannel(card.audio.get(), 0);
    Ref<IQuantizedModule> module = output ? MakeOutput(out.get(), 0) : MakeInput(in.get(), 0);
    ParamAndMeterBase* channel = output ? static_cast<ParamAndMeterBase*>(out.get()) : in.get();
    const int32_t gainSet = output ? int32_t{kOutputLevelMuteSet} : int32_t{kInputLevelSet};
    const int32_t polaritySet = output ? int32_t{kOutputPolaritySet} : int32_t{kInputPolaritySet};
    auto update = [&] {
      if (output) static_cast<Output::QModule*>(module.get())->OnUpdate();
    };

    // With no writer yet, gain 0.5 and polarity 1 stay inside the module.
    Fire(channel, gainSet, 0.5f);
    Fire(channel, polaritySet, int32_t{1});
    update();

    FakeTable table;
    Ref<IProcTableBuilder> area;
    Ref<IProcTableWriter> word;
    ASSERT_TRUE(table.Root()->Allocate(4, &area));
    ASSERT_TRUE(area->GetWriter(0, 4, &word));
    // Attaching the writer writes nothing, so the word still reads as it did before.
    ASSERT_TRUE(module->SetParamWriter(word.get(), nullptr));
    EXPECT_EQ(table.Word(0, 0), 0xC5C5C5C5u) << "nothing written before a write arrives";

    // The input writes -0.5 inside its polarity write; the output writes it at OnUpdate.
    Fire(channel, polaritySet, int32_t{1});
    update();
    EXPECT_EQ(FloatWord(table, 0, 0), -0.5f);
    // Clearing polarity brings back the positive value of the same stored gain.
    Fire(channel, polaritySet, int32_t{0});
    update();
    EXPECT_EQ(FloatWord(table, 0, 0), 0.5f);
  }
}

// Holds what a placement test uses again: the card with its command host, the channels Fire writes
// to, the modules, and the builder they were added to.
struct Placed {
  HostedCard card;
  std::vector<Ref<ParamAndMeterBase>> channels;
  std::vector<Ref<IQuantizedModule>> modules;
  Ref<IProcObjBuilder> builder;
};

// Modules of one direction on the given global channels, all added to the
// builder of the first.
Placed Place(bool output, std::vector<int32_t> globals) {
  Placed p;
  p.card = MakeHostedCard("4IN4OUT", 4, 4);
  for (int32_t g : globals) {
    if (output) {
      // Every module shares card channel 0; only the global channel given to its terminal decides
      // its place.
      Ref<OutputCardParamAndMeter> c = MakeOutputChannel(p.card.audio.get(), 0);
      p.modules.push_back(MakeOutput(c.get(), g));
      p.channels.push_back(c.get());
    } else {
      Ref<InputCardParamAndMeter> c = MakeInputChannel(p.card.audio.get(), 0);
      p.modules.push_back(MakeInput(c.get(), g));
      p.channels.push_back(c.get());
    }
  }
  // The builder comes from the first module, and then every module is added, the first included.
  RequireStep(p.modules.front()->CreateProcObjBuilder(&p.builder) && p.builder);
  for (auto& m : p.modules) EXPECT_TRUE(p.builder->AddModule(m.get()));
  return p;
}

TEST(DspIoProcedure, InputsLayOneSignalWordPerGlobalChannel) {
  // Globals 0, 1 and 4 give five places, with 2 and 3 empty, and g = 6. Time is 14 * 6 + 600 =
  // 684, and work is 44 + 2 * 40 + 2 * 44 = 212 from InputBlockSizes(6).
  Placed p = Place(false, {0, 1, 4});
  uint32_t figures[3] = {};
  ASSERT_TRUE(p.builder->GetResources(&figures[0], &figures[1], &figures[2]));
  EXPECT_EQ(std::vector<uint32_t>(figures, figures + 3), (std::vector<uint32_t>{684, 0, 212}));

  Ref<IProcedureObj> object;
  ASSERT_TRUE(p.builder->Build(&object));
  EXPECT_STREQ(object->GetName(), "Input");
  // The member count includes the empty places, while the terminal list holds only the three
  // modules.
  EXPECT_EQ(object->GetModuleCount(), 5);
  uint32_t built[3] = {};
  ASSERT_TRUE(object->GetResources(&built[0], &built[1], &built[2]));
  EXPECT_EQ(std::vector<uint32_t>(built, built + 3), (std::vector<uint32_t>{684, 0, 212}));
  Ref<IEnumOutputTerminal> terminals;
  ASSERT_TRUE(object->EnumOutputTerminals(&terminals));
  EXPECT_EQ(optimizer_doubles::Names(terminals.get()), (std::vector<std::string>{"Mics%INB1.B1", "Mics%INB2.B1", "Mics%INB5.B1"}));

  // Gains arrive before the table: they stay unwritten there until written again.
  Fire(p.channels[2].get(), kInputLevelSet, 2.0f);
  FakeTable table;
  Work work;
  ASSERT_TRUE(object->Allocate(table.Root(), &work, nullptr));
  // The block is chunk 0 at 4g + 16 = 40 bytes. The gain table is chunk 1 at 4g + 20 = 44 bytes,
  // hung at block offset 4, and the work area is 44 bytes.
  ASSERT_EQ(table.ChunkCount(), 2u);
  EXPECT_EQ(table.ChunkSize(0), 40u);
  EXPECT_EQ(table.ChunkSize(1), 44u);
  EXPECT_EQ(table.ChildOffset(1), 4);
  EXPECT_FALSE(table.Overran());
  // Word 0 is kInput's routine word, word 8 the work area address, and word 12 g / 2 = 3.
  EXPECT_EQ(table.Word(0, 0), 0x15680u);
  EXPECT_EQ(table.Word(0, 8), 0x2A000u);
  EXPECT_EQ(work.next, 0x2A000u + 44);
  EXPECT_EQ(table.Word(0, 12), 3u);
  // Places 2 and 3 are empty and 5 is the padding place. None gets a signal word, and each gets a
  // gain of 0.
  for (int32_t u : {2, 3, 5}) {
    EXPECT_EQ(table.Word(0, 16 + 4 * u), 0xC5C5C5C5u) << "no signal word for place " << u;
    EXPECT_EQ(table.Word(1, 4 * u), 0u) << "silent gain at place " << u;
  }
  // These are the four zero words after the six gains.
  for (int32_t offset = 24; offset < 40; offset += 4) EXPECT_EQ(table.Word(1, offset), 0u) << offset;
  // Only a write made after Allocate reaches the table. Place 4's gain word is at 4 * 4 = 16 in
  // chunk 1.
  Fire(p.channels[2].get(), kInputLevelSet, 2.0f);
  EXPECT_EQ(FloatWord(table, 1, 16), 2.0f) << "the module at channel 4 writes its own gain word";

  // Each terminal address is its signal word, 16 + 4 * place, so places 0, 1 and 4 give 16, 20 and
  // 32.
  const int32_t addresses[] = {16, 20, 32};
  for (size_t i = 0; i < p.modules.size(); ++i) {
    Ref<IOutputTerminal> output;
    ASSERT_TRUE(static_cast<Input::QModule*>(p.modules[i].get())->GetOutputTerminalAt(0, &output));
    int32_t address = -1;
    ASSERT_TRUE(output->GetAddress(&address));
    EXPECT_EQ(address, addresses[i]) << i;
  }
}

TEST(DspIoProcedure, OutputsPointEmptyPlacesAtTheNullSignal) {
  struct Case {
    std::vector<int32_t> globals;
    std::vector<uint32_t> figures;
    std::vector<int32_t> empty;
  };
  // Globals 0 to 3 give g = 4, time 656 and work 16 + 64 + 32 = 112. Globals 0 and 2 make three
  // places but also round to g = 4. Global 4 alone gives g = 6, time 684 and work 24 + 80 + 48 =
  // 152. Each empty list includes the padding place.
  const Case cases[] = {
      {{0, 1, 2, 3}, {656, 0, 112}, {}},
      {{0, 2}, {656, 0, 112}, {1, 3}},
      {{4}, {684, 0, 152}, {0, 1, 2, 3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.globals.size());
    Placed p = Place(true, c.globals);
    uint32_t figures[3] = {};
    ASSERT_TRUE(p.builder->GetResources(&figures[0], &figures[1], &figures[2]));
    EXPECT_EQ(std::vector<uint32_t>(figures, figures + 3), c.figures);
    Ref<IProcedureObj> object;
    ASSERT_TRUE(p.builder->Build(&object));
    EXPECT_STREQ(object->GetName(), "Output");
    FakeTable table;
    Work work;
    ASSERT_TRUE(object->Allocate(table.Root(), &work, nullptr));
    // The output gain table is 4g bytes, so its size gives g back. The block is then 4g + 16 and
    // the work area 4g.
    const int32_t g = static_cast<int32_t>(table.ChunkSize(1) / 4);
    EXPECT_EQ(table.ChunkSize(0), static_cast<size_t>(4 * g + 16));
    EXPECT_EQ(work.next - 0x2A000u, static_cast<uint32_t>(4 * g));
    // Word 0 is kOutput's routine word, and word 12 is g / 2.
    EXPECT_EQ(table.Word(0, 0), 0x14020u);
    EXPECT_EQ(table.Word(0, 12), static_cast<uint32_t>(g / 2));
    for (int32_t u : c.empty) EXPECT_EQ(table.Word(0, 16 + 4 * u), NullSignalAddress) << u;
    // Solving fills each module's signal word from its source. With nothing connected, these words
    // read the null signal as well.
    ASSERT_TRUE(SolveTerminalAddresses());
    for (int32_t u : c.globals) {
      EXPECT_EQ(table.Word(0, 16 + 4 * u), NullSignalAddress) << "unconnected output channel " << u;
    }
  }
}

TEST(DspIoProcedure, AnOutputReadsTheSignalWordOfTheInputThatFeedsIt) {
  // Input and output each sit at global 0 with their own card and builder. The connection is what
  // the address solving follows.
  Placed in = Place(false, {0});
  Placed out = Place(true, {0});
  Ref<IOutputTerminal> source;
  Ref<IInputTerminal> sink;
  ASSERT_TRUE(static_cast<Input::QModule*>(in.modules[0].get())->GetOutputTerminalAt(0, &source));
  ASSERT_TRUE(static_cast<Output::QModule*>(out.modules[0].get())->GetInputTerminalAt(0, &sink));
  ASSERT_TRUE(source->Connect(sink.get()));
  Ref<IProcedureObj> inputs, outputs;
  ASSERT_TRUE(in.builder->Build(&inputs));
  ASSERT_TRUE(out.builder->Build(&outputs));
  FakeTable table;
  Work work;
  // The input is allocated first, so its block comes first in chunk 0.
  ASSERT_TRUE(inputs->Allocate(table.Root(), &work, nullptr));
  ASSERT_TRUE(outputs->Allocate(table.Root(), &work, nullptr));
  // After solving, the output's place 0 signal word holds 16, the address of the input's place 0
  // signal word.
  ASSERT_TRUE(SolveTerminalAddresses());
  // The input block is 24 bytes (g = 2); the output block follows it.
  EXPECT_EQ(table.Word(0, 24 + 16), 16u);
}

// A module the optimizer offers that does not belong to the builder.
class ForeignModule : public QuantizeModule {
 public:
  // A module of any chosen type that refuses to make a builder and fails BindTerminalMemory. Once
  // accepted, it makes Allocate fail at its place.
  ForeignModule(const char* name, int32_t type) : QuantizeModule(name), type_(type) {}
  int32_t GetType() override { return type_; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>*) override { return false; }
  bool BindTerminalMemory(IWorkMemoryAllocator*, IProcTableBuilder*, IProcTableBuilder*) override {
    return false;
  }

 private:
  int32_t type_;
};

// An outputIndex of -2 leaves the module without an output terminal. Any other value, -1 and 64
// included, becomes the terminal index.
Ref<IQuantizedModule> MakeForeign(int32_t type, int32_t outputIndex) {
  Ref<IQuantizedModule> made;
  RequireStep(CreateObject<RCObject2Ex<ForeignModule>>(NullStruct{}, &made, "foreign", type) && made);
  auto* m = static_cast<ForeignModule*>(made.get());
  RequireStep(m->CreateTerminalLists());
  if (outputIndex != -2) {
    Ref<IOutputTerminal> t;
    RequireStep(CreateOutputTerminal("B1", outputIndex, &t) && t);
    EXPECT_TRUE(m->AddOutputTerminal(t.get()));
  }
  return made;
}

TEST(DspIoProcedure, BuildersRefuseWhatDoesNotBelong) {
  // One input at global 1 gives two places, and every refusal must leave them as they are.
  Placed p = Place(false, {1});
  HostedCard card = MakeHostedCard("4IN4OUT", 4, 4);
  Ref<OutputCardParamAndMeter> out = MakeOutputChannel(card.audio.get(), 0);
  struct Case {
    const char* name;
    Ref<IQuantizedModule> module;
  };
  const Case cases[] = {
      {"an output module", MakeOutput(out.get(), 0)},
      {"another type", MakeForeign(2, 0)},
      {"no output terminal", MakeForeign(kQModuleTypeInput, -2)},
      {"global channel 64", MakeForeign(kQModuleTypeInput, 64)},
      {"a negative channel", MakeForeign(kQModuleTypeInput, -1)},
  };
  // Each case is refused for its type, for having no terminal, or for an index outside 0 to 63.
  for (const Case& c : cases) EXPECT_FALSE(p.builder->AddModule(c.module.get())) << c.name;
  Ref<IProcedureObj> object;
  ASSERT_TRUE(p.builder->Build(&object));
  // The two places are the empty place 0 and the module at 1.
  EXPECT_EQ(object->GetModuleCount(), 2);

  // A second module at the same channel takes the place over.
  Ref<IQuantizedModule> again = MakeForeign(kQModuleTypeInput, 1);
  ASSERT_TRUE(p.builder->AddModule(again.get()));
  // 63 is the last place accepted, so the count becomes 64, with places 2 to 62 empty.
  ASSERT_TRUE(p.builder->AddModule(MakeForeign(kQModuleTypeInput, 63).get()));
  ASSERT_TRUE(p.builder->Build(&object));
  EXPECT_EQ(object->GetModuleCount(), 64);
}

TEST(DspIoProcedure, FailedAllocationsAreLoggedAndAnswerFalse) {
  struct Case {
    const char* name;
    bool output;
    bool refuseTable;
    bool refuseWork;
    bool brokenModule;
    const char* logged;
  };
  const Case cases[] = {
      {"input block", false, true, false, false, "Can't allocate ProcTable\n"},
      {"output block", true, true, false, false, "Can't allocate ProcTable\n"},
      {"input work", false, false, true, false, "Can't allocate work memory for INPUT modules.\n"},
      {"output work", true, false, true, false, "Can't allocate work memory for OUTPUT modules.\n"},
      {"terminal word", false, false, false, true, "Can't allocate Terminals' memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two places give g = 2, and each case breaks one allocation step.
    Placed p = Place(c.output, {0, 1});
    if (c.brokenModule) {
      // A foreign module at place 2 gives three places. Its failed bind stops the loop before the
      // work area is taken.
      ASSERT_TRUE(p.builder->AddModule(MakeForeign(kQModuleTypeInput, 2).get()));
    }
    Ref<IProcedureObj> object;
    ASSERT_TRUE(p.builder->Build(&object));
    FakeTable table;
    Work work;
    // Refusing the table fails the first step; refusing work fails the last, after every module
    // has bound.
    if (c.refuseTable) table.Refuse();
    work.refuse = c.refuseWork;
    LogCapture log;
    EXPECT_FALSE(object->Allocate(table.Root(), &work, nullptr));
    // Terminal binding traces come before; the failure's message ends the log.
    const std::string text = log.Text();
    EXPECT_TRUE(text.ends_with(c.logged)) << text;
    // The first "Can't" in the log must be this message, so no other failure was logged before it.
    EXPECT_EQ(text.find("Can't"), text.size() - std::strlen(c.logged)) << text;
  }
}

}  // namespace
