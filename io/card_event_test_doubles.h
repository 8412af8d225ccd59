#pragma once
// Doubles for the card event tests: a listener that records what a generator
// hands it, and a recording action on a generator's source.

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "control/event_test_doubles.h"
#include "io/card_event_generator.h"

namespace card_event_test {

using event_test::MakeAction;
using event_test::ScriptedAction;

// Records (value, source) of every value it is given.
class RecordingHolder : public RCObjectRootEx<RCObjectSingleThreadModel>, public IExternIntHolder {
 public:
  virtual ~RecordingHolder() = default;
  bool SetValue(int32_t value, int32_t source, bool pending) override {
    values.emplace_back(value, source);
    EXPECT_FALSE(pending);
    return true;
  }
  std::vector<std::pair<int32_t, int32_t>> values;
};

inline Ref<RecordingHolder> MakeHolder() {
  Ref<IExternIntHolder> made;
  CreateObject<RCObject2<RecordingHolder>>(NullStruct{}, &made);
  return Ref<RecordingHolder>(static_cast<RecordingHolder*>(made.get()));
}

// The source of what, with a recording action connected to it.
inline Ref<ScriptedAction> Watch(IQexEventGenerator* generator, const char* what,
                                 IFeedbackTargetProvider* provider = nullptr,
                                 Ref<IQexEventSource>* keep = nullptr) {
  Ref<IQexEventSource> source;
  EXPECT_TRUE(generator->GetEventSource(what, provider, &source)) << what;
  Ref<ScriptedAction> action = MakeAction();
  action->performAnswer = true;
  if (source) source->Connect(action.get());
  if (keep) *keep = source;
  return action;
}

}  // namespace card_event_test
