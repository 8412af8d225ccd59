/*
 * Tests the formatters against fake parameters whose committed value each case sets directly, then
 * checks the rendered text at a chosen capacity. Most tests are tables of cases. Render fills a
 * buffer with markers, formats into it, and checks both the reported length and that no byte from
 * the capacity onward changed. The fakes are wrapped so that reaching a count of zero does not
 * delete them. They can therefore live on the stack, and a test can read their reference count to
 * see whether a formatter still holds them.
 */
#include "control/message_formatter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "control/message_list.h"
#include "framework/rc_object.h"
#include "params/user_accessible_parameter.h"

namespace {

// Parameters as the formatters see them: a committed value that the test
// sets, an off test by value as a converter with off value -999 answers. The
// operations formatters never call answer nothing.
template <class I>
class UapStub : public RCObjectRootEx<RCObjectSingleThreadModel>, public I {
 public:
  virtual ~UapStub() = default;
  // Formatters do not use the generic parameter operations, so each of them answers with failure
  // or has no effect.
  int32_t GetKind() override { return -1; }
  HRESULT GetTypedInterface(int32_t, Ref<IUnknown>*) override { return E_FAIL; }
  bool CreateAction(const char*, IUserAccessibleParameter*, Ref<IAction>*) override {
    return false;
  }
  bool AdviseChange(IChangeNotification*, int32_t, bool) override { return false; }
  bool AdviseFeedback(IFeedbackToAction*, bool) override { return false; }
  bool FireFeedback(int32_t) override { return false; }
  bool SetFeedbackMessage(int32_t, IMessageFormatter*) override { return false; }
  bool WriteText(bool, IRenderingScheme*) override { return false; }
  bool SetNameAndParser(IName2*, ICustomParamParser*) override { return false; }
  bool Execute(int32_t) override { return false; }
  void NotifyChanged(int32_t) override {}
  bool IsSelector() override { return false; }
  bool GetSerialEntry(Ref<IUpdateListEntry2>*) override { return false; }
  bool QueryListenerObject(Ref<IUnknown>*) override { return false; }
};

class FakeAnalogBody : public UapStub<IUAP_Analog> {
 public:
  bool Clone(Ref<IUAP_Analog>*) override { return false; }
  uint16_t GetStep() override { return 0; }
  void SetValue(float, IAnalogConv*, int32_t, bool) override {}
  // Only index 0, the one formatters read, returns the value set by the test; any other index
  // reads 0.
  float GetValue(int32_t which) override { return which == 0 ? value : 0.0f; }
  bool ParseValue(const char*, float*) override { return false; }
  bool ApplyDelta(IPUIValue*, bool) override { return false; }
  bool StepBySign(IPUIValue*, float, bool) override { return false; }
  // Matches the off test of a converter whose off value is -999, so GainX prints dashes at exactly
  // that value.
  bool IsOff(bool) override { return value == off; }
  bool SetConverter(IAnalogConv*) override { return false; }
  float value = 0.0f;
  float off = -999.0f;
};
class FakeOnOffBody : public UapStub<IUAP_OnOff> {
 public:
  bool Clone(Ref<IUAP_OnOff>*) override { return false; }
  void SetValue(bool, int32_t, bool) override {}
  // Index 1 always reads off; every other index follows the state set by the test.
  bool GetValue(int32_t which) override { return which != 1 && on; }
  bool ParseValue(const char*, int32_t*) override { return false; }
  bool QueryChangeListeners(bool, Ref<IUnknown>*) override { return false; }
  bool on = false;
};
class FakeListBody : public UapStub<IUAP_List> {
 public:
  bool Clone(Ref<IUAP_List>*) override { return false; }
  void SetIndex(uint16_t, int32_t, bool) override {}
  void StepIndex(int32_t, int32_t, bool) override {}
  // Only index 0 gives the index set by the test.
  uint16_t GetIndex(int32_t which) override { return which == 0 ? index : 0; }
  bool ParseValue(const char*, uint16_t*) override { return false; }
  uint16_t index = 0;
};
using FakeAnalog = RCObject2WithoutDeleting<FakeAnalogBody>;
using FakeOnOff = RCObject2WithoutDeleting<FakeOnOffBody>;
using FakeList = RCObject2WithoutDeleting<FakeListBody>;

// The text, or "<false>"; checks the length answer and that nothing was
// written beyond capacity.
std::string Render(IMessageFormatter* f, int32_t capacity) {
  // 64 bytes limit the capacities a case may use; every case here stays at 20 or less.
  char buf[64];
  // The marker reveals any byte Format wrote; every byte from the capacity onward must keep it.
  std::memset(buf, '#', sizeof buf);
  int32_t length = -1;
  // A failing Format leaves the buffer unspecified, so nothing further is checked.
  if (!f->Format(buf, capacity, &length)) return "<false>";
  for (size_t i = static_cast<size_t>(capacity); i < sizeof buf; ++i) {
    EXPECT_EQ(buf[i], '#') << "written beyond capacity at " << i;
  }
  // The reported length must match the NUL-terminated text, so a wrong length answer fails here
  // even when the text is right.
  EXPECT_EQ(length, static_cast<int32_t>(std::strlen(buf)));
  return buf;
}

TEST(MessageFormatter, GainAndGainX) {
  struct Case {
    const char* what;
    bool x;         // GainX
    bool hasLevel;
    float level;
    int mute;       // -1 none, 0 off, 1 on
    int32_t capacity;
    const char* text;
  };
  // The cases cover both sides of Gain's -60 floor, the off value, mute taking precedence, the
  // capacity floor and a value whose text cannot fit.
  const Case cases[] = {
      {"-60 is printed", false, true, -60.0f, -1, 10, "-60.0dB"},
      {"below -60", false, true, -60.1f, -1, 10, " --.-dB"},
      {"sign always", false, true, 0.0f, -1, 10, "+0.0dB"},
      {"12", false, true, 12.0f, 0, 10, "+12.0dB"},
      {"off value", false, true, -999.0f, -1, 10, " --.-dB"},
      {"muted", false, true, 3.0f, 1, 10, "Muted   "},
      {"capacity 9", false, true, 3.0f, 1, 9, "<false>"},
      {"mute off, no level", false, false, 0.0f, 0, 10, "Mute OFF"},
      {"neither", false, false, 0.0f, -1, 10, "<false>"},
      {"GainX off value", true, true, -999.0f, -1, 10, " --.-dB"},
      {"GainX has no -60 floor", true, true, -80.0f, -1, 10, "-80.0dB"},
      {"GainX muted", true, true, -80.0f, 1, 10, "Muted   "},
      // Far outside any range: the text no longer fits and nothing overruns.
      {"huge", false, true, 1e30f, -1, 10, "<false>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAnalog level;
    level.value = c.level;
    FakeOnOff mute;
    mute.on = c.mute == 1;
    Ref<IMessageFormatter> f;
    // Both creators share one signature, so a single table drives both.
    auto create = c.x ? CreateMessageFormatterGainX : CreateMessageFormatterGain;
    // A missing parameter is passed as null, which creation accepts; only the rendered text shows
    // the difference.
    ASSERT_TRUE(create(c.hasLevel ? &level : nullptr, c.mute >= 0 ? &mute : nullptr, &f));
    EXPECT_EQ(Render(f.get(), c.capacity), c.text);
  }
}

TEST(MessageFormatter, ReadsTheCurrentValueAtEveryFormat) {
  FakeAnalog level;
  FakeOnOff mute;
  Ref<IMessageFormatter> f;
  ASSERT_TRUE(CreateMessageFormatterGain(&level, &mute, &f));
  // The stack object starts at zero, so a count of 1 is the formatter's own reference.
  EXPECT_EQ(level.RefCount(), 1) << "the formatter holds its parameters";
  level.value = -6.5f;
  EXPECT_EQ(Render(f.get(), 10), "-6.5dB");
  mute.on = true;
  EXPECT_EQ(Render(f.get(), 10), "Muted   ");
  // Dropping the formatter must release both parameters.
  f.Reset();
  EXPECT_EQ(level.RefCount(), 0);
  EXPECT_EQ(mute.RefCount(), 0);
}

TEST(MessageFormatter, ValueTexts) {
  FakeAnalog analog;
  FakeOnOff sw;
  FakeList list;
  struct Case {
    const char* what;
    Ref<IMessageFormatter> f;
    float value;
    bool on;
    uint16_t index;
    int32_t capacity;
    const char* text;
  };
  // The formatters share the three fakes, so each case sets all three values before rendering.
  Ref<IMessageFormatter> time, time2, timeNoBypass, rc, rcNoMute, onOff, raw, thr, freq, integer;
  ASSERT_TRUE(CreateMessageFormatterTime(&analog, &sw, &time));
  ASSERT_TRUE(CreateMessageFormatterTime(&analog, nullptr, &timeNoBypass));
  ASSERT_TRUE(CreateMessageFormatterTime2(&analog, &time2));
  ASSERT_TRUE(CreateMessageFormatterRCMixerInput(&analog, &sw, &rc));
  ASSERT_TRUE(CreateMessageFormatterRCMixerInput(&analog, nullptr, &rcNoMute));
  ASSERT_TRUE(CreateMessageFormatterOnOff(&sw, "POL -", "POL +", &onOff));
  ASSERT_TRUE(CreateMessageFormatterRawFloat(&analog, "%.1f", &raw));
  ASSERT_TRUE(CreateMessageFormatterThreshold(&analog, &thr));
  ASSERT_TRUE(CreateMessageFormatterFreq(&analog, &freq));
  ASSERT_TRUE(CreateMessageFormatterRawInteger(&list, &integer));
  // Capacities are mostly the smallest that fits, paired with one less that must fail.
  const Case cases[] = {
      {"time", time, 0.0125f, false, 0, 10, "12.5ms"},
      {"time bypassed", time, 0.0125f, true, 0, 10, "Bypass"},
      {"time capacity 9", time, 0.0125f, true, 0, 9, "<false>"},
      {"time without bypass", timeNoBypass, 0.001f, true, 0, 10, " 1.0ms"},
      {"time2", time2, 0.0125f, false, 0, 10, "12.50ms"},
      {"time2 3 s", time2, 3.0f, false, 0, 10, "3000.00ms"},
      {"rc input", rc, -6.0f, false, 0, 10, "-6.0dB"},
      {"rc input, no floor", rc, -80.0f, false, 0, 10, "-80.0dB"},
      {"rc input not selected", rc, -6.0f, true, 0, 13, "Not selected"},
      // Twelve characters and the NUL do not fit in ten.
      {"rc not selected, short", rc, -6.0f, true, 0, 10, "<false>"},
      {"rc input without mute", rcNoMute, 1.5f, true, 0, 10, "+1.5dB"},
      {"on text", onOff, 0.0f, true, 0, 6, "POL -"},
      {"off text", onOff, 0.0f, false, 0, 6, "POL +"},
      {"off text, short", onOff, 0.0f, false, 0, 5, "<false>"},
      {"raw", raw, 2.3f, false, 0, 4, "2.3"},
      {"raw, short", raw, 2.3f, false, 0, 3, "<false>"},
      {"threshold", thr, -20.0f, false, 0, 20, "-20.0dBFS"},
      {"freq", freq, 1000.0f, false, 0, 20, "1000.0Hz"},
      {"freq field width", freq, 20.0f, false, 0, 20, "  20.0Hz"},
      {"freq, short", freq, 20.0f, false, 0, 8, "<false>"},
      {"integer", integer, 0.0f, false, 65535, 6, "65535"},
      {"integer, short", integer, 0.0f, false, 65535, 5, "<false>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case overwrites the values left by the one before, so case order does not matter.
    analog.value = c.value;
    sw.on = c.on;
    list.index = c.index;
    EXPECT_EQ(Render(c.f.get(), c.capacity), c.text);
  }
}

TEST(MessageFormatter, MissingRequiredParameterHasNoText) {
  Ref<IMessageFormatter> f;
  // Creation with a missing required parameter succeeds; only formatting fails.
  ASSERT_TRUE(CreateMessageFormatterTime(nullptr, nullptr, &f));
  EXPECT_EQ(Render(f.get(), 20), "<false>");
  ASSERT_TRUE(CreateMessageFormatterFreq(nullptr, &f));
  EXPECT_EQ(Render(f.get(), 20), "<false>");
  ASSERT_TRUE(CreateMessageFormatterRCMixerInput(nullptr, nullptr, &f));
  EXPECT_EQ(Render(f.get(), 20), "<false>");
  // Creators that keep a text refuse a null one at creation.
  EXPECT_FALSE(CreateMessageFormatterText(nullptr, &f));
  EXPECT_FALSE(CreateMessageFormatterOnOff(nullptr, "on", nullptr, &f));
}

TEST(MessageFormatter, TextsAndLists) {
  // The null entry makes item 1 one that the list reports as missing.
  const char* const names[] = {"Sine", nullptr, "Sweep"};
  Ref<IMessageList> list;
  ASSERT_TRUE(CreateMessageList(names, 3, &list));
  FakeList index;

  Ref<IMessageFormatter> text, sweep, textList;
  ASSERT_TRUE(CreateMessageFormatterText("Sweep", &text));
  ASSERT_TRUE(CreateMessageFormatterText2(list.get(), 2, &sweep));
  // The index fake decides which list item TextList reads.
  ASSERT_TRUE(CreateMessageFormatterTextList(&index, list.get(), "<nil>", &textList));

  struct Case {
    const char* what;
    IMessageFormatter* f;
    uint16_t index;
    int32_t capacity;
    const char* text;
  };
  const Case cases[] = {
      {"text", text.get(), 0, 6, "Sweep"},
      {"text, short", text.get(), 0, 5, "<false>"},
      {"text2 is cut", sweep.get(), 0, 4, "Swe"},
      {"text2 whole", sweep.get(), 0, 10, "Sweep"},
      {"text2 capacity 1", sweep.get(), 0, 1, ""},
      {"list item", textList.get(), 0, 10, "Sine"},
      {"empty item: fallback", textList.get(), 1, 10, "<nil>"},
      {"no item: fallback", textList.get(), 7, 10, "<nil>"},
      {"list item, short", textList.get(), 2, 5, "<false>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    index.index = c.index;
    EXPECT_EQ(Render(c.f, c.capacity), c.text);
  }

  Ref<IMessageFormatter> none;
  // Text2 checks the item at creation: the null item 1, index 3 past the end and a missing list
  // all fail, and none stays empty.
  EXPECT_FALSE(CreateMessageFormatterText2(list.get(), 1, &none)) << "empty item";
  EXPECT_FALSE(CreateMessageFormatterText2(list.get(), 3, &none));
  EXPECT_FALSE(CreateMessageFormatterText2(nullptr, 0, &none));
  EXPECT_FALSE(none);

  // A freed item formatter's block goes to the next one.
  IMessageFormatter* freed = sweep.get();
  // Freeing the pooled object before the next creation lets the pool hand back the same block.
  sweep.Reset();
  ASSERT_TRUE(CreateMessageFormatterText2(list.get(), 0, &sweep));
  // The same address shows the block was reused, and the new item renders correctly from it.
  EXPECT_EQ(sweep.get(), freed);
  EXPECT_EQ(Render(sweep.get(), 10), "Sine");
}

TEST(MessageFormatter, SharedNullAndTitles) {
  Ref<IMessageFormatter> a, b;
  ASSERT_TRUE(GetNullMessageFormatter(&a));
  ASSERT_TRUE(GetNullMessageFormatter(&b));
  // Two requests return one shared object.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(Render(a.get(), 20), "<false>");
  // Reset drops only the shared reference. Because a still holds the old object, its address
  // cannot be reused for c.
  ResetNullMessageFormatter();
  Ref<IMessageFormatter> c;
  ASSERT_TRUE(GetNullMessageFormatter(&c));
  EXPECT_NE(a.get(), c.get()) << "a reset makes the next request build a new one";

  struct Case {
    bool (*get)(Ref<IMessageFormatter>*);
    const char* title;
  };
  const Case titles[] = {
      {GetTitleFormatterGain, "Gain"},
      {GetTitleFormatterFreq, "Freq."},
      {GetTitleFormatterSpeakerEQType, "Speaker-EQ type"},
      {GetTitleFormatterType, "Type"},
      {GetTitleFormatterPolarity, "Polarity"},
  };
  // For each title, the test checks that the instance is shared, then renders it at exactly its
  // length plus the NUL and at one less.
  for (const Case& t : titles) {
    SCOPED_TRACE(t.title);
    Ref<IMessageFormatter> first, second;
    ASSERT_TRUE(t.get(&first));
    ASSERT_TRUE(t.get(&second));
    EXPECT_EQ(first.get(), second.get());
    const int32_t n = static_cast<int32_t>(std::strlen(t.title));
    EXPECT_EQ(Render(first.get(), n + 1), t.title);
    EXPECT_EQ(Render(first.get(), n), "<false>");
  }
}

}  // namespace
