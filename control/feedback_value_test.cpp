/*
 * Checks the feedback carriers and the link action through their public creators. Each kind of
 * feedback value must answer with a control number, a raw value and a kind. A message must hand
 * back its own formatter. Each carrier class must reuse a released block for its next carrier. The
 * link action must call its parties in a fixed order and stop at the first refusal. The link
 * parties here are stubs: each writes its step into a shared log and refuses when its log flag is
 * turned off.
 */
#include "control/feedback_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/message_formatter.h"
#include "framework/rc_object.h"
#include "params/analog_conv.h"
#include "params/list_value_mapper.h"

namespace {

TEST(FeedbackValue, EachKindAnswersAsAControlNumber) {
  Ref<IListValueMapper> offsetOne;
  ASSERT_TRUE(CreateListValueMapperWithOffset(&offsetOne, 0, 10, 1, false));
  Ref<IAnalogConv> own, finer, weaker;
  // The three converters differ only in their last argument: finer has 2 and weaker has 0, against
  // own's 1. The analog cases read this as the precedence that decides whether a context converter
  // takes over.
  ASSERT_TRUE(GetCnvLinear(-60.0f, 12.0f, 0.1f, 1, &own));
  ASSERT_TRUE(GetCnvLinear(-20.0f, 0.0f, 0.1f, 2, &finer));
  ASSERT_TRUE(GetCnvLinear(-20.0f, 0.0f, 0.1f, 0, &weaker));

  Ref<IFeedbackValue> raw, list, analog;
  ASSERT_TRUE(CreateFeedbackValueRaw(-7, 0x301, &raw));
  // The list value holds index 2; the offset mapper turns it into control number 3, while
  // GetRawValue still answers 2.
  ASSERT_TRUE(CreateFeedbackValueList(2, 0x701, offsetOne.get(), &list));
  ASSERT_TRUE(CreateFeedbackValueAnalog(-10.0f, 0x302, own.get(), &analog));

  struct Case {
    const char* what;
    IFeedbackValue* value;
    IUnknown* context;
    int32_t controlNumber;
    int32_t raw;
    int32_t kind;
  };
  // Expected control numbers come from the converters themselves rather than from fixed numbers.
  // An analog value's raw value is 0 in every context.
  const Case cases[] = {
      {"raw", raw.get(), nullptr, -7, -7, 0x301},
      {"list: the mapper's value", list.get(), nullptr, 3, 2, 0x701},
      {"analog: own converter", analog.get(), nullptr, own->ValueToStep(-10.0f), 0, 0x302},
      {"analog: a stronger context converts", analog.get(), finer.get(),
       finer->ValueToStep(-10.0f), 0, 0x302},
      {"analog: a weaker context does not", analog.get(), weaker.get(),
       own->ValueToStep(-10.0f), 0, 0x302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.value->GetValue(c.context), c.controlNumber);
    EXPECT_EQ(c.value->GetRawValue(), c.raw);
    EXPECT_EQ(c.value->GetKind(), c.kind);
  }
  // Without this check the stronger-context case could pass while the context was ignored, because
  // both converters would give the same step.
  EXPECT_NE(finer->ValueToStep(-10.0f), own->ValueToStep(-10.0f)) << "the cases tell apart";
}

TEST(FeedbackMessage, HandsOutItsFormatterKindAndValue) {
  Ref<IMessageFormatter> text;
  ASSERT_TRUE(CreateMessageFormatterText("Gain", &text));
  Ref<IFeedbackMessage> m;
  // Kind 1 marks a value message; GetValue hands back the 2 unchanged.
  ASSERT_TRUE(CreateFeedbackMessage(1, text.get(), 2, &m));
  Ref<IMessageFormatter> f;
  EXPECT_EQ(m->GetFormatter(&f), 1);
  EXPECT_EQ(f.get(), text.get());
  EXPECT_EQ(m->GetValue(), 2);
}

// A released carrier's block goes to the next carrier of its class.
TEST(FeedbackPools, ReleasedBlocksAreReused) {
  Ref<IAnalogConv> conv;
  ASSERT_TRUE(GetCnvLinear(0.0f, 1.0f, 0.1f, 0, &conv));
  Ref<IMessageFormatter> text;
  ASSERT_TRUE(CreateMessageFormatterText("x", &text));
  struct Case {
    const char* what;
    // Each maker returns its carrier through IUnknown so all four classes share one loop. The list
    // maker passes no mapper, and the creator still succeeds.
    bool (*make)(IAnalogConv*, IMessageFormatter*, Ref<IUnknown>*);
  };
  const Case cases[] = {
      {"raw",
       [](IAnalogConv*, IMessageFormatter*, Ref<IUnknown>* out) {
         Ref<IFeedbackValue> v;
         if (!CreateFeedbackValueRaw(1, 1, &v)) return false;
         *out = v.get();
         return true;
       }},
      {"list",
       [](IAnalogConv*, IMessageFormatter*, Ref<IUnknown>* out) {
         Ref<IFeedbackValue> v;
         if (!CreateFeedbackValueList(1, 1, nullptr, &v)) return false;
         *out = v.get();
         return true;
       }},
      {"analog",
       [](IAnalogConv* c, IMessageFormatter*, Ref<IUnknown>* out) {
         Ref<IFeedbackValue> v;
         if (!CreateFeedbackValueAnalog(0.5f, 1, c, &v)) return false;
         *out = v.get();
         return true;
       }},
      {"message",
       [](IAnalogConv*, IMessageFormatter* f, Ref<IUnknown>* out) {
         Ref<IFeedbackMessage> m;
         if (!CreateFeedbackMessage(0, f, 1, &m)) return false;
         *out = m.get();
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<IUnknown> first;
    ASSERT_TRUE(c.make(conv.get(), text.get(), &first));
    // The address is kept only for the comparison. Resetting first drops the test's reference
    // before the second make.
    const void* block = first.get();
    first.Reset();
    Ref<IUnknown> second;
    ASSERT_TRUE(c.make(conv.get(), text.get(), &second));
    // Equal addresses show that the second carrier took the first one's block.
    EXPECT_EQ(static_cast<const void*>(second.get()), block);
  }
}

// ---- feedback link --------------------------------------------------------

struct LinkLog {
  // calls records each party's step in the order it ran. Each flag, once turned off, makes its
  // step refuse.
  std::vector<std::string> calls;
  bool bound = false;
  bool makesObject = true;
  bool takesFirst = true;
  bool takesSecond = true;
  bool accepts = true;
};

// Link object stub: it records both setters and answers with the log's flags.
class LinkObject : public RCObjectRootEx<RCObjectSingleThreadModel>, public IFeedbackLinkObject {
 public:
  explicit LinkObject(LinkLog* log) : log_(log) {}
  virtual ~LinkObject() = default;
  bool SetFirst(IUnknown*) override {
    log_->calls.push_back("first");
    return log_->takesFirst;
  }
  bool SetSecond(IUnknown*) override {
    log_->calls.push_back("second");
    return log_->takesSecond;
  }

 private:
  LinkLog* log_;
};

class LinkSource : public RCObjectRootEx<RCObjectSingleThreadModel>, public IFeedbackLinkSource {
 public:
  explicit LinkSource(LinkLog* log) : log_(log) {}
  virtual ~LinkSource() = default;
  bool IsBound() override {
    log_->calls.push_back("bound?");
    return log_->bound;
  }

 private:
  LinkLog* log_;
};

class LinkTarget : public RCObjectRootEx<RCObjectSingleThreadModel>, public IFeedbackLinkTarget {
 public:
  explicit LinkTarget(LinkLog* log) : log_(log) {}
  virtual ~LinkTarget() = default;
  // Makes a real link object that shares the log, so the object's setters land in the same call
  // list.
  bool CreateLinkObject(Ref<IFeedbackLinkObject>* out) override {
    log_->calls.push_back("make");
    if (!log_->makesObject) return false;
    return CreateObject<RCObject2<LinkObject>>(NullStruct{}, out, log_);
  }
  bool AcceptLinkObject(IFeedbackLinkObject*) override {
    log_->calls.push_back("accept");
    return log_->accepts;
  }

 private:
  LinkLog* log_;
};

TEST(FeedbackLinkAction, RunsItsStepsInOrderAndStopsAtTheFirstRefusal) {
  using Calls = std::vector<std::string>;
  struct Case {
    const char* what;
    void (*setup)(LinkLog*);
    bool result;
    Calls calls;
  };
  // The full order. The "not accepted" case still runs every step and only its final answer is
  // false.
  const Calls all = {"bound?", "make", "first", "second", "accept"};
  const Case cases[] = {
      {"linked", [](LinkLog*) {}, true, all},
      {"already bound", [](LinkLog* l) { l->bound = true; }, false, {"bound?"}},
      {"no object", [](LinkLog* l) { l->makesObject = false; }, false, {"bound?", "make"}},
      {"first refused", [](LinkLog* l) { l->takesFirst = false; }, false,
       {"bound?", "make", "first"}},
      {"second refused", [](LinkLog* l) { l->takesSecond = false; }, false,
       {"bound?", "make", "first", "second"}},
      {"not accepted", [](LinkLog* l) { l->accepts = false; }, false, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkLog log;
    c.setup(&log);
    Ref<IFeedbackLinkSource> first;
    Ref<IFeedbackLinkTarget> third;
    ASSERT_TRUE(CreateObject<RCObject2<LinkSource>>(NullStruct{}, &first, &log));
    ASSERT_TRUE(CreateObject<RCObject2<LinkTarget>>(NullStruct{}, &third, &log));
    Ref<IPostProcess> link;
    // The second party is null in every case, yet the "linked" case still answers true.
    ASSERT_TRUE(CreateFeedbackLinkAction(first.get(), nullptr, third.get(), &link));
    EXPECT_EQ(link->Run(), c.result);
    EXPECT_EQ(log.calls, c.calls);
  }

  Ref<IPostProcess> partyMissing;
  // Creation succeeds even with no parties at all; only Run reports the failure.
  ASSERT_TRUE(CreateFeedbackLinkAction(nullptr, nullptr, nullptr, &partyMissing));
  EXPECT_FALSE(partyMissing->Run());
}

}  // namespace
