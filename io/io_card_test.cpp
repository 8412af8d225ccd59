/*
 * Tests the card factory and the cards it makes: how a type keyword or a GPIO text is chosen, how
 * unit, slot and type code are packed into the identity, which face answers for each kind, and how
 * channel counts and global channel numbers are kept. A RecordingHost keeps the notify face that
 * the card passes to AttachCard, along with every command. The later tests reach the surround,
 * network and GPIO event generators through that face. A generator takes notifications only once
 * it has been asked for by name; for the surround card, the card must also have been named.
 */
#include "io/io_card.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "config/name.h"
#include "config/log_capture.h"
#include "config/trace_log.h"
#include "framework/step_test_support.h"
#include "io/card_event_test_doubles.h"
#include "io/card_host.h"

namespace {


std::vector<int32_t> Supported(IIOCardAudio* card, int32_t direction) {
  // Starts as a non-null pointer value that is never dereferenced, so the check below can only
  // pass if the card wrote null itself.
  const int32_t* list = reinterpret_cast<const int32_t*>(1);
  int32_t n = card->GetSupportedChannelCounts(direction, &list);
  if (n == 0) {
    EXPECT_EQ(list, nullptr) << "a direction without channels gives no list";
    return {};
  }
  return std::vector<int32_t>(list, list + n);
}

Ref<IIOCardAudio> MakeAudioCard(const char* text, uint32_t unit = 160, uint32_t slot = 0) {
  Ref<IIOCard> card;
  Ref<IIOCardAudio> audio;
  RequireStep(CreateIOCard(unit, slot, kAudioCardKind, text, &card) && card, text);
  RequireStep(QueryAudioCard(card.get(), &audio) && audio, text);
  return audio;
}

TEST(CreateIOCard, AudioCardTextSelectsTheCardType) {
  using V = std::vector<int32_t>;
  struct Case {
    const char* text;
    int32_t typeCode;  // -1: refused
    V inputs, outputs;
    const char* log;
  };
  // Trace of the prefix rule: "4IN4" is too long to match "4IN", so 4IN4OUT (type 1) is the first
  // keyword it begins. "S" reaches STD4IN ahead of SURROUND, and "COBRANET" reaches COBRANET16
  // ahead of the 8IN and 8OUT entries. The empty text begins every keyword, yet it is refused.
  const Case cases[] = {
      // Exact keywords win over earlier entries they only begin.
      {"4IN", 2, {4}, {}, ""},
      {"4IN4OUT_NEW", 9, {4}, {4}, ""},
      {"COBRANET8OUT", 241, {}, {8}, ""},
      // Otherwise the first entry the text begins.
      {"4IN4", 1, {4}, {4}, ""},
      {"COBRANET", 13, {0, 8, 16}, {0, 8, 16}, ""},
      {"S", 10, {4}, {0}, ""},
      {"STD4O", 11, {0}, {4}, ""},
      {"ADAT", 7, {8}, {}, ""},
      {"Surround", 12, {8}, {}, ""},
      {"SURROUND", 12, {8}, {}, ""},
      // Case matters, and nothing the keywords do not begin is a card.
      {"surround", -1, {}, {}, "Undefined AUDIO card type 'surround'\n"},
      {"8OUTX", -1, {}, {}, "Undefined AUDIO card type '8OUTX'\n"},
      {"", -1, {}, {}, "Undefined AUDIO card type ''\n"},
      // Design text reaches the log as text, never as a format.
      {"%s%n%d", -1, {}, {}, "Undefined AUDIO card type '%s%n%d'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "'");
    LogCapture log;
    Ref<IIOCard> card;
    bool made = CreateIOCard(160, 1, kAudioCardKind, c.text, &card);
    EXPECT_EQ(log.Text(), c.log);
    if (c.typeCode < 0) {
      EXPECT_FALSE(made);
      EXPECT_FALSE(card);
      continue;
    }
    ASSERT_TRUE(made);
    ASSERT_TRUE(card);
    // The identity keeps the type code in its low 16 bits.
    EXPECT_EQ(card->GetCardId() & 0xFFFFu, static_cast<uint32_t>(c.typeCode));
    EXPECT_EQ(card->GetKind(), kAudioCardKind);
    Ref<IIOCardAudio> audio;
    ASSERT_TRUE(QueryAudioCard(card.get(), &audio));
    // A class with a fixed count of four lists a zero direction as {0}, as with STD4IN. A one-way
    // class such as ADAT gives an empty list for the other direction instead.
    EXPECT_EQ(Supported(audio.get(), kInputDirection), c.inputs);
    EXPECT_EQ(Supported(audio.get(), kOutputDirection), c.outputs);
  }
}

TEST(CreateIOCard, IdentityHoldsUnitSlotAndTypeCode) {
  struct Case {
    uint32_t unit, slot;
    int32_t kind;
    const char* text;
    IOCardId id;
  };
  // Worked case: unit 160 is 0xA0 in bits 24-31, slot 2 goes in bits 16-23 and type 5 in the low
  // bits, which gives 0xA0020005.
  const Case cases[] = {
      {160, 2, kAudioCardKind, "8OUT", 0xA0020005u},
      {160, 8, kGpioCardKind, "GPIO", 0xA0080006u},
      {160, 9, kGpioCardKind, "GPIO", 0xA0090006u},
      {255, 7, kAudioCardKind, "STD4OUT", 0xFF07000Bu},
      {0, 0, kAudioCardKind, "COBRANET8IN", 0x000000F0u},
      // A unit above 255 keeps its low 8 bits (300 -> 44).
      {300, 3, kAudioCardKind, "4IN", 0x2C030002u},
      {300, 8, kGpioCardKind, "GPIO", 0x2C080006u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + " slot " + std::to_string(c.slot) + " " + c.text);
    Ref<IIOCard> card;
    ASSERT_TRUE(CreateIOCard(c.unit, c.slot, c.kind, c.text, &card));
    EXPECT_EQ(card->GetCardId(), c.id);
    EXPECT_EQ(card->GetKind(), c.kind);
  }
  // 160 << 8 | 8 is 0xA008. 300 << 8 is 0x12C00, which is cut to 0x2C00 before slot 9 is added,
  // giving 0x2C09.
  EXPECT_EQ(MakeCardSlotKey(160, 8), 0xA008);
  EXPECT_EQ(MakeCardSlotKey(300, 9), 0x2C09);
}

TEST(CreateIOCard, GpioCardTextIsTheKeywordBareOrInBrackets) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // Whitespace around the text is dropped, and one pair of (), {} or [] may enclose the keyword.
  // Nested, unclosed or empty brackets and quoted text are refused, as is any text longer than
  // "GPIO".
  const Case cases[] = {
      {"GPIO", true},         {"  GPIO\t", true},     {"(GPIO)", true},       {"{ GPIO }", true},
      {"[\nGPIO\r\n]", true}, {"  ( GPIO ) ", true},  {"GPI", true},          {"G", true},
      {"GPIOX", false},       {"GPIO X", false},      {"(GPIOX)", false},     {"gpio", false},
      {"", false},            {"()", false},          {"(  )", false},        {"(GPIO", false},
      {"GPIO)", false},       {"((GPIO))", false},    {"(\"GPIO)\")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "'");
    LogCapture log;
    Ref<IIOCard> card;
    EXPECT_EQ(CreateIOCard(160, 8, kGpioCardKind, c.text, &card), c.accepted);
    EXPECT_EQ(static_cast<bool>(card), c.accepted);
    EXPECT_EQ(log.Text(), "") << "a GPIO card text is refused without a message";
  }
}

TEST(CreateIOCard, UnknownKindIsReported) {
  LogCapture log;
  Ref<IIOCard> card;
  // Both refusals are logged with the kind number quoted, and neither creates a card.
  EXPECT_FALSE(CreateIOCard(160, 0, 2, "4IN", &card));
  EXPECT_FALSE(CreateIOCard(160, 0, -1, "GPIO", &card));
  EXPECT_FALSE(card);
  EXPECT_EQ(log.Text(), "Undefined I/O-Card type '2'\nUndefined I/O-Card type '-1'\n");
}

TEST(IOCard, FacesByKind) {
  Ref<IIOCard> audio, gpio;
  ASSERT_TRUE(CreateIOCard(160, 0, kAudioCardKind, "8IN", &audio));
  ASSERT_TRUE(CreateIOCard(160, 8, kGpioCardKind, "GPIO", &gpio));

  struct Case {
    IIOCard* card;
    int32_t kind;
    bool answered;
  };
  // Each card answers only its own kind. Any other number, negative ones included, leaves the face
  // empty.
  const Case cases[] = {
      {audio.get(), 0, true}, {audio.get(), 1, false}, {audio.get(), 2, false},
      {gpio.get(), 0, false}, {gpio.get(), 1, true},   {gpio.get(), -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("card " + std::to_string(c.card->GetKind()) + " kind " + std::to_string(c.kind));
    Ref<IUnknown> face;
    EXPECT_EQ(c.card->QueryCardInterface(c.kind, &face), c.answered);
    EXPECT_EQ(static_cast<bool>(face), c.answered);
  }

  // The typed faces lead back to the same card.
  Ref<IIOCardAudio> a;
  Ref<IIOCardGPIO> g;
  ASSERT_TRUE(QueryAudioCard(audio.get(), &a));
  ASSERT_TRUE(QueryGpioCard(gpio.get(), &g));
  EXPECT_FALSE(QueryGpioCard(audio.get(), &g));
  EXPECT_EQ(a->GetCardId(), audio->GetCardId());
  EXPECT_EQ(g->GetCardId(), gpio->GetCardId());

  for (IIOCard* card : {audio.get(), gpio.get()}) {
    Ref<IQexEventEquipment> equipment;
    ASSERT_TRUE(card->GetEventEquipment(&equipment));
    ASSERT_TRUE(equipment);
    // Even with a null out pointer, a GPIO card answers true for pin "1", while the plain audio
    // card has no generator to answer with.
    EXPECT_EQ(equipment->GetEventGenerator("1", 0, nullptr), card == gpio.get())
        << "pin 1 of a GPIO card; plain audio cards have no generators";
  }
  EXPECT_FALSE(audio->GetPinWriter(0, "1", nullptr));
}

TEST(IOCardAudio, ChannelCountMustBeSupported) {
  struct Case {
    const char* text;
    int32_t direction, count;
    bool accepted;
  };
  // COBRANET16 supports 0, 8 and 16 each way, so 12 and -1 are refused. Direction 2 is neither
  // input nor output and is refused for every card.
  const Case cases[] = {
      {"COBRANET16", 0, 8, true},  {"COBRANET16", 0, 12, false}, {"COBRANET16", 1, 16, true},
      {"COBRANET16", 1, 0, true},  {"COBRANET16", 0, -1, false},
      // An empty output list accepts only 0; STD4IN gets there by its list {0}.
      {"8IN", 1, 0, true},         {"8IN", 1, 4, false},         {"STD4IN", 1, 0, true},
      {"STD4IN", 1, 4, false},     {"8IN", 0, 8, true},          {"8IN", 0, 4, false},
      {"4IN4OUT", 1, 4, true},     {"4IN4OUT", 1, 0, false},     {"Surround", 0, 8, true},
      {"Surround", 1, 8, false},   {"8OUT", 0, 0, true},         {"8OUT", 1, 8, true},
      {"8IN", 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " direction " + std::to_string(c.direction) + " count " +
                 std::to_string(c.count));
    Ref<IIOCardAudio> card = MakeAudioCard(c.text);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->SetChannelCount(c.direction, c.count), c.accepted);
    // A fresh card has no count yet, so after a refusal it still reports -1.
    EXPECT_EQ(card->GetChannelCount(c.direction), c.accepted ? c.count : -1);
  }

  // A refused count leaves the one stored before.
  Ref<IIOCardAudio> card = MakeAudioCard("COBRANET16");
  ASSERT_TRUE(card->SetChannelCount(kInputDirection, 16));
  EXPECT_FALSE(card->SetChannelCount(kInputDirection, 12));
  EXPECT_EQ(card->GetChannelCount(kInputDirection), 16);
  EXPECT_EQ(card->GetChannelCount(kOutputDirection), -1);
}

TEST(IOCardAudio, GlobalChannelNeedsACountAndALocalChannelBelowIt) {
  Ref<IIOCardAudio> card = MakeAudioCard("COBRANET16");
  // The sentinel shows that a failed lookup leaves the out value untouched.
  int32_t global = -7;
  // Before any count is set every lookup fails, whatever the first channel.
  EXPECT_EQ(card->SetFirstGlobalChannel(kInputDirection, 20), -1);
  for (int32_t direction : {0, 1}) {
    for (int32_t local : {-1, 0, 1, 15}) {
      EXPECT_FALSE(card->GetGlobalChannel(direction, local, &global)) << direction << "/" << local;
    }
  }
  EXPECT_EQ(global, -7);

  ASSERT_TRUE(card->SetChannelCount(kInputDirection, 8));
  ASSERT_TRUE(card->SetChannelCount(kOutputDirection, 0));
  // With first 40 and count 8, locals 0..7 map to globals 40..47, and local 8 falls outside.
  EXPECT_EQ(card->SetFirstGlobalChannel(kInputDirection, 40), 8) << "answers the count";
  // An output count of 0 leaves no local channel that can pass the range check.
  EXPECT_EQ(card->SetFirstGlobalChannel(kOutputDirection, 3), 0);
  struct Case {
    int32_t direction, local;
    bool found;
    int32_t global;
  };
  const Case cases[] = {
      {0, 0, true, 40}, {0, 7, true, 47}, {0, 8, false, 0},
      {0, -1, false, 0}, {1, 0, false, 0}, {2, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.direction) + "/" + std::to_string(c.local));
    int32_t g = -7;
    EXPECT_EQ(card->GetGlobalChannel(c.direction, c.local, &g), c.found);
    EXPECT_EQ(g, c.found ? c.global : -7);
  }
}

// A host that records what the cards pass to it. It keeps the attached
// face uncounted, as a host must to let the card go.
class RecordingHost : public RCObjectRootEx<RCObjectSingleThreadModel>,
                      public InterfaceImpl<ICardHost> {
 public:
  // The answer AttachCard gives; false makes the card refuse the host.
  bool accept = true;
  // Returned by both SendCommand and SendTextCommand.
  int32_t commandAnswer = 5;
  int32_t queryAnswer = 9;
  // Every AttachCard call is recorded, including a null face, so both the attach and the detach
  // made on final release show up here.
  std::vector<IIOCardNotify*> attached;
  std::vector<std::pair<uint32_t, uint32_t>> commands;

  // Records the face before answering, so a refused attach still appears.
  bool AttachCard(IIOCardNotify* card) override {
    attached.push_back(card);
    return accept;
  }
  int32_t SendCommand(uint32_t code, uint32_t value) override {
    commands.emplace_back(code, value);
    return commandAnswer;
  }
  int32_t Query() override { return queryAnswer; }
  int32_t SendTextCommand(uint32_t code, const char* text) override {
    texts.emplace_back(code, text);
    return commandAnswer;
  }
  // Each text command with the text copied into a string.
  std::vector<std::pair<uint32_t, std::string>> texts;
};

Ref<RecordingHost> MakeHost() {
  Ref<ICardHost> host;
  // The object is created through its ICardHost face and then cast back so the test can reach the
  // recording fields.
  RequireStep(CreateObject<RCObject2Ex<RecordingHost>>(NullStruct{}, &host) && host);
  return Ref<RecordingHost>(static_cast<RecordingHost*>(host.get()));
}

TEST(IOCard, RefusingHostIsNotKept) {
  Ref<RecordingHost> host = MakeHost();
  host->accept = false;
  {
    Ref<IIOCard> card;
    ASSERT_TRUE(CreateIOCard(160, 1, kAudioCardKind, "4IN4OUT", &card));
    // The host sees this one refused attach. The null host that follows never reaches it.
    EXPECT_FALSE(card->AttachHost(host.get()));
    EXPECT_FALSE(card->AttachHost(nullptr));
    // Since no host was kept, every command answers 0 without going anywhere.
    EXPECT_EQ(card->SendCommand(30, 240), 0);
    EXPECT_EQ(card->SendTextCommand(91, "Stage"), 0);
    EXPECT_EQ(card->QueryHost(), 0);
  }
  // Releasing a card that refused its host adds no second AttachCard call.
  ASSERT_EQ(host->attached.size(), 1u) << "no detach from a host the card never kept";
  EXPECT_TRUE(host->commands.empty());
}

TEST(IOCard, HostCarriesCommandsAndIsLeftOnFinalRelease) {
  struct Case {
    int32_t kind;
    uint32_t slot;
    const char* text;
  };
  const Case cases[] = {{kAudioCardKind, 2, "8OUT"}, {kGpioCardKind, 9, "GPIO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Ref<RecordingHost> host = MakeHost();
    Ref<IQexEventEquipment> equipment;
    {
      Ref<IIOCard> card;
      ASSERT_TRUE(CreateIOCard(160, c.slot, c.kind, c.text, &card));
      ASSERT_TRUE(card->AttachHost(host.get()));
      ASSERT_EQ(host->attached.size(), 1u);
      IIOCardNotify* notify = host->attached[0];
      ASSERT_NE(notify, nullptr);
      // Code 10 is not taken by an 8OUT card or a GPIO card, so the answer is 0.
      EXPECT_EQ(notify->OnCardNotify(card->GetCardId(), 10, 1), 0);

      EXPECT_EQ(card->SendCommand(72, 248), 5);
      host->commandAnswer = 0;
      EXPECT_EQ(card->SendCommand(10, 1), 0) << "the host's answer comes back unchanged";
      EXPECT_EQ(card->QueryHost(), 9);
      EXPECT_EQ(host->commands,
                (std::vector<std::pair<uint32_t, uint32_t>>{{72, 248}, {10, 1}}));
      host->commandAnswer = 3;
      EXPECT_EQ(card->SendTextCommand(91, "Main \"A\""), 3);
      // A null text is not passed to the host: the answer is 0, and texts keeps only the first
      // command.
      EXPECT_EQ(card->SendTextCommand(91, nullptr), 0);
      EXPECT_EQ(host->texts, (std::vector<std::pair<uint32_t, std::string>>{{91, "Main \"A\""}}));
      // This equipment face holds a count on the card past the end of the block.
      ASSERT_TRUE(card->GetEventEquipment(&equipment));
    }
    // Another face still holds the card: nothing detaches yet.
    EXPECT_EQ(host->attached.size(), 1u);
    // Dropping the last face releases the card, which detaches by calling AttachCard with null and
    // then lets go of its host.
    equipment.Reset();
    ASSERT_EQ(host->attached.size(), 2u);
    EXPECT_EQ(host->attached[1], nullptr);
    EXPECT_EQ(host->RefCount(), 1) << "the card dropped its host";
  }
}

class FixedTestName : public RCObjectRootEx<RCObjectSingleThreadModel>,
                      public InterfaceImpl<IName2> {
 public:
  uint8_t GetFlag(uint32_t) override { return 1; }
  // Writes an empty name when the buffer has room for the terminator, and answers -1 otherwise.
  int32_t GetName(uint32_t, char* buffer, int32_t size) override {
    if (size < 1) return -1;
    buffer[0] = '\0';
    return 0;
  }
};

TEST(IOCard, KeepsTheLastNameProvider) {
  Ref<IName2> first, second;
  ASSERT_TRUE(CreateObject<RCObject2Ex<FixedTestName>>(NullStruct{}, &first));
  ASSERT_TRUE(CreateObject<RCObject2Ex<FixedTestName>>(NullStruct{}, &second));
  // Casts back to the implementation so the test can read the reference count that the card adds
  // or removes.
  auto count = [](const Ref<IName2>& n) {
    return static_cast<FixedTestName*>(n.get())->RefCount();
  };
  for (const char* text : {"COBRANET16", "GPIO"}) {
    SCOPED_TRACE(text);
    {
      Ref<IIOCard> card;
      // Slot 8 is used for both kinds, and the first letter of the text picks the kind.
      ASSERT_TRUE(CreateIOCard(160, 8, text[0] == 'G' ? kGpioCardKind : kAudioCardKind, text,
                               &card));
      EXPECT_TRUE(card->SetName(first.get()));
      // The card holds one count on the provider it keeps.
      EXPECT_EQ(count(first), 2);
      EXPECT_TRUE(card->SetName(second.get()));
      EXPECT_EQ(count(first), 1) << "the earlier provider is let go";
      EXPECT_EQ(count(second), 2);
    }
    // Releasing the card gives back its count on the provider it kept last.
    EXPECT_EQ(count(second), 1);
  }
}

}  // namespace

namespace {

using card_event_test::MakeHolder;
using card_event_test::RecordingHolder;
using card_event_test::Watch;
using event_test::ScriptedAction;
using event_test::SetSourceState;

// A card of the given text attached to a host, so that notifications can
// reach it.
struct NotifiedCard {
  // The order matters: the host must exist before attaching, and attaching records the notify face
  // as attached[0], which Notify uses.
  NotifiedCard(int32_t kind, uint32_t slot, const char* text) {
    host = MakeHost();
    RequireStep(CreateIOCard(160, slot, kind, text, &card) && card, text);
    EXPECT_TRUE(card->AttachHost(host.get()));
    RequireStep(card->GetEventEquipment(&equipment) && equipment);
  }
  int32_t Notify(uint32_t code, uint32_t value) {
    // The notification carries this card's own identity, so the card takes it as its own.
    return host->attached.at(0)->OnCardNotify(card->GetCardId(), code, value);
  }
  Ref<IQexEventGenerator> Generator(const char* name) {
    Ref<IQexEventGenerator> generator;
    RequireStep(equipment->GetEventGenerator(name, 1, &generator) && generator, name);
    return generator;
  }
  Ref<RecordingHost> host;
  Ref<IIOCard> card;
  Ref<IQexEventEquipment> equipment;
};

// A generator name and another name of the same generator (null: the name
// gives none).
struct NameCase {
  const char* name;
  const char* sameAs;
};

// A lookup must succeed exactly when the case names a target, and must return the very generator
// that the target name returns.
void ExpectGeneratorNames(NotifiedCard* card, std::span<const NameCase> cases) {
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string("name '") + c.name + "'");
    Ref<IQexEventGenerator> generator;
    EXPECT_EQ(card->equipment->GetEventGenerator(c.name, 1, &generator), c.sameAs != nullptr);
    if (c.sameAs) {
      EXPECT_EQ(generator.get(), card->Generator(c.sameAs).get());
    }
  }
}

TEST(SurroundCard, GeneratorNames) {
  NotifiedCard surround(kAudioCardKind, 3, "SURROUND");
  // "?" finds SampleRate, the first generator with that alias, and "X" finds X-Curve as a prefix.
  // Both the empty name and "format" in lower case are refused.
  const NameCase kCases[] = {
      {"fmt", "Format"}, {"2", "Format"}, {"TypeOfInput", "Format"},
      {"?", "SampleRate"}, {"SRate", "SampleRate"}, {"X", "X-Curve"},
      {"3", "RoomType"}, {"", nullptr}, {"Q", nullptr}, {"format", nullptr},
  };
  ExpectGeneratorNames(&surround, kCases);
}

TEST(SurroundCard, NotificationsBecomeListIndexesOfTheirGenerator) {
  struct Case {
    uint32_t code;
    uint32_t value;
    const char* generator;  // null: not taken
    int32_t index;
  };
  // Codes 1-4 go to Format, RoomType, SampleRate and X-Curve. Code 1 values go through
  // SurroundFormatCodeMap, where 36 is absent and gives index 0. Values 9, 60 and 80 with their
  // codes, and codes 0 and 5, are not taken.
  const Case kCases[] = {
      {1, 36, "Format", 0},       {1, 31, "Format", 0},      {1, 10, "Format", 18},
      {1, 51, "Format", 12},      {1, 9, nullptr, 0},        {1, 60, nullptr, 0},
      {2, 61, "RoomType", 1},     {2, 62, "RoomType", 2},    {2, 69, "RoomType", 0},
      {3, 72, "SampleRate", 2},   {3, 77, "SampleRate", 7},  {3, 80, nullptr, 0},
      {4, 80, "X-Curve", 1},      {4, 81, "X-Curve", 0},     {4, 89, "X-Curve", 0},
      {5, 90, nullptr, 0},        {0, 0, nullptr, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.value));
    // A fresh card for every case keeps earlier notifications from reaching later listeners.
    NotifiedCard surround(kAudioCardKind, 3, "SURROUND");
    std::vector<std::pair<std::string, Ref<RecordingHolder>>> listeners;
    for (const char* name : {"Format", "RoomType", "SampleRate", "X-Curve"}) {
      listeners.emplace_back(name, MakeHolder());
      EXPECT_TRUE(surround.Generator(name)->SetListener(listeners.back().second.get()));
    }
    // No source is made, so each generator answers true: a change.
    EXPECT_EQ(surround.Notify(c.code, c.value), c.generator ? 2 : 0);
    for (const auto& [name, listener] : listeners) {
      SCOPED_TRACE(name);
      const bool meant = c.generator && name == c.generator;
      ASSERT_EQ(listener->values.size(), meant ? 1u : 0u);
      if (meant) {
        // The listener receives the list index together with 8.
        EXPECT_EQ(listener->values[0], std::make_pair(c.index, 8));
      }
    }
  }
}

TEST(SurroundCard, NamingTheCardMakesItsGenerators) {
  NotifiedCard surround(kAudioCardKind, 3, "SURROUND");
  // The generators do not exist until the card is named, so the notification finds nothing to take
  // it.
  EXPECT_EQ(surround.Notify(3, 72), 0) << "no generators yet";
  // A null name provider is accepted and still makes the generators.
  EXPECT_TRUE(surround.card->SetName(nullptr));
  EXPECT_EQ(surround.Notify(3, 72), 2);

  Ref<IQexEventGenerator> rate = surround.Generator("SampleRate");
  Ref<IQexEventSource> source;
  Ref<ScriptedAction> action = Watch(rate.get(), "48KHz", nullptr, &source);
  // Index 2 matches "48KHz", but since that source is off, the value is taken (1) without
  // reporting a change.
  EXPECT_EQ(surround.Notify(3, 72), 1) << "the source is off: no change";
  SetSourceState(source.get(), true, 5);
  EXPECT_EQ(surround.Notify(3, 72), 2);
  EXPECT_EQ(action->performed.size(), 1u);
  // An identity that differs from the card's own makes it refuse the notification.
  EXPECT_EQ(surround.host->attached.at(0)->OnCardNotify(surround.card->GetCardId() + 1, 3, 72), 0)
      << "another card's identity";
}

TEST(CobranetCard, GeneratorNames) {
  NotifiedCard cobranet(kAudioCardKind, 2, "COBRANET16");
  // Status names take a unit of 0-1 and a status of 0-7 and ignore any text after them. "Status"
  // is case sensitive, and a name that is not in the table, such as "IpAddress", is refused.
  const NameCase kCases[] = {
      {"Rx", "RxBundle1"},          {"Mac", "MacAddr"},        {"Tx0Status3xyz", "Tx0Status3"},
      {"Tx2Status1", nullptr},      {"Tx1Status8", nullptr},   {"Tx1Status", nullptr},
      {"Tx1status7", nullptr},      {"Ux1Status7", nullptr},   {"", nullptr},
      {"IpAddress", nullptr},
  };
  ExpectGeneratorNames(&cobranet, kCases);
  // Tx and Rx status generators with the same numbers are separate objects.
  EXPECT_NE(cobranet.Generator("Tx1Status7").get(), cobranet.Generator("Rx1Status7").get());
}

TEST(CobranetCard, NotificationsReachTheirGeneratorOnceItWasAskedFor) {
  struct Case {
    uint32_t code;
    const char* generator;
    const char* source;
  };
  // Status generators are watched by a source name ("Latency" for Tx, "RxValid" for Rx), while the
  // single-source generators are watched by the empty name.
  const Case kCases[] = {
      {30, "SysDesc", ""},          {31, "SysName", ""},         {32, "MacAddr", ""},
      {33, "IpAddr", ""},           {34, "ModeRateCtrl", ""},    {36, "TxBundle2", ""},
      {37, "Tx0Status0", "Latency"}, {52, "Tx1Status7", "Latency"}, {53, "RxBundle1", ""},
      {54, "RxBundle2", ""},        {55, "Rx0Status0", "RxValid"}, {70, "Rx1Status7", "RxValid"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    NotifiedCard cobranet(kAudioCardKind, 2, "COBRANET16");
    // The generator for this code has not been created yet, so the notification finds nothing.
    EXPECT_EQ(cobranet.Notify(c.code, 0x54001), 0) << "not asked for yet";
    Ref<IQexEventGenerator> generator = cobranet.Generator(c.generator);
    Ref<ScriptedAction> action = Watch(generator.get(), c.source);
    EXPECT_EQ(cobranet.Notify(c.code, 0x54001), 2);
    EXPECT_EQ(action->performed.size(), 1u);
    // Each code has a generator of its own, and 71 is past the last.
    for (uint32_t other : {29u, 71u, c.code - 1, c.code + 1}) {
      EXPECT_EQ(cobranet.Notify(other, 0x54001), 0) << other;
    }
    EXPECT_EQ(action->performed.size(), 1u);
  }
}

TEST(GpioCard, PinNames) {
  NotifiedCard gpio(kGpioCardKind, 8, "GPIO");
  // A pin name is read as a number, which allows leading space, a plus sign, leading zeros and
  // trailing text. Pins outside 1-8 are refused, and so is 4294967297 (2^32 + 1), which would
  // become 1 if cut to 32 bits.
  const NameCase kCases[] = {
      {"1", "1"},   {"8", "8"},    {" 3", "3"},   {"3x", "3"},   {"+4", "4"},  {"003", "3"},
      {"0", nullptr}, {"9", nullptr}, {"A", nullptr}, {"10", nullptr}, {"-1", nullptr},
      {"4294967297", nullptr}, {"", nullptr},
  };
  ExpectGeneratorNames(&gpio, kCases);
  EXPECT_NE(gpio.Generator("1").get(), gpio.Generator("2").get());
}

TEST(GpioCard, PinCodesWithAndWithoutForce) {
  NotifiedCard gpio(kGpioCardKind, 9, "GPIO");
  // Codes 13 and 23 both reach pin 4, and the test names 23 as the forced code.
  EXPECT_EQ(gpio.Notify(13, 0x9000), 0) << "pin 4 not asked for yet";
  Ref<IQexEventGenerator> pin = gpio.Generator("4");
  Ref<IQexEventSource> source;
  Ref<ScriptedAction> on = Watch(pin.get(), "ON", nullptr, &source);
  EXPECT_EQ(gpio.Notify(13, 0x9000), 1) << "the pin is off";
  SetSourceState(source.get(), true, 5);

  struct Step {
    uint32_t code;
    int32_t answer;
    size_t fired;
  };
  // A repeated value without an edge is taken but does not fire, while the forced code fires
  // again. Codes 12, 18, 19 and 28 are not taken because no generator for them was asked for.
  const Step kSteps[] = {
      {13, 2, 1},  // first value
      {13, 1, 1},  // no edge
      {23, 2, 2},  // forced
      {18, 0, 2},  {19, 0, 2}, {12, 0, 2}, {28, 0, 2},
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.code);
    EXPECT_EQ(gpio.Notify(s.code, 0x9000), s.answer);
    EXPECT_EQ(on->performed.size(), s.fired);
  }
  ASSERT_EQ(on->performed.size(), 2u);
  EXPECT_EQ(on->performed[1].b, 1) << "the forced value carries the force";
}

TEST(AudioCards, PlainCardsTakeNoNotification) {
  for (const char* text : {"4IN", "8OUT", "4IN4OUT"}) {
    SCOPED_TRACE(text);
    NotifiedCard card(kAudioCardKind, 1, text);
    // These classes have no generators, so every code is refused, including codes taken by
    // surround, network and GPIO cards.
    for (uint32_t code : {1u, 10u, 23u, 30u, 52u}) EXPECT_EQ(card.Notify(code, 72), 0);
  }
}

}  // namespace
