// Message-hooked parameters: fixed feedback texts over a wrapped parameter.

#include "params/msg_hooked_uap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/action_uap.h"
#include "control/message_formatter.h"
#include "framework/step_test_support.h"
#include "params/uap_test_doubles.h"

namespace {

using namespace uap_test;

// Makes a text formatter for the wrapped parameter's feedback messages; RequireStep demands that
// creation succeed and give a non-null formatter, so no test goes on with an empty one.
Ref<IMessageFormatter> Text(const char* text) {
  Ref<IMessageFormatter> f;
  RequireStep(CreateMessageFormatterText(text, &f) && f);
  return f;
}

// Flattens recorded messages to "kind:text" so a whole pass compares in one EXPECT_EQ: a title
// message with text "Delay" becomes "0:Delay", a value message with "1BypasOn" becomes
// "1:1BypasOn".
std::vector<std::string> Texts(const FeedbackRecorderBody& r) {
  std::vector<std::string> texts;
  for (const Message& m : r.messages) texts.push_back(std::to_string(m.kind) + ":" + m.text);
  return texts;
}

// Value messages (kind 1) take the on or off text by the switch's state at delivery, while titles,
// values and the message's value field pass as the wrapped parameter sent them.
TEST(MsgHookedUap, OnOffValueMessagesFollowTheSwitch) {
  UapLists lists;
  Ref<IUAP_OnOff> bypass;
  ASSERT_TRUE(CreateUapOnOff(false, &bypass));
  Ref<IUAP_OnOff> hooked;
  ASSERT_TRUE(CreateMsgHookedUapOnOff(bypass.get(), "1BypasOn", "1BypasOff", &hooked));
  Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
  // Advising through the wrapper reaches the wrapped switch's feedback; the first pass may deliver
  // the current value, which the clear below drops so that only later values are counted.
  EXPECT_TRUE(hooked->AdviseFeedback(fb.get(), true));
  lists.FeedbackPass();
  fb->values.clear();

  bypass->SetValue(true, 0, false);
  // Kind 1 is set before kind 0, yet the expectation lists the title first, so the test also fixes
  // the order in which one pass delivers the two.
  bypass->SetFeedbackMessage(1, Text("Bypass").get());
  bypass->SetFeedbackMessage(0, Text("Delay").get());
  lists.FeedbackPass();
  EXPECT_EQ(Texts(*fb), (std::vector<std::string>{"0:Delay", "1:1BypasOn"}))
      << "titles pass unchanged";
  ASSERT_EQ(fb->values.size(), 1u) << "values pass unchanged";
  // 255 is the raw value the recorder sees for on.
  EXPECT_EQ(fb->values[0].raw, 255);
  // The replaced message keeps the value field of the incoming one; only its text changes.
  EXPECT_EQ(fb->messages[1].value, fb->messages[0].value) << "the incoming value is kept";

  fb->messages.clear();
  // Setting through the wrapper lands on the wrapped switch; a fresh "Bypass" message is then
  // sent, since the wrapper only rewrites messages the wrapped parameter sends, and with the
  // switch now off it reads "1BypasOff".
  hooked->SetValue(false, 0, false);
  EXPECT_FALSE(bypass->GetValue(0)) << "values are set on the wrapped parameter";
  bypass->SetFeedbackMessage(1, Text("Bypass").get());
  lists.FeedbackPass();
  EXPECT_EQ(Texts(*fb), (std::vector<std::string>{"1:1BypasOff"}));
  // Unadvising removes the recorder before it goes out of scope.
  hooked->AdviseFeedback(fb.get(), false);
}

TEST(MsgHookedUap, AnalogAndListMessagesTakeTheTextOrTheSecondFormatter) {
  struct Case {
    const char* what;
    bool list;
    bool second;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"analog without second", false, false, {"0:1DelyTime", "1:value"}},
      {"analog with second", false, true, {"0:1DelyTime", "1:second"}},
      {"list without second", true, false, {"0:1DelyTime", "1:value"}},
      {"list with second", true, true, {"0:1DelyTime", "1:second"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UapLists lists;
    Ref<IUserAccessibleParameter> wrapped;
    if (c.list) {
      Ref<IUAP_List> p;
      ASSERT_TRUE(CreateUapList(0, 0, 5, 0, &p));
      wrapped = std::move(p);
    } else {
      Ref<IUAP_Analog> p;
      ASSERT_TRUE(CreateUapAnalogLinear(0.1f, 0.0f, 3.0f, 0.001f, 0, &p));
      wrapped = std::move(p);
    }
    // A null second formatter is accepted; value messages then pass unchanged.
    Ref<IMessageFormatter> second = c.second ? Text("second") : nullptr;
    Ref<IUserAccessibleParameter> hooked;
    // The generic creator picks the analog or list wrapper by the wrapped parameter's kind, which
    // the next line checks.
    ASSERT_TRUE(CreateMsgHookedUap(wrapped.get(), "1DelyTime", second.get(), &hooked));
    EXPECT_EQ(hooked->GetKind(), wrapped->GetKind());
    Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
    hooked->AdviseFeedback(fb.get(), true);
    lists.FeedbackPass();

    wrapped->SetFeedbackMessage(0, Text("title").get());
    wrapped->SetFeedbackMessage(1, Text("value").get());
    lists.FeedbackPass();
    EXPECT_EQ(Texts(*fb), c.expected);
    hooked->AdviseFeedback(fb.get(), false);
  }
}

// The wrapper answers typed-interface queries with itself, for its own kind only, and refuses what
// the wrapped parameter must do on its own, while parsing still passes through.
TEST(MsgHookedUap, TheTypedFaceIsTheWrappersOwn) {
  Ref<IUAP_OnOff> bypass;
  ASSERT_TRUE(CreateUapOnOff(false, &bypass));
  Ref<IUAP_OnOff> hooked;
  ASSERT_TRUE(CreateMsgHookedUapOnOff(bypass.get(), "?BypasOn", "?BypasOff", &hooked));

  Ref<IUnknown> face;
  // An analog face is refused on an on/off wrapper, and the out reference stays null.
  EXPECT_EQ(hooked->GetTypedInterface(kUapKindAnalog, &face), E_NOINTERFACE);
  EXPECT_FALSE(face);
  EXPECT_EQ(hooked->GetTypedInterface(kUapKindOnOff, &face), S_OK);
  // The on/off face is the wrapper, not the wrapped switch, so calls made through that face reach
  // the wrapper first.
  EXPECT_EQ(face.get(), static_cast<IUnknown*>(hooked.get()));
  EXPECT_NE(face.get(), static_cast<IUnknown*>(bypass.get()));
  Ref<IUAP_OnOff> typed;
  EXPECT_TRUE(GetUapTypedFace(hooked.get(), &typed));
  EXPECT_EQ(typed.get(), hooked.get());

  EXPECT_EQ(hooked->GetKind(), kUapKindOnOff);
  Ref<IUAP_OnOff> clone;
  // Clone, setting a feedback message and querying change listeners each fail on the wrapper;
  // feedback messages enter only from the wrapped parameter.
  EXPECT_FALSE(hooked->Clone(&clone));
  EXPECT_FALSE(hooked->SetFeedbackMessage(1, Text("x").get()));
  Ref<IUnknown> key;
  EXPECT_FALSE(hooked->QueryChangeListeners(true, &key));
  int32_t code = -1;
  // ParseValue goes to the wrapped parser: "OFF" reads as code 1, the code the on/off action text
  // maps to off.
  EXPECT_TRUE(hooked->ParseValue("OFF", &code));
  EXPECT_EQ(code, 1);
}

TEST(MsgHookedUap, ChangeListenersAndValuesPassThrough) {
  Ref<IUAP_Analog> time;
  ASSERT_TRUE(CreateUapAnalogLinear(0.1f, 0.0f, 3.0f, 0.001f, 0, kUapCreateSelector, &time));
  Ref<IUAP_Analog> hooked;
  ASSERT_TRUE(CreateMsgHookedUapAnalog(time.get(), "1DelyTime", nullptr, &hooked));
  Ref<ChangeRecorder> r = MakeChangeRecorder();
  EXPECT_TRUE(hooked->AdviseChange(r.get(), 4, true));
  hooked->SetValue(9.0f, nullptr, 0, false);
  EXPECT_FLOAT_EQ(time->GetValue(0), 3.0f);
  EXPECT_FLOAT_EQ(hooked->GetValue(0), 3.0f);
  EXPECT_EQ(hooked->GetStep(), time->GetStep());
  ASSERT_EQ(r->changes.size(), 1u);
  EXPECT_EQ(r->changes[0].cookie, 4);
  EXPECT_TRUE(hooked->IsSelector());
  EXPECT_TRUE(hooked->AdviseChange(r.get(), 4, false));

  Ref<IUAP_List> list;
  ASSERT_TRUE(CreateUapList(1, 0, 3, 0, &list));
  Ref<IUAP_List> hookedList;
  ASSERT_TRUE(CreateMsgHookedUapList(list.get(), "Type", nullptr, &hookedList));
  // Index steps pass through as well: after a step of 5 both faces read index 3.
  hookedList->StepIndex(5, 0, false);
  EXPECT_EQ(list->GetIndex(0), 3);
  EXPECT_EQ(hookedList->GetIndex(0), 3);
}

// The wrapper holds one feedback listener: advising a second drops the first, which then hears
// neither values nor messages.
TEST(MsgHookedUap, ASecondFeedbackListenerReplacesTheFirst) {
  UapLists lists;
  Ref<IUAP_OnOff> bypass;
  ASSERT_TRUE(CreateUapOnOff(false, &bypass));
  Ref<IUAP_OnOff> hooked;
  ASSERT_TRUE(CreateMsgHookedUapOnOff(bypass.get(), "On", "Off", &hooked));
  Ref<FeedbackRecorder> first = MakeFeedbackRecorder();
  Ref<FeedbackRecorder> second = MakeFeedbackRecorder();
  hooked->AdviseFeedback(first.get(), true);
  hooked->AdviseFeedback(second.get(), true);
  lists.FeedbackPass();
  bypass->SetValue(true, 0, false);
  bypass->SetFeedbackMessage(1, Text("x").get());
  lists.FeedbackPass();
  EXPECT_TRUE(first->values.empty());
  EXPECT_TRUE(first->messages.empty());
  EXPECT_EQ(Texts(*second), (std::vector<std::string>{"1:On"}));

  // Once the only listener is removed, a value change reaches no recorder; clearing second's
  // values before the pass makes the check count only that pass.
  hooked->AdviseFeedback(second.get(), false);
  bypass->SetValue(false, 0, false);
  second->values.clear();
  lists.FeedbackPass();
  EXPECT_TRUE(second->values.empty());
}

// Each refused creation returns false and leaves its out reference null: a null parameter, a kind
// the creator does not take, an on/off parameter given to the generic creator, and a null off
// text.
TEST(MsgHookedUap, CreationFailsForTheWrongKindAndLeavesNoListener) {
  UapLists lists;
  Ref<IUAP_Analog> level;
  ASSERT_TRUE(CreateUapAnalogLinear(0.0f, -1.0f, 1.0f, 0.1f, 0, &level));
  Ref<IUAP_OnOff> sw;
  ASSERT_TRUE(CreateUapOnOff(false, &sw));
  Ref<IUserAccessibleParameter> generic;
  Ref<IUAP_OnOff> onOff;
  Ref<IUAP_Analog> analog;
  Ref<IUAP_List> list;

  EXPECT_FALSE(CreateMsgHookedUap(sw.get(), "x", nullptr, &generic));
  EXPECT_FALSE(CreateMsgHookedUap(nullptr, "x", nullptr, &generic));
  EXPECT_FALSE(CreateMsgHookedUapOnOff(level.get(), "a", "b", &onOff));
  EXPECT_FALSE(CreateMsgHookedUapList(level.get(), "a", nullptr, &list));
  EXPECT_FALSE(CreateMsgHookedUapAnalog(sw.get(), "a", nullptr, &analog));
  EXPECT_FALSE(CreateMsgHookedUapOnOff(sw.get(), "a", nullptr, &onOff)) << "no off text";
  EXPECT_FALSE(generic || onOff || analog || list);

  // A refused wrapper must not stay behind as a feedback listener: it
  // would be freed memory when the next feedback pass calls it.
  sw->SetValue(true, 0, false);
  // The value and message give the next pass something to deliver to every listener the switch
  // still holds.
  sw->SetFeedbackMessage(1, Text("x").get());
  lists.FeedbackPass();
}

// An event source behind an action: the texts of the messages it hears.
class TextSinkBody : public RCObjectRootEx<RCObjectSingleThreadModel>,
                     public IFeedbackToEventSource {
 public:
  // Stands in for a control's event source so the test can see the texts an action passes on.
  virtual ~TextSinkBody() = default;
  bool OnFeedbackValue(IFeedbackValue*) override { return true; }
  // GetFormatter returns the message kind and fills the formatter; the text is formatted into a
  // 64-byte buffer and stays empty without a formatter, giving "kind:" alone.
  bool OnFeedbackMessage(IFeedbackMessage* message) override {
    Ref<IMessageFormatter> f;
    const int32_t kind = message->GetFormatter(&f);
    char text[64] = "";
    if (f) f->Format(text, sizeof text, nullptr);
    texts.push_back(std::to_string(kind) + ":" + text);
    return true;
  }
  bool OnStateChanged(bool, int32_t) override { return true; }

  std::vector<std::string> texts;
};
using TextSink = RCObject2<TextSinkBody>;

// CreateAction on the wrapper ignores the target given and binds the action to the wrapper, so the
// action's sink hears the wrapper's replaced text rather than the wrapped "Bypass".
TEST(MsgHookedUap, ActionsMadeThroughTheWrapperAreBoundToItAndHearItsTexts) {
  UapLists lists;
  Ref<IUAP_OnOff> bypass;
  ASSERT_TRUE(CreateUapOnOff(false, &bypass));
  Ref<IUAP_OnOff> other;
  ASSERT_TRUE(CreateUapOnOff(false, &other));
  Ref<IUAP_OnOff> hooked;
  ASSERT_TRUE(CreateMsgHookedUapOnOff(bypass.get(), "2BypasOn", "2BypasOff", &hooked));

  Ref<IAction> action;
  ASSERT_TRUE(hooked->CreateAction("ON", other.get(), &action)) << "the target given is not used";
  // The casts go from IAction to Action to ActionUAP, the class that exposes the bound parameter.
  auto* bound = static_cast<ActionUAP*>(static_cast<Action*>(action.get()));
  EXPECT_EQ(bound->GetBoundParameter(), static_cast<IUserAccessibleParameter*>(hooked.get()));

  Ref<TextSink> sink;
  ASSERT_TRUE(CreateObject<TextSink>(NullStruct{}, &sink));
  // Attaching the sink subscribes it through the action; a pass after the switch changes, it sees
  // "1:2BypasOn".
  ASSERT_TRUE(action->AttachFeedbackSink(sink.get(), true));
  lists.FeedbackPass();
  bypass->SetValue(true, 0, false);
  bypass->SetFeedbackMessage(1, Text("Bypass").get());
  lists.FeedbackPass();
  EXPECT_EQ(sink->texts, (std::vector<std::string>{"1:2BypasOn"}));
  action->AttachFeedbackSink(sink.get(), false);
}

// Wrapper and wrapped parameter hold each other until the wrapper's users let
// it go; the sanitizers report the memory if that cycle stays.
TEST(MsgHookedUap, ReleasingTheWrapperEndsTheCycleWithTheParameter) {
  // Wrapper and wrapped parameter are released in both orders: the wrapper first, then the
  // parameter first while the wrapper still uses it.
  UapLists lists;
  Ref<IUAP_OnOff> bypass;
  ASSERT_TRUE(CreateUapOnOff(false, &bypass));
  Ref<IUAP_OnOff> hooked;
  ASSERT_TRUE(CreateMsgHookedUapOnOff(bypass.get(), "On", "Off", &hooked));
  Ref<FeedbackRecorder> fb = MakeFeedbackRecorder();
  hooked->AdviseFeedback(fb.get(), true);
  // Dropping the last reference to the typed face makes the wrapper leave the switch's listeners,
  // so the recorder advised through it hears no value.
  hooked = nullptr;
  bypass->SetValue(true, 0, false);
  lists.FeedbackPass();
  EXPECT_TRUE(fb->values.empty()) << "the wrapper left the parameter's listeners";

  // The wrapper alone keeps the parameter.
  ASSERT_TRUE(CreateMsgHookedUapOnOff(bypass.get(), "On", "Off", &hooked));
  // With the caller's reference gone, the wrapper's own hold keeps the switch alive for the set
  // and get below.
  bypass = nullptr;
  hooked->SetValue(false, 0, false);
  EXPECT_FALSE(hooked->GetValue(0));
  // This release must free both the wrapper and the switch it alone held.
  hooked = nullptr;
}

}  // namespace
