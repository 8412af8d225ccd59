// Filter band, array-EQ and speaker-EQ sets: ranges and steps, the bypass
// companion, the marks, the kept messages and the speaker preset choice.

#include "params/pps_eq_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/message_formatter.h"
#include "framework/step_test_support.h"
#include "params/analog_conv.h"
#include "params/pps_creators.h"
#include "params/pps_test_doubles.h"
#include "params/speaker_eq_section.h"
#include "params/uap_test_doubles.h"

namespace {

using namespace pps_test;
using namespace uap_test;

std::string Text(IMessageFormatter* f) {
  if (!f) return "<none>";
  char text[64] = "";
  f->Format(text, sizeof text, nullptr);
  return text;
}

// Apart from the gain range and type, the band is fixed at 1000 Hz, Q 1.4, +3 dB, slope -12,
// bypass off. The later tests compare against these values. RequireStep stops the test if the set
// cannot be made.
Ref<IProcessingParameterSet> MakeFilter(float gainRange = 15.0f, uint16_t type = 0) {
  Ref<IProcessingParameterSet> set;
  RequireStep(CreateProcessingPS_Filter(gainRange, 1000.0f, 1.4f, 3.0f, -12.0f, type, false, &set) && set);
  return set;
}

// Valid only for sets made by CreateProcessingPS_Filter.
ProcessingPS_Filter* Filter(const Ref<IProcessingParameterSet>& set) {
  return static_cast<ProcessingPS_Filter*>(set.get());
}

// What an analog parameter holds: the value of its step under the shared
// converter of the range it should have been made with.
float Held(IUAP_Analog* p, bool log, float min, float max, float resolution) {
  Ref<IAnalogConv> converter;
  RequireStep((log ? GetCnvLog(min, max, resolution, 0, &converter)
                    : GetCnvLinear(min, max, resolution, 0, &converter)) &&
              converter);
  // Comparing through a freshly made converter checks both the range and the resolution the
  // parameter was built with, not just the value it reports.
  return converter->StepToValue(p->GetStep());
}

TEST(FilterBand, RangesAndSteps) {
  PpsList pps;
  Ref<IProcessingParameterSet> set = MakeFilter(15.0f);
  struct Range {
    int32_t slot;
    bool log;
    float min;
    float max;
    float resolution;
  };
  // These mirror the ranges in ProcessingPS_Filter::Init, with a gain range of 15.
  const Range freq{ProcessingPS_Filter::kSlotFreq, true, 20.0f, 20000.0f, 1.0f};
  const Range q{ProcessingPS_Filter::kSlotQ, false, 0.1f, 10.0f, 0.1f};
  const Range gain{ProcessingPS_Filter::kSlotGain, false, -15.0f, 15.0f, 0.1f};
  const Range slope{ProcessingPS_Filter::kSlotSlope, false, -12.0f, -6.0f, 6.0f};
  struct Case {
    Range range;
    float set;
    float held;
  };
  // Values outside a range clamp to its end, and values inside land on the step grid. On the
  // slope, -10 is nearer -12 and -8 is nearer -6. On Q, 0 clamps up to 0.1 and 1.44 lands on 1.4.
  const Case cases[] = {
      {gain, 40.0f, 15.0f},    {gain, -40.0f, -15.0f},  {gain, 2.34f, 2.3f},
      {slope, -20.0f, -12.0f}, {slope, -10.0f, -12.0f}, {slope, -8.0f, -6.0f},
      {slope, 3.0f, -6.0f},    {q, 0.0f, 0.1f},         {q, 12.0f, 10.0f},
      {q, 1.44f, 1.4f},        {freq, 10.0f, 20.0f},    {freq, 1000.4f, 1001.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.range.slot << " set " << c.set);
    Ref<IUAP_Analog> p = AnalogAt(set.get(), c.range.slot);
    ASSERT_TRUE(p);
    // A last argument of false makes the change committed. True makes it pending, as the marking
    // test shows.
    p->SetValue(c.set, nullptr, 0, false);
    EXPECT_NEAR(Held(p.get(), c.range.log, c.range.min, c.range.max, c.range.resolution), c.held,
                1e-4);
  }

  // The top of a log range is held as the value, its step falls just short.
  Ref<IUAP_Analog> top = AnalogAt(set.get(), freq.slot);
  top->SetValue(30000.0f, nullptr, 0, false);
  EXPECT_FLOAT_EQ(top->GetValue(0), 20000.0f);

  Ref<IUAP_List> type = ListAt(set.get(), ProcessingPS_Filter::kSlotType);
  // Index 7 is one past the type's maximum of 6.
  type->SetIndex(7, 0, false);
  EXPECT_EQ(type->GetIndex(0), 6);
}

TEST(FilterBand, TheBypassIsTheCompanionOfTheAnalogParameters) {
  PpsList pps;
  Ref<IProcessingParameterSet> set = MakeFilter();
  Ref<IUAP_OnOff> bypass = OnOffAt(set.get(), ProcessingPS_Filter::kSlotBypass);
  EXPECT_EQ(Text(Filter(set)->GetValueMessage(ProcessingPS_Filter::kSlotBypass)), "Bypass-OFF");
  Ref<IUAP_Analog> freq = AnalogAt(set.get(), ProcessingPS_Filter::kSlotFreq);
  const uint16_t step = freq->GetStep();
  // A non-zero starting step makes the zero seen while bypassed meaningful.
  EXPECT_NE(step, 0);
  bypass->SetValue(true, 0, false);
  EXPECT_EQ(Text(Filter(set)->GetValueMessage(ProcessingPS_Filter::kSlotBypass)), "Bypass-ON");
  EXPECT_EQ(freq->GetStep(), 0) << "while bypassed the frequency reads as its lowest step";
  bypass->SetValue(false, 0, false);
  // Turning bypass off again brings back the step held before.
  EXPECT_EQ(freq->GetStep(), step);
}

TEST(FilterBand, ValueMessagesAreKept) {
  PpsList pps;
  // Type 2 is expected to read as "LowShelf". The gain formatter adds a sign and "dB".
  Ref<IProcessingParameterSet> set = MakeFilter(15.0f, 2);
  const std::vector<std::string> expected = {"1000.0Hz", "1.4",      "+3.0dB",
                                             "-12.0",    "LowShelf", "Bypass-OFF"};
  for (int32_t slot = 0; slot < ProcessingPS_Filter::kSlotCount; ++slot) {
    EXPECT_EQ(Text(Filter(set)->GetValueMessage(slot)), expected[static_cast<size_t>(slot)])
        << slot;
  }
}

TEST(FilterBand, CommittedChangesMarkTheirSlotForGood) {
  PpsList pps;
  Ref<IProcessingParameterSet> set = MakeFilter();
  // A pending change neither marks the slot nor queues the set.
  AnalogAt(set.get(), ProcessingPS_Filter::kSlotQ)->SetValue(2.0f, nullptr, 0, true);
  EXPECT_FALSE(Filter(set)->IsChanged(ProcessingPS_Filter::kSlotQ));
  EXPECT_EQ(pps.Pass(), 0);
  // The same value committed marks the slot and queues the set once. The mark is still there after
  // the pass.
  AnalogAt(set.get(), ProcessingPS_Filter::kSlotQ)->SetValue(2.0f, nullptr, 0, false);
  EXPECT_TRUE(Filter(set)->IsChanged(ProcessingPS_Filter::kSlotQ));
  EXPECT_FALSE(Filter(set)->IsChanged(ProcessingPS_Filter::kSlotGain));
  EXPECT_EQ(pps.Pass(), 1);
  EXPECT_TRUE(Filter(set)->IsChanged(ProcessingPS_Filter::kSlotQ));
}

TEST(ArrayEQSet, QuantityAngleAndKeptParts) {
  PpsList pps;
  Ref<IUAP_Analog> freq, gain, q;
  // These three parameters belong to the test and are only expected back unchanged from the
  // getters.
  ASSERT_TRUE(CreateUapAnalogLinear(1000.0f, 20.0f, 20000.0f, 1.0f, 0, &freq));
  ASSERT_TRUE(CreateUapAnalogLinear(0.0f, -15.0f, 15.0f, 0.1f, 0, &gain));
  ASSERT_TRUE(CreateUapAnalogLinear(1.0f, 0.1f, 10.0f, 0.1f, 0, &q));
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(CreateProcessingPS_ArrayEQ(4, 22.0f, freq.get(), gain.get(), q.get(), &set));
  auto* body = static_cast<ProcessingPS_ArrayEQ*>(set.get());

  // Steps of 5 from 20.
  Ref<IUAP_Analog> angle = AnalogAt(set.get(), 1);
  // The initial 22 is already on the grid at 20.
  EXPECT_FLOAT_EQ(Held(angle.get(), false, 20.0f, 100.0f, 5.0f), 20.0f);
  angle->SetValue(57.0f, nullptr, 0, false);
  EXPECT_FLOAT_EQ(Held(angle.get(), false, 20.0f, 100.0f, 5.0f), 55.0f);
  angle->SetValue(120.0f, nullptr, 0, false);
  EXPECT_FLOAT_EQ(Held(angle.get(), false, 20.0f, 100.0f, 5.0f), 100.0f);

  Ref<IUAP_List> quantity = ListAt(set.get(), 0);
  EXPECT_EQ(quantity->GetIndex(0), 4);
  quantity->SetIndex(9, 0, false);
  EXPECT_EQ(quantity->GetIndex(0), 8);
  quantity->SetIndex(1, 0, false);
  EXPECT_EQ(quantity->GetIndex(0), 2);

  // The value messages follow the parameters' current state after the clamps: quantity 2 and angle
  // 100.0.
  EXPECT_EQ(Text(body->GetMessage(0, 0)), "Qty");
  EXPECT_EQ(Text(body->GetMessage(0, 1)), "2");
  EXPECT_EQ(Text(body->GetMessage(1, 0)), "Angle");
  EXPECT_EQ(Text(body->GetMessage(1, 1)), "100.0");
  // The kept parts come back as the same objects that were passed in.
  EXPECT_EQ(body->GetFilterFreq(), freq.get());
  EXPECT_EQ(body->GetFilterGain(), gain.get());
  EXPECT_EQ(body->GetFilterQ(), q.get());

  // Empties the queue from the changes above, so the next count covers only the pending change.
  pps.Pass();
  angle->SetValue(30.0f, nullptr, 0, true);
  EXPECT_EQ(pps.Pass(), 0) << "a pending change does not queue the set";
  angle->SetValue(30.0f, nullptr, 0, false);
  EXPECT_EQ(pps.Pass(), 1);
}

// A registry with SINGLE presets: id 5 "Lobby" (index 0), no id "3" (index
// 1), id 3 "Three" (index 2), and one TWOWAY preset.
Ref<ISpeakerEQParamSet> Presets() {
  Ref<ISpeakerEQParamSet> presets;
  RequireStep(CreateSpeakerEQParamSet(&presets) && presets);
  SINGLE_PARAM single{};
  EXPECT_TRUE(presets->AddParam(5, "Lobby", &single));
  // An id of -1 gives this preset no id, so it can be found only by its name "3".
  EXPECT_TRUE(presets->AddParam(-1, "3", &single));
  EXPECT_TRUE(presets->AddParam(3, "Three", &single));
  TWOWAY_PARAM twoWay{};
  EXPECT_TRUE(presets->AddParam(7, "Stage", &twoWay));
  return presets;
}

TEST(SpeakerEQSet, APresetIsChosenByIdFirstThenByName) {
  PpsList pps;
  Ref<ISpeakerEQParamSet> presets = Presets();
  struct Case {
    int32_t kind;
    const char* text;
    int32_t index;  // -1: no set
  };
  // In kind 0, "7" fails because id 7 is a TWOWAY preset. Kinds 2 and 3 have no presets, and 4 and
  // -1 are not layouts. The empty text matches nothing.
  const Case cases[] = {
      {0, "5", 0},  {0, "Lobby", 0}, {0, "3", 2},     {0, "Three", 2},  {0, "Nobody", -1},
      {0, "7", -1}, {1, "7", 0},     {1, "Stage", 0}, {1, "Lobby", -1}, {2, "5", -1},
      {3, "5", -1}, {4, "5", -1},    {-1, "5", -1},   {0, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " '" << c.text << "'");
    Ref<IProcessingParameterSet> set;
    // Creation must succeed exactly when an index is expected, and the choice must then stand at
    // that index.
    ASSERT_EQ(CreateProcessingPS_SpeakerEQ(c.kind, c.text, presets.get(), &set), c.index >= 0);
    if (c.index < 0) {
      // On failure the out reference stays empty.
      EXPECT_FALSE(set);
      continue;
    }
    Ref<IUAP_List> choice = ListAt(set.get(), 0);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->GetIndex(0), c.index);
  }
  // Digits that no id carries are looked up as a name.
  Ref<ISpeakerEQParamSet> other;
  ASSERT_TRUE(CreateSpeakerEQParamSet(&other));
  SINGLE_PARAM single{};
  ASSERT_TRUE(other->AddParam(-1, "3", &single));
  Ref<IProcessingParameterSet> set;
  // With only a nameless-id preset "3", the digits find no id and fall back to the name at index
  // 0.
  ASSERT_TRUE(CreateProcessingPS_SpeakerEQ(0, "3", other.get(), &set));
  EXPECT_EQ(ListAt(set.get(), 0)->GetIndex(0), 0);
  // A null registry or a null text fails.
  EXPECT_FALSE(CreateProcessingPS_SpeakerEQ(0, "3", nullptr, &set));
  EXPECT_FALSE(CreateProcessingPS_SpeakerEQ(0, nullptr, other.get(), &set));
}

TEST(SpeakerEQSet, TheTitleGoesOutOnceTheValueEveryTime) {
  UapLists lists;
  PpsList pps;
  Ref<ISpeakerEQParamSet> presets = Presets();
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(CreateProcessingPS_SpeakerEQ(0, "Three", presets.get(), &set));
  auto* body = static_cast<ProcessingPS_SpeakerEQ::_Base*>(set.get());
  Ref<IUAP_List> choice = ListAt(set.get(), 0);
  Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
  // Subscribing sends feedback of its own, which is flushed by the pass and cleared. After that,
  // only what SendMessages produces is counted.
  choice->AdviseFeedback(fb.get(), true);
  lists.FeedbackPass();
  fb->messages.clear();

  // Runs one feedback pass and returns each message as "kind:text", then clears the recorder.
  auto texts = [&] {
    lists.FeedbackPass();
    std::vector<std::string> out;
    for (const Message& m : fb->messages) out.push_back(std::to_string(m.kind) + ":" + m.text);
    fb->messages.clear();
    return out;
  };
  // The first call asks only for the value but also gets the title, because it makes the title
  // formatter.
  EXPECT_TRUE(body->SendMessages(0x4, 0));
  EXPECT_EQ(texts(), (std::vector<std::string>{"0:Speaker-EQ type", "1:Three"}));
  EXPECT_TRUE(body->SendMessages(0x4, 0));
  EXPECT_EQ(texts(), (std::vector<std::string>{"1:Three"}));
  // With 0x2 alone, only the title goes out.
  EXPECT_TRUE(body->SendMessages(0x2, 0));
  EXPECT_EQ(texts(), (std::vector<std::string>{"0:Speaker-EQ type"}));

  // The choice shows the name of the preset it stands at.
  choice->SetIndex(1, 0, false);
  body->SendMessages(0x4, 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"1:3"}));
  // Unsubscribes before the recorder and the lists go out of scope.
  choice->AdviseFeedback(fb.get(), false);
}

}  // namespace
