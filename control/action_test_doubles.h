#pragma once
// Doubles for the action tests: a member action that tells when it is gone,
// a feedback sink that records what reaches it, and a merge key.

#include <string>
#include <vector>

#include "control/action.h"
#include "control/feedback_value.h"

namespace action_test {

// A member action; it may hold one counted object (to close a cycle) and
// offer one merge key.
class TaggedAction : public Action {
 public:
  TaggedAction(int tag, bool* gone) : tag_(tag), gone_(gone) {}
  ~TaggedAction() override {
    if (gone_) *gone_ = true;
  }

  bool QueryChangeListeners(Ref<IUnknown>* out) override {
    if (!key_) return false;
    *out = key_;
    return true;
  }

  int tag() const { return tag_; }
  void Hold(IUnknown* object) { held_ = object; }
  void OfferKey(IUnknown* key) { key_ = key; }
  using Action::PassFeedbackMessage;
  using Action::PassFeedbackValue;

 private:
  int tag_;
  bool* gone_;
  Ref<IUnknown> held_;
  Ref<IUnknown> key_;
};

inline Ref<TaggedAction> MakeTagged(int tag, bool* gone = nullptr) {
  Ref<IAction> made;
  CreateObject<RCObject2Ex<TaggedAction>>(NullStruct{}, &made, tag, gone);
  return Ref<TaggedAction>(static_cast<TaggedAction*>(made.get()));
}

inline int TagOf(IAction* action) { return static_cast<TaggedAction*>(action)->tag(); }

// Records the order in which sinks hear feedback: "name:v<raw value>" for a
// value, "name:m<message value>" for a message.
class RecordingSink : public RCObjectRootEx<RCObjectSingleThreadModel>,
                      public IFeedbackToEventSource {
 public:
  RecordingSink(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}
  virtual ~RecordingSink() = default;

  bool OnFeedbackValue(IFeedbackValue* value) override {
    log_->push_back(name_ + ":v" + std::to_string(value->GetRawValue()));
    kinds.push_back(value->GetKind());
    return false;
  }
  bool OnFeedbackMessage(IFeedbackMessage* message) override {
    log_->push_back(name_ + ":m" + std::to_string(message->GetValue()));
    return false;
  }
  bool OnStateChanged(bool, int32_t) override { return true; }

  std::vector<int32_t> kinds;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

inline Ref<IFeedbackValue> RawValue(int32_t value, int32_t kind = 0) {
  Ref<IFeedbackValue> made;
  CreateFeedbackValueRaw(value, kind, &made);
  return made;
}

inline Ref<IFeedbackMessage> Message(int32_t value) {
  Ref<IFeedbackMessage> made;
  CreateFeedbackMessage(0, nullptr, value, &made);
  return made;
}

inline Ref<RecordingSink> MakeSink(const char* name, std::vector<std::string>* log) {
  Ref<IFeedbackToEventSource> made;
  CreateObject<RCObject2<RecordingSink>>(NullStruct{}, &made, std::string(name), log);
  return Ref<RecordingSink>(static_cast<RecordingSink*>(made.get()));
}

// A merge key that takes over one other key (absorbs, when set) and hands
// out its combined action (or none).
class MergeKey : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMergeAction {
 public:
  explicit MergeKey(IAction* combined) : combined_(combined) {}
  virtual ~MergeKey() = default;

  HRESULT InternalQueryInterface(const IID& iid, void** out) {
    if (!(iid == IID_IMergeAction)) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IMergeAction*>(this);
    return S_OK;
  }

  bool Offer(IMergeAction* other) override {
    ++offers;
    return other && other == absorbs;
  }
  bool GetAction(Ref<IAction>* out) override {
    if (!combined_) return false;
    *out = combined_;
    return true;
  }

  int offers = 0;
  IMergeAction* absorbs = nullptr;

 private:
  Ref<IAction> combined_;
};

inline Ref<MergeKey> MakeKey(IAction* combined) {
  Ref<IMergeAction> made;
  CreateObject<RCObject2<MergeKey>>(NullStruct{}, &made, combined);
  return Ref<MergeKey>(static_cast<MergeKey*>(made.get()));
}

}  // namespace action_test
