#pragma once
// Doubles for the event tests: a generator that writes down every call it
// receives, an action whose answers a test sets and whose calls it records,
// and a source over such a generator with such an action connected.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/action.h"
#include "control/message_formatter.h"
#include "control/qex_event.h"
#include "framework/step_test_support.h"

namespace event_test {

// What a recording generator was told, line by line.
using Log = std::vector<std::string>;

// The tokens of two owners of a source.
inline constexpr int32_t kToken = 41;
inline constexpr int32_t kOtherToken = 42;

// The text a message's formatter renders, "<none>" without one.
inline std::string TextOf(IFeedbackMessage* message) {
  Ref<IMessageFormatter> formatter;
  message->GetFormatter(&formatter);
  if (!formatter) return "<none>";
  char buffer[64];
  if (!formatter->Format(buffer, sizeof buffer, nullptr)) return "<no text>";
  return buffer;
}

// Log lines: "value v/kind/code", "message 'text' kind/value/code",
// "state on|off token", "signal", "number n", "limit p".
class RecordingGenerator : public RCObjectRootEx<RCObjectSingleThreadModel>,
                           public IFeedbackToEventGenerator {
 public:
  virtual ~RecordingGenerator() = default;

  bool OnFeedbackValue(int32_t value, int32_t kind, int32_t code) override {
    Log("value " + std::to_string(value) + "/" + std::to_string(kind) + "/" +
        std::to_string(code));
    return accept;
  }
  bool OnFeedbackMessage(IFeedbackMessage* message, int32_t code) override {
    Ref<IMessageFormatter> formatter;
    const int32_t kind = message->GetFormatter(&formatter);
    Log("message '" + TextOf(message) + "' " + std::to_string(kind) + "/" +
        std::to_string(message->GetValue()) + "/" + std::to_string(code));
    return accept;
  }
  bool GetSecondStageSource(Ref<IQexEventSource>* out) override {
    if (!second) return false;
    if (out) *out = second;
    return true;
  }
  bool RelayNumber(int32_t number) override {
    Log("number " + std::to_string(number));
    return accept;
  }
  bool OnStateChanged(bool enabled, int32_t token) override {
    Log(std::string("state ") + (enabled ? "on " : "off ") + std::to_string(token));
    return accept;
  }
  bool OnKnobLimit(int32_t position) override {
    Log("limit " + std::to_string(position));
    return false;
  }
  bool RelaySignal() override {
    Log("signal");
    return accept;
  }

  std::vector<std::string> log;
  bool accept = true;
  Ref<IQexEventSource> second;

 private:
  void Log(std::string line) { log.push_back(std::move(line)); }
};

inline Ref<RecordingGenerator> MakeGenerator() {
  Ref<IFeedbackToEventGenerator> made;
  CreateObject<RCObject2<RecordingGenerator>>(NullStruct{}, &made);
  return Ref<RecordingGenerator>(static_cast<RecordingGenerator*>(made.get()));
}

// One recorded Perform: the value object, what it carried and the flags.
struct Performed {
  IPUIValue* value;
  int32_t a;
  int32_t b;
  int32_t origin;
  int32_t flags;
};

// An action with set answers; it records every Perform, Execute and Update
// and may run a hook inside Perform. Tells through gone when it is freed.
class ScriptedAction : public Action {
 public:
  explicit ScriptedAction(bool* gone) : gone_(gone) {}
  ~ScriptedAction() override {
    if (gone_) *gone_ = true;
  }

  bool Perform(IPUIValue* value, int32_t flags) override {
    Performed p{value, 0, 0, value ? value->GetOrigin() : -1, flags};
    if (value) value->GetValues(&p.a, &p.b);
    performed.push_back(p);
    held.push_back(value);
    if (onPerform) onPerform();
    return performAnswer;
  }
  bool Execute(int32_t flags) override {
    executed.push_back(flags);
    return executeAnswer;
  }
  bool Update(int32_t token) override {
    updated.push_back(token);
    return false;
  }

  using Action::PassFeedbackMessage;
  using Action::PassFeedbackValue;

  std::vector<Performed> performed;
  std::vector<Ref<IPUIValue>> held;
  std::vector<int32_t> executed;
  std::vector<int32_t> updated;
  bool performAnswer = false;
  bool executeAnswer = false;
  std::function<void()> onPerform;

 private:
  bool* gone_;
};

inline Ref<ScriptedAction> MakeAction(bool* gone = nullptr) {
  Ref<IAction> made;
  CreateObject<RCObject2Ex<ScriptedAction>>(NullStruct{}, &made, gone);
  return Ref<ScriptedAction>(static_cast<ScriptedAction*>(made.get()));
}

// Enables a source the way an owner does, through the face its actions hold.
inline bool SetSourceState(IQexEventSource* source, bool enabled, int32_t token) {
  Ref<IFeedbackToEventSource> face;
  if (!source->GetFeedbackFace(&face)) return false;
  return face->OnStateChanged(enabled, token);
}

inline Ref<IQexEventSource> MakeSimple(IFeedbackToEventGenerator* generator, IUnknown* target = nullptr) {
  Ref<IQexEventSource> source;
  RequireStep(CreateQexSimpleEvent(generator, target, &source) && source);
  return source;
}

// A source over a recording generator with one recording action connected.
struct ConnectedSource {
  using Maker = bool (*)(IFeedbackToEventGenerator*, Ref<IQexEventSource>*);

  // The source comes later, through Hold.
  ConnectedSource() = default;
  // The source make gives for the generator.
  explicit ConnectedSource(Maker make) {
    Ref<IQexEventSource> made;
    RequireStep(make(generator.get(), &made));
    Hold(made.get());
  }
  void Hold(IQexEventSource* made) {
    RequireStep(made != nullptr);
    source = made;
    EXPECT_TRUE(source->Connect(action.get()));
  }
  // Switches the source on as its owner does, and forgets what that told the
  // generator.
  void Enable() {
    SetSourceState(source.get(), true, kToken);
    generator->log.clear();
  }

  Ref<RecordingGenerator> generator = MakeGenerator();
  Ref<ScriptedAction> action = MakeAction();
  Ref<IQexEventSource> source;
};

inline Ref<IFeedbackValue> RawValue(int32_t value, int32_t kind = 0) {
  Ref<IFeedbackValue> made;
  CreateFeedbackValueRaw(value, kind, &made);
  return made;
}

inline Ref<IFeedbackMessage> TextMessage(int32_t kind, const char* text, int32_t value) {
  Ref<IMessageFormatter> formatter;
  CreateMessageFormatterText(text, &formatter);
  Ref<IFeedbackMessage> made;
  CreateFeedbackMessage(kind, formatter.get(), value, &made);
  return made;
}

}  // namespace event_test
