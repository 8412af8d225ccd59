#include "io/io_card.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "config/name.h"
#include "config/log_capture.h"
#include "config/trace_log.h"
#include "io/card_host.h"

namespace {


std::vector<int32_t> Supported(IIOCardAudio* card, int32_t direction) {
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
  EXPECT_TRUE(CreateIOCard(unit, slot, kAudioCardKind, text, &card)) << text;
  EXPECT_TRUE(QueryAudioCard(card.get(), &audio)) << text;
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
    EXPECT_EQ(card->GetCardId() & 0xFFFFu, static_cast<uint32_t>(c.typeCode));
    EXPECT_EQ(card->GetKind(), kAudioCardKind);
    Ref<IIOCardAudio> audio;
    ASSERT_TRUE(QueryAudioCard(card.get(), &audio));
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
  EXPECT_EQ(MakeCardSlotKey(160, 8), 0xA008);
  EXPECT_EQ(MakeCardSlotKey(300, 9), 0x2C09);
}

TEST(CreateIOCard, GpioCardTextIsTheKeywordBareOrInBrackets) {
  struct Case {
    const char* text;
    bool accepted;
  };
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
    EXPECT_FALSE(equipment->GetEventGenerator("1", 0, nullptr));
  }
  EXPECT_FALSE(audio->GetPinWriter(0, "1", nullptr));
}

TEST(IOCardAudio, ChannelCountMustBeSupported) {
  struct Case {
    const char* text;
    int32_t direction, count;
    bool accepted;
  };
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
  EXPECT_EQ(card->SetFirstGlobalChannel(kInputDirection, 40), 8) << "answers the count";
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
  bool accept = true;
  int32_t commandAnswer = 5;
  int32_t queryAnswer = 9;
  std::vector<IIOCardNotify*> attached;
  std::vector<std::pair<uint32_t, uint32_t>> commands;

  bool AttachCard(IIOCardNotify* card) override {
    attached.push_back(card);
    return accept;
  }
  int32_t SendCommand(uint32_t code, uint32_t value) override {
    commands.emplace_back(code, value);
    return commandAnswer;
  }
  int32_t Query() override { return queryAnswer; }
};

Ref<RecordingHost> MakeHost() {
  Ref<ICardHost> host;
  EXPECT_TRUE(CreateObject<RCObject2Ex<RecordingHost>>(NullStruct{}, &host));
  return Ref<RecordingHost>(static_cast<RecordingHost*>(host.get()));
}

TEST(IOCard, RefusingHostIsNotKept) {
  Ref<RecordingHost> host = MakeHost();
  host->accept = false;
  {
    Ref<IIOCard> card;
    ASSERT_TRUE(CreateIOCard(160, 1, kAudioCardKind, "4IN4OUT", &card));
    EXPECT_FALSE(card->AttachHost(host.get()));
    EXPECT_FALSE(card->AttachHost(nullptr));
    EXPECT_EQ(card->SendCommand(30, 240), 0);
    EXPECT_EQ(card->QueryHost(), 0);
  }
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
      EXPECT_EQ(notify->OnCardNotify(card->GetCardId(), 10, 1), 0);

      EXPECT_EQ(card->SendCommand(72, 248), 5);
      host->commandAnswer = 0;
      EXPECT_EQ(card->SendCommand(10, 1), 0) << "the host's answer comes back unchanged";
      EXPECT_EQ(card->QueryHost(), 9);
      EXPECT_EQ(host->commands,
                (std::vector<std::pair<uint32_t, uint32_t>>{{72, 248}, {10, 1}}));
      ASSERT_TRUE(card->GetEventEquipment(&equipment));
    }
    // Another face still holds the card: nothing detaches yet.
    EXPECT_EQ(host->attached.size(), 1u);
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
  auto count = [](const Ref<IName2>& n) {
    return static_cast<FixedTestName*>(n.get())->RefCount();
  };
  for (const char* text : {"COBRANET16", "GPIO"}) {
    SCOPED_TRACE(text);
    {
      Ref<IIOCard> card;
      ASSERT_TRUE(CreateIOCard(160, 8, text[0] == 'G' ? kGpioCardKind : kAudioCardKind, text,
                               &card));
      EXPECT_TRUE(card->SetName(first.get()));
      EXPECT_EQ(count(first), 2);
      EXPECT_TRUE(card->SetName(second.get()));
      EXPECT_EQ(count(first), 1) << "the earlier provider is let go";
      EXPECT_EQ(count(second), 2);
    }
    EXPECT_EQ(count(second), 1);
  }
}

}  // namespace
