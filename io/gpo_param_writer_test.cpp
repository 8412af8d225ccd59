// The GPIO card's pin writers: which pin texts name a pin, and how a writer
// reaches the card's host.

#include "io/gpo_param_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/step_test_support.h"
#include "io/card_test_doubles.h"
#include "io/io_card.h"

namespace {

using Commands = std::vector<std::pair<uint32_t, uint32_t>>;
using card_doubles::CommandRecordingHost;

// Makes a fresh recording host and returns it as its own type, so the test can read the commands
// it recorded and set the answer it gives. RequireStep stops the test if creation fails or leaves
// the reference empty.
Ref<CommandRecordingHost> MakeHost() {
  Ref<ICardHost> host;
  RequireStep(CreateObject<RCObject2Ex<CommandRecordingHost>>(NullStruct{}, &host) && host);
  return Ref<CommandRecordingHost>(static_cast<CommandRecordingHost*>(host.get()));
}

// Every test gets a new GPIO card from the same arguments, so each one starts with no host
// attached and no pin writers made.
Ref<IIOCard> MakeGpioCard() {
  Ref<IIOCard> card;
  RequireStep(CreateIOCard(160, 9, kGpioCardKind, "GPIO", &card) && card);
  return card;
}

// Hands a writer exactly one 32-bit word, the only size the pin writers accept. The last argument
// is 0 in every write here.
bool WriteWord(IParamWriter* writer, uint32_t word) { return writer->Write(&word, sizeof word, 0); }

TEST(GpioPinText, OnlyOneToEightNameAPin) {
  struct Case {
    const char* text;
    int32_t pin;  // -1: no pin
  };
  // Each text is parsed directly and is also asked of a card. For example, "3rd" reads as 3
  // because the digits stop at 'r', so it names pin 2. "4294967299" does not fit in 32 bits and
  // must be refused rather than reduced to a small pin.
  const Case cases[] = {
      {"1", 0},  {"8", 7},    {"3", 2},    {"3rd", 2},  {"03", 2},  {"0", -1},
      {"9", -1}, {"10", -1},  {"A", -1},   {"", -1},    {"-1", -1}, {"-0", -1},
      // Blanks and a plus sign may lead, as atoi reads a number.
      {" 2", 1}, {"\t+4", 3}, {"+4", 3},   {"+-4", -1}, {"+ 4", -1}, {"2 ", 1},
      // A digit run far beyond any integer names no pin and does not wrap.
      {"4294967299", -1},     {"99999999999999999999999999", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The pin starts at -7, so a failed parse that still wrote to it would show up.
    int32_t pin = -7;
    EXPECT_EQ(ParseGpioPinText(c.text, &pin), c.pin >= 0);
    EXPECT_EQ(pin, c.pin >= 0 ? c.pin : -7);

    // A new card for each case keeps a writer made in an earlier case from answering this one.
    Ref<IIOCard> card = MakeGpioCard();
    Ref<IParamWriter> writer;
    EXPECT_EQ(card->GetPinWriter(0, c.text, &writer), c.pin >= 0);
    EXPECT_EQ(static_cast<bool>(writer), c.pin >= 0);
  }
  EXPECT_FALSE(ParseGpioPinText(nullptr, nullptr));
  Ref<IParamWriterForGPO> writer;
  // The pin range is 0 .. 7: 8 is one past the end, and -1 is below it.
  EXPECT_FALSE(CreateGPOParamWriter(8, &writer));
  EXPECT_FALSE(CreateGPOParamWriter(-1, &writer));
}

TEST(GpioPinWriter, SendsThePinCommandThroughTheCardsHost) {
  Ref<CommandRecordingHost> host = MakeHost();
  Ref<IIOCard> card = MakeGpioCard();
  Ref<IParamWriter> pin3, again;
  // Asking twice for the same text must return the same object, because the card keeps one writer
  // per pin.
  ASSERT_TRUE(card->GetPinWriter(0, "3", &pin3));
  ASSERT_TRUE(card->GetPinWriter(0, "3", &again));
  EXPECT_EQ(pin3.get(), again.get()) << "one writer per pin";

  EXPECT_FALSE(WriteWord(pin3.get(), 1)) << "no host yet";
  EXPECT_TRUE(host->commands.empty());

  ASSERT_TRUE(card->AttachHost(host.get()));
  EXPECT_TRUE(WriteWord(pin3.get(), 1));
  EXPECT_TRUE(WriteWord(pin3.get(), 0x12345678)) << "the word goes out unchanged";
  // With the host answering 0, the write still reaches the host and is recorded, but the writer
  // reports false. The answer is set back to 1 for the writes that follow.
  host->answer = 0;
  EXPECT_FALSE(WriteWord(pin3.get(), 0)) << "the host's answer is the writer's";
  host->answer = 1;

  Ref<IParamWriter> pin8;
  ASSERT_TRUE(card->GetPinWriter(0, "8", &pin8));
  EXPECT_TRUE(WriteWord(pin8.get(), 1)) << "a writer made after the attach has the host";

  // Both refused writes leave nothing recorded. That leaves exactly four commands: three for pin
  // text "3" (10 + 2 = 12) and one for pin text "8" (10 + 7 = 17).
  const uint8_t shortValue = 1;
  EXPECT_FALSE(pin8->Write(&shortValue, 1, 0)) << "a value shorter than a word is refused";
  EXPECT_FALSE(pin8->Write(nullptr, 4, 0));
  EXPECT_EQ(host->commands, (Commands{{12, 1}, {12, 0x12345678}, {12, 0}, {17, 1}}));

  // Pin writers give no merge key of any kind, and key stays empty.
  Ref<IUnknown> key;
  EXPECT_FALSE(pin3->GetMergeKeyOnOff(true, &key));
  EXPECT_FALSE(pin3->GetMergeKeyAnalog(1.0f, &key));
  EXPECT_FALSE(pin3->GetMergeKeyList(1, &key));
  EXPECT_FALSE(key);
}

TEST(GpioPinWriter, ALaterHostReplacesTheEarlierInEveryWriter) {
  Ref<CommandRecordingHost> first = MakeHost();
  Ref<CommandRecordingHost> second = MakeHost();
  Ref<IIOCard> card = MakeGpioCard();
  Ref<IParamWriter> pin1;
  ASSERT_TRUE(card->GetPinWriter(0, "1", &pin1));
  ASSERT_TRUE(card->AttachHost(first.get()));
  ASSERT_TRUE(card->AttachHost(second.get()));
  EXPECT_TRUE(WriteWord(pin1.get(), 1));
  EXPECT_TRUE(first->commands.empty());
  EXPECT_EQ(second->commands, (Commands{{10, 1}}));

  // The card's writers go with the card, and with them their hold on the
  // host.
  pin1.Reset();
  card.Reset();
  // Only the test's own reference to the second host should remain, which shows that neither the
  // card nor its writer still holds it.
  EXPECT_EQ(second->RefCount(), 1);
}

TEST(GpioPinWriter, AudioCardsHaveNone) {
  Ref<IIOCard> card;
  // A card of the audio kind gives no pin writer for a pin text that a GPIO card accepts.
  ASSERT_TRUE(CreateIOCard(160, 0, kAudioCardKind, "4IN4OUT", &card));
  Ref<IParamWriter> writer;
  EXPECT_FALSE(card->GetPinWriter(0, "1", &writer));
  EXPECT_FALSE(writer);
}

}  // namespace
