#pragma once
// Test doubles around parameters: listeners that record what they are told,
// a control value with fixed answers, and the three update lists a parameter
// binds to while they are current.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/format_param_update.h"
#include "config/message_buffer.h"
#include "config/name.h"
#include "control/action_interfaces.h"
#include "control/feedback_value.h"
#include "control/message_formatter.h"
#include "framework/rc_object.h"
#include "framework/step_test_support.h"
#include "framework/update_lists.h"
#include "params/analog_conv.h"
#include "params/user_accessible_parameter.h"

namespace uap_test {

struct Change {
  int32_t cookie;
  int32_t flags;
  friend bool operator==(const Change& a, const Change& b) {
    return a.cookie == b.cookie && a.flags == b.flags;
  }
  friend std::ostream& operator<<(std::ostream& os, const Change& c) {
    return os << "{" << c.cookie << ", 0x" << std::hex << c.flags << std::dec << "}";
  }
};

// Records every call in one shared log, so that the order across several
// listeners shows.
class ChangeRecorderBody : public RCObjectRootEx<RCObjectSingleThreadModel>,
                           public IChangeNotification {
 public:
  ChangeRecorderBody(std::vector<std::string>* log, std::string name)
      : log_(log), name_(std::move(name)) {}
  virtual ~ChangeRecorderBody() = default;

  bool OnChanged(int32_t cookie, int32_t flags) override {
    changes.push_back({cookie, flags});
    if (log_) log_->push_back(name_);
    return true;
  }
  bool OnExecute(int32_t flags) override {
    executes.push_back(flags);
    return true;
  }
  bool QueryMergeKeyOnOff(int32_t cookie, bool value, Ref<IUnknown>* key) override {
    queries.push_back(cookie);
    if (!mergeKey) return false;
    EXPECT_EQ(value, expectedMergeValue);
    if (key) *key = mergeKey;
    return true;
  }
  bool QueryMergeKeyAnalog(int32_t, float, Ref<IUnknown>*) override { return false; }
  bool QueryMergeKeyList(int32_t, uint16_t, Ref<IUnknown>*) override { return false; }
  bool QueryObject(int32_t cookie, Ref<IUnknown>* object) override {
    queries.push_back(cookie);
    if (!mergeKey) return false;
    if (object) *object = mergeKey;
    return true;
  }

  std::vector<Change> changes;
  std::vector<int32_t> executes;
  std::vector<int32_t> queries;
  // Handed out by the queries when set.
  Ref<IUnknown> mergeKey;
  bool expectedMergeValue = true;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};
using ChangeRecorder = RCObject2<ChangeRecorderBody>;

inline Ref<ChangeRecorder> MakeChangeRecorder(std::vector<std::string>* log = nullptr,
                                              std::string name = {}) {
  Ref<ChangeRecorder> r;
  RequireStep(CreateObject<ChangeRecorder>(NullStruct{}, &r, log, std::move(name)) && r);
  return r;
}

struct Feedback {
  int32_t raw;
  int32_t value;  // GetValue without context
  int32_t kind;
};

struct Message {
  int32_t kind;
  std::string text;
  int32_t value;
};

class FeedbackRecorderBody : public RCObjectRootEx<RCObjectSingleThreadModel>,
                             public IFeedbackToAction {
 public:
  virtual ~FeedbackRecorderBody() = default;

  bool OnFeedbackValue(IFeedbackValue* value) override {
    values.push_back({value->GetRawValue(), value->GetValue(nullptr), value->GetKind()});
    lastValue = value;
    return true;
  }
  bool OnFeedbackMessage(IFeedbackMessage* message) override {
    Ref<IMessageFormatter> f;
    int32_t kind = message->GetFormatter(&f);
    char text[64] = "";
    if (f) f->Format(text, sizeof text, nullptr);
    messages.push_back({kind, text, message->GetValue()});
    return true;
  }

  std::vector<Feedback> values;
  std::vector<Message> messages;
  Ref<IFeedbackValue> lastValue;
};
using FeedbackRecorder = RCObject2<FeedbackRecorderBody>;

inline Ref<FeedbackRecorder> MakeFeedbackRecorder() {
  Ref<FeedbackRecorder> r;
  RequireStep(CreateObject<FeedbackRecorder>(NullStruct{}, &r) && r);
  return r;
}

// A control value: a step count, a target value (or none) and an origin;
// the converter it offers is its target.
class ControlValueBody : public RCObjectRootEx<RCObjectSingleThreadModel>, public IPUIValue {
 public:
  ControlValueBody(int32_t steps, bool hasTarget, float target, int32_t origin,
                   IAnalogConv* offered)
      : steps_(steps), hasTarget_(hasTarget), target_(target), origin_(origin),
        offered_(offered) {}
  virtual ~ControlValueBody() = default;

  bool GetValues(int32_t* a, int32_t* steps) override {
    if (a) *a = 0;
    if (steps) *steps = steps_;
    return true;
  }
  bool ResolveFloat(IAnalogConv*, float* value) override {
    if (!hasTarget_) return false;
    *value = target_;
    return true;
  }
  bool GetTarget(Ref<IUnknown>* out) override {
    if (!offered_) return false;
    *out = offered_.get();
    return true;
  }
  bool SetTarget(IUnknown*, bool) override { return false; }
  int32_t GetOrigin() override { return origin_; }

 private:
  int32_t steps_;
  bool hasTarget_;
  float target_;
  int32_t origin_;
  Ref<IAnalogConv> offered_;
};
using ControlValue = RCObject2<ControlValueBody>;

inline Ref<IPUIValue> MakeControl(int32_t steps, float target, int32_t origin = 0,
                                  IAnalogConv* offered = nullptr, bool hasTarget = true) {
  Ref<IPUIValue> v;
  RequireStep(CreateObject<ControlValue>(NullStruct{}, &v, steps, hasTarget, target, origin, offered) && v);
  return v;
}

// The three lists a parameter belongs to, current while the fixture lives,
// all enabled. Parameters made while it lives bind to them.
class UapLists {
 public:
  UapLists() {
    RequireStep(CreateUpdateList<UAPFeedbackList>(true, &feedbackCtrl_, &feedback) && feedback);
    RequireStep(CreateUpdateList<UAPParamUpdateListCreator>(true, &creatorCtrl_, &creator) && creator);
    RequireStep(CreateUpdateList<UAPParamUpdateListSerial>(true, &serialCtrl_, &serial) && serial);
  }
  ~UapLists() {
    feedback->Clear();
    creator->Clear();
    serial->Clear();
  }

  // Runs the feedback pass; how many entries it visited.
  int32_t FeedbackPass() {
    struct Visit : IMethod<IUpdateListEntry> {
      int32_t count = 0;
      int32_t Call(IUpdateListEntry* entry) override {
        bool result = false;
        EXPECT_TRUE(entry->Execute(&result));
        ++count;
        return 0;
      }
    } visit;
    feedback->Dispatch(&visit);
    return visit.count;
  }

  // The texts the entries of a list render, in the list's visiting order.
  static std::string Render(ILinkList<IUpdateListEntry2>* list, int32_t kind = 0) {
    RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(400);
    Call_IUpdateListEntry2_FormatParamUpdate call(kind, &buffer);
    list->Dispatch(&call);
    return buffer.GetText();
  }

  Ref<ILinkList<IUpdateListEntry>> feedback;
  Ref<ILinkList<IUpdateListEntry2>> creator;
  Ref<ILinkList<IUpdateListEntry2>> serial;

 private:
  Ref<ILinkListBuildCtrl> feedbackCtrl_;
  Ref<ILinkListBuildCtrl> creatorCtrl_;
  Ref<ILinkListBuildCtrl> serialCtrl_;
};

// A name with a text for the control-panel kind and, when serial, also for
// the serial-command kind.
inline Ref<IName2> MakeName(const char* text, bool serial = false) {
  const Name::SourceEntry entries[] = {{text, true}, {text, serial}};
  Ref<IName2> name;
  RequireStep(CreateConditionalName(entries, entries + 2, &name) && name);
  return name;
}

}  // namespace uap_test
