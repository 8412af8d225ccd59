// On/off parameters (mute, bypass, polarity) and list parameters (a filter
// type, a source choice). A list keeps every index inside its range through
// its list value mapper, which may let the range grow.

#include <cstdint>

#include "control/action_interfaces.h"
#include "control/feedback_value.h"
#include "params/custom_param_parsers.h"
#include "params/list_value_mapper.h"
#include "params/param_actions.h"
#include "params/user_accessible_parameter_base.h"

namespace {

// Parser of kind for a parameter, or null when parser is of another kind.
template <class Typed>
Ref<Typed> TypedParser(ICustomParamParser* parser, int32_t kind) {
  // GetTypedParser fills typed with the parser for kind; a failure or an empty result gives null,
  // and the cast relies on a parser handed out for kind being a Typed.
  Ref<ICustomParamParser> typed;
  if (!parser->GetTypedParser(kind, &typed) || !typed) return nullptr;
  return Ref<Typed>(static_cast<Typed*>(typed.get()));
}

// Declared ahead so that OnOffFace can name the class before its definition.
class UAP_OnOff;
using OnOffFace = UapFaceImpl<IUAP_OnOff, UAP_OnOff>;

// Holds a committed switch and a pending switch. A pending write changes only the pending one,
// while a committed write sets both. The parser formats the committed state and parses texts.
class UAP_OnOff : public UserAccessibleParameter, public InterfaceImpl<OnOffFace> {
 public:
  // A tag that picks the copy constructor through CreateObject, keeping it apart from the (bool,
  // int32_t) constructor.
  struct CopyOf {
    const UAP_OnOff* source;
  };

  UAP_OnOff(bool value, int32_t flags)
      : UserAccessibleParameter(flags),
        committed_(value),
        pending_(value),
        parser_(GetDefaultOnOffParamParser()) {}

  // The copy shares the source's parser object and takes its base state through the base copy
  // constructor; the tests show that change listeners stay with the source.
  explicit UAP_OnOff(const CopyOf& copy)
      : UserAccessibleParameter(*copy.source),
        committed_(copy.source->committed_),
        pending_(copy.source->pending_),
        parser_(copy.source->parser_) {}

  int32_t GetKind() override { return kUapKindOnOff; }
  HRESULT GetTypedInterface(int32_t kind, Ref<IUnknown>* out) override {
    // Any other kind gives E_FAIL and leaves out alone; a null out only asks.
    if (kind != kUapKindOnOff) return E_FAIL;
    if (out) *out = static_cast<IUAP_OnOff*>(this);
    return S_OK;
  }
  bool CreateAction(const char* text, IUserAccessibleParameter* target,
                    Ref<IAction>* out) override {
    return CreateOnOffParamAction(this, text, target, out);
  }
  bool SetNameAndParser(IName2* name, ICustomParamParser* parser) override {
    // A parser of another kind refuses the call before the name is set, while a null parser keeps
    // the current one and still sets the name.
    if (parser) {
      Ref<ICPPOnOff> typed = TypedParser<ICPPOnOff>(parser, kCppKindOnOff);
      if (!typed) return false;
      parser_ = std::move(typed);
    }
    SetName(name);
    return true;
  }
  bool IsSelector() override { return false; }

  // Controls read a committed switch as 0 or 255; a pending one as stored.
  bool FireFeedback(int32_t flags) override {
    int32_t raw = (flags & kUapChangePending) ? (pending_ ? 1 : 0) : (committed_ ? 255 : 0);
    Ref<IFeedbackValue> feedback;
    // If the value cannot be made, no listener hears and the call fails.
    if (!CreateFeedbackValueRaw(raw, flags, &feedback)) return false;
    ForEachFeedbackListener(
        [&](IFeedbackToAction* listener) { listener->OnFeedbackValue(feedback.get()); });
    return true;
  }
  int32_t FormatValue(char* buffer, int32_t size) override {
    // Only the committed state is formatted.
    return parser_->Format(committed_, buffer, size);
  }
  bool IsPendingEqualCommitted() override { return committed_ == pending_; }

  bool Clone(Ref<IUAP_OnOff>* out) override {
    Ref<IUAP_OnOff> copy;
    if (!CreateObject<RCObject2Ex<UAP_OnOff, NullStruct>>(NullStruct{}, &copy, CopyOf{this})) {
      return false;
    }
    // The copy announces itself as created, unlike a list clone.
    copy->NotifyChanged(kUapChangeCreated);
    if (out) *out = std::move(copy);
    return true;
  }

  void SetValue(bool value, int32_t source, bool pending) override {
    // old is the state this write touches. A committed write also overwrites pending_, so a commit
    // that equals the committed state but differs from a pending one clears that pending value
    // without notifying. Example: with committed off and pending on, committing on changes
    // committed_ from false to true and notifies.
    const bool old = pending ? pending_ : committed_;
    pending_ = value;
    if (!pending) committed_ = value;
    if ((pending ? pending_ : committed_) != old) {
      UserAccessibleParameter::NotifyChanged(ComputeChangeFlags(source, pending));
    }
  }

  bool GetValue(int32_t which) override {
    // Both 0 and 2 read the committed state; any other value reads false.
    if (which == 0 || which == 2) return committed_;
    if (which == 1) return pending_;
    return false;
  }

  bool ParseValue(const char* text, int32_t* code) override {
    return parser_->Parse(text, -1, code);
  }

  bool QueryChangeListeners(bool value, Ref<IUnknown>* key) override {
    // Each change listener is asked with the cookie it registered under.
    return FindInChangeListeners([&](IChangeNotification* listener, int32_t cookie) {
      return listener->QueryMergeKeyOnOff(cookie, value, key);
    });
  }

 private:
  bool committed_;
  bool pending_;
  Ref<ICPPOnOff> parser_;
};

class UAP_List;
using ListFace = UapFaceImpl<IUAP_List, UAP_List>;

// Keeps a committed index and a pending index. Every write goes through the mapper's Step, which
// pulls the index into the range or, for a growing list, may widen the range. The base pending
// flag remembers whether the last write was pending.
class UAP_List : public UserAccessibleParameter, public InterfaceImpl<ListFace> {
 public:
  // A copy takes its own clone of the source's mapper.
  struct SetupParam {
    const UAP_List* source;
    IListValueMapper* mapper;
  };

  UAP_List(uint16_t value, int32_t flags, IListValueMapper* mapper)
      : UserAccessibleParameter(flags),
        committed_(value),
        pending_(value),
        mapper_(mapper),
        parser_(GetDefaultListParamParser()) {}

  // mapper is the clone made by Clone, so source and copy never share a mapper.
  explicit UAP_List(const SetupParam& copy)
      : UserAccessibleParameter(*copy.source),
        committed_(copy.source->committed_),
        pending_(copy.source->pending_),
        mapper_(copy.mapper),
        parser_(copy.source->parser_) {}

  int32_t GetKind() override { return kUapKindList; }
  HRESULT GetTypedInterface(int32_t kind, Ref<IUnknown>* out) override {
    if (kind != kUapKindList) return E_FAIL;
    if (out) *out = static_cast<IUAP_List*>(this);
    return S_OK;
  }
  bool CreateAction(const char* text, IUserAccessibleParameter* target,
                    Ref<IAction>* out) override {
    return CreateListParamAction(this, text, target, out);
  }
  bool SetNameAndParser(IName2* name, ICustomParamParser* parser) override {
    if (parser) {
      Ref<ICPPList> typed = TypedParser<ICPPList>(parser, kCppKindList);
      if (!typed) return false;
      parser_ = std::move(typed);
    }
    SetName(name);
    return true;
  }
  // Only lists created with kUapCreateSelector are selectors.
  bool IsSelector() override { return (GetCreateFlags() & kUapCreateSelector) != 0; }

  bool FireFeedback(int32_t flags) override {
    // The pending bit in flags picks which index is reported, and the mapper goes along with it.
    uint16_t index = (flags & kUapChangePending) ? pending_ : committed_;
    Ref<IFeedbackValue> feedback;
    if (!CreateFeedbackValueList(index, flags, mapper_.get(), &feedback)) return false;
    ForEachFeedbackListener(
        [&](IFeedbackToAction* listener) { listener->OnFeedbackValue(feedback.get()); });
    return true;
  }
  int32_t FormatValue(char* buffer, int32_t size) override {
    return parser_->Format(committed_, buffer, size);
  }
  bool IsPendingEqualCommitted() override { return committed_ == pending_; }

  // The copy is not notified: it waits unqueued until it changes.
  bool Clone(Ref<IUAP_List>* out) override {
    Ref<IListValueMapper> mapper;
    // Without a mapper, or when the mapper cannot clone, there is no copy.
    if (!mapper_ || !mapper_->Clone(&mapper)) return false;
    return CreateObject<RCObject2Ex<UAP_List, SetupParam>>(NullStruct{}, out,
                                                            SetupParam{this, mapper.get()});
  }

  void SetIndex(uint16_t index, int32_t source, bool pending) override {
    const uint16_t old = Touched(pending);
    // A step of 0 only clamps: in the range 2 to 10, 12 becomes 10 and 0 becomes 2, while a
    // growing list keeps 12.
    const uint16_t e = mapper_->Step(index, 0);
    pending_ = e;
    if (!pending) committed_ = e;
    // Recorded for StepIndex, which uses it to recognize a commit that follows a pending step.
    SetPendingFlag(pending);
    NotifyIfChanged(old, source, pending);
  }

  // A commit that follows a pending step commits the pending index as it
  // stands instead of stepping it again.
  void StepIndex(int32_t delta, int32_t source, bool pending) override {
    const uint16_t old = Touched(pending);
    // Steps pending_, which a committed write also sets. Example in the range 0 to 10 starting at
    // 5: a pending step of 2 makes pending 7 while committed stays 5, and the committed step of 2
    // that follows finds the flag set and commits 7. An index stored outside the range is pulled
    // in: 40 stepped by -1 gives 39, which is clamped to 10.
    if (pending || !GetPendingFlag()) pending_ = mapper_->Step(pending_, delta);
    if (!pending) committed_ = pending_;
    SetPendingFlag(pending);
    NotifyIfChanged(old, source, pending);
  }

  uint16_t GetIndex(int32_t which) override {
    if (which == 0) return committed_;
    if (which == 1) return pending_;
    return 0;
  }

  bool ParseValue(const char* text, uint16_t* index) override {
    int32_t v = 0;
    if (!parser_->Parse(text, -1, &v)) return false;
    if (index) *index = static_cast<uint16_t>(v);
    return true;
  }

 private:
  // The index a write touches: pending_ for pending writes, committed_ otherwise.
  uint16_t Touched(bool pending) const { return pending ? pending_ : committed_; }

  void NotifyIfChanged(uint16_t old, int32_t source, bool pending) {
    // With kUapCreateNotifyEveryWrite even an unchanged write notifies; otherwise a write that
    // leaves the touched index as it was stays silent.
    if (!(GetCreateFlags() & kUapCreateNotifyEveryWrite) && Touched(pending) == old) return;
    int32_t flags = ComputeChangeFlags(source, pending);
    // Committed writes add kUapChangeCreatedOrListCommit, so the tests see 0x701 here where an
    // on/off commit gives 0x301.
    if (!pending) flags |= kUapChangeCreatedOrListCommit;
    UserAccessibleParameter::NotifyChanged(flags);
  }

  uint16_t committed_;
  uint16_t pending_;
  Ref<IListValueMapper> mapper_;
  Ref<ICPPList> parser_;
};

}  // namespace

bool CreateUapOnOff(bool value, int32_t flags, Ref<IUAP_OnOff>* out) {
  Ref<IUAP_OnOff> made;
  if (!CreateObject<RCObject2Ex<UAP_OnOff, NullStruct>>(NullStruct{}, &made, value, flags)) {
    return false;
  }
  // The new parameter announces itself with kUapChangeCreated; on failure out is left untouched.
  made->NotifyChanged(kUapChangeCreated);
  if (out) *out = std::move(made);
  return true;
}

// The same, with no create flags.
bool CreateUapOnOff(bool value, Ref<IUAP_OnOff>* out) { return CreateUapOnOff(value, 0, out); }

// The mapper is made first and handed to the constructor, which stores it
// without clamping the first index; nothing else can see the difference to
// attaching it afterwards.
bool CreateUapList(uint16_t value, uint16_t min, uint16_t max, int32_t flags,
                   Ref<IUAP_List>* out) {
  Ref<IListValueMapper> mapper;
  // The range and the grow flag go to the mapper, and if the mapper cannot be made, no parameter
  // is made.
  if (!CreateListValueMapper(min, max, (flags & kUapCreateListMayGrow) != 0, &mapper)) {
    return false;
  }
  Ref<IUAP_List> made;
  if (!CreateObject<RCObject2Ex<UAP_List, IListValueMapper>>(NullStruct{}, &made, value, flags,
                                                             mapper.get())) {
    return false;
  }
  // As with on/off, the list announces its creation.
  made->NotifyChanged(kUapChangeCreated);
  if (out) *out = std::move(made);
  return true;
}

bool CreateUapList0To10(Ref<IUAP_List>* out) {
  // Starts at 0 in the range 0 to 10 and notifies on every write, changed or not.
  return CreateUapList(0, 0, 10, kUapCreateNotifyEveryWrite, out);
}
