// Analog parameters: a float in engineering units with the 16-bit step its
// converter gives it, committed and pending, plus the last committed value
// exactly as given. UAP_AnalogX pairs the analog with an on/off companion (a
// level with its mute): while the companion is on the analog reads as its
// converter's step 0 and only some sources may move it.

#include <cstdint>

#include "control/action_interfaces.h"
#include "control/feedback_value.h"
#include "params/analog_conv.h"
#include "params/custom_param_parsers.h"
#include "params/param_actions.h"
#include "params/user_accessible_parameter_base.h"

namespace {

// Declared ahead so the AnalogFace alias can name it before the class body.
class UAP_Analog;
using AnalogFace = UapFaceImpl<IUAP_Analog, UAP_Analog>;

// Keeps each value in two forms, a float in engineering units and its AnalogStep. The committed
// and pending pairs are each written together from one converter choice. Change notices fire only
// when the step of the pair being written changes, so a float moving within one step stays silent.
class UAP_Analog
    : public UserAccessibleParameter,
      public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, AnalogFace> {
 public:
  // A tag that picks the copying constructor for Clone. The copy refers to the same converter and
  // parser objects as its source.
  struct CopyOf {
    const UAP_Analog* source;
  };

  // The converter must not be null, because it is used here; CreateUapAnalog checks this. The
  // given value is stored as-is in all three floats, and only the step goes through the converter.
  UAP_Analog(float value, int32_t flags, IAnalogConv* converter)
      : UserAccessibleParameter(flags),
        committedStep_(converter->ValueToStep(value)),
        pendingStep_(committedStep_),
        valueAsSet_(value),
        committed_(value),
        pending_(value),
        converter_(converter),
        parser_(GetDefaultAnalogParamParser()) {}

  explicit UAP_Analog(const CopyOf& copy)
      : UserAccessibleParameter(*copy.source),
        committedStep_(copy.source->committedStep_),
        pendingStep_(copy.source->pendingStep_),
        valueAsSet_(copy.source->valueAsSet_),
        committed_(copy.source->committed_),
        pending_(copy.source->pending_),
        converter_(copy.source->converter_),
        parser_(copy.source->parser_) {}

  using UserAccessibleParameter::FinalRelease;

  // IUserAccessibleParameter, the kind's part.
  int32_t GetKind() override { return kUapKindAnalog; }
  HRESULT GetTypedInterface(int32_t kind, Ref<IUnknown>* out) override {
    if (kind != kUapKindAnalog) return E_FAIL;
    if (out) *out = static_cast<IUAP_Analog*>(this);
    return S_OK;
  }
  bool CreateAction(const char* text, IUserAccessibleParameter* target,
                    Ref<IAction>* out) override {
    return CreateAnalogParamAction(this, text, target, out);
  }
  // A non-null parser is accepted only if it offers the analog typed parser. On refusal, false is
  // returned before SetName, so the name and parser change together or not at all. A null parser
  // keeps the current one.
  bool SetNameAndParser(IName2* name, ICustomParamParser* parser) override {
    if (parser) {
      Ref<ICustomParamParser> typed;
      if (!parser->GetTypedParser(kCppKindAnalog, &typed) || !typed) return false;
      parser_ = static_cast<ICPPAnalog*>(typed.get());
    }
    SetName(name);
    return true;
  }
  bool IsSelector() override { return (GetCreateFlags() & kUapCreateSelector) != 0; }

  // The own virtuals.
  bool FireFeedback(int32_t flags) override {
    // The pending flag chooses which reading is reported. One feedback object is built and handed
    // to every listener.
    float value = GetValue((flags & kUapChangePending) ? 1 : 0);
    Ref<IFeedbackValue> feedback;
    if (!CreateFeedbackValueAnalog(value, flags, converter_.get(), &feedback)) return false;
    ForEachFeedbackListener(
        [&](IFeedbackToAction* listener) { listener->OnFeedbackValue(feedback.get()); });
    return true;
  }
  int32_t FormatValue(char* buffer, int32_t size) override {
    return parser_->Format(GetValue(0), buffer, size);
  }
  // Compares steps, not floats, so two values inside one step count as equal.
  bool IsPendingEqualCommitted() override { return committedStep_ == pendingStep_; }

  // IUAP_Analog.
  bool Clone(Ref<IUAP_Analog>* out) override {
    Ref<IUAP_Analog> copy;
    // The copy starts with this object's whole state and is announced with kUapChangeCreated like
    // a new parameter. On failure, out is left untouched.
    if (!CreateObject<RCObject2Ex<UAP_Analog, NullStruct>>(NullStruct{}, &copy, CopyOf{this})) {
      return false;
    }
    copy->NotifyChanged(kUapChangeCreated);
    if (out) *out = std::move(copy);
    return true;
  }
  uint16_t GetStep() override { return committedStep_; }

  void SetValue(float value, IAnalogConv* converter, int32_t source, bool pending) override {
    // The converter that converter_->SelectHigher returns is used for this call only; converter_
    // itself is not replaced.
    IAnalogConv* c = converter_->SelectHigher(converter);
    const AnalogStep old = TouchedStep(pending);
    pending_ = c->Clamp(value);
    pendingStep_ = c->ValueToStep(pending_);
    // A commit also overwrites the pending pair, so both readings agree afterwards, and
    // valueAsSet_ gets the unclamped input. A pending write leaves the committed pair and
    // valueAsSet_ alone.
    if (!pending) {
      valueAsSet_ = value;
      committed_ = pending_;
      committedStep_ = pendingStep_;
    }
    SetPendingFlag(pending);
    // old was taken from the same pair before the write, so only a change of step in that pair is
    // reported.
    if (TouchedStep(pending) != old) {
      UserAccessibleParameter::NotifyChanged(ComputeChangeFlags(source, pending));
    }
  }

  float GetValue(int32_t which) override {
    switch (which) {
      case 0:
        return committed_;
      case 1:
        return pending_;
      case 2:
        return valueAsSet_;
      default:
        return 0.0f;
    }
  }

  bool ParseValue(const char* text, float* out) override { return parser_->Parse(text, -1, out); }

  // A control first brings the value to its target in its direction of
  // travel; once there (or past it) it moves by steps.
  bool ApplyDelta(IPUIValue* value, bool pending) override {
    if (!value) return false;
    const AnalogStep old = TouchedStep(pending);
    int32_t a = 0;
    int32_t steps = 0;
    value->GetValues(&a, &steps);
    // Progress toward the target is judged from pending_, whichever pair this call writes.
    const float cur = pending_;
    // A control value without a target value has nothing to move to.
    float target = 0.0f;
    if (!value->ResolveFloat(converter_.get(), &target)) return false;
    // For example, with steps -1, cur -3 and target -6, cur is above the target, so reached is
    // false and the value jumps to -6. A further -1 finds -6 <= -6 and steps down one. Steps of 0
    // never count as reached, so they always set the target.
    const bool reached = (steps < 0 && cur <= target) || (steps > 0 && cur >= target);
    Ref<IUnknown> offered;
    value->GetTarget(&offered);
    IAnalogConv* conv = ControlConverter(offered.get());
    const int32_t source = value->GetOrigin();
    if (reached) {
      StepValue(steps, conv, source, pending);
    } else {
      // The qualified call skips any derived SetValue; UAP_AnalogX has already made its hold check
      // before it gets here.
      UAP_Analog::SetValue(target, conv, source, pending);
    }
    SetPendingFlag(pending);
    if (TouchedStep(pending) != old) {
      UserAccessibleParameter::NotifyChanged(ComputeChangeFlags(source, pending));
    }
    return true;
  }

  bool StepBySign(IPUIValue* value, float direction, bool pending) override {
    if (!value) return false;
    // Only the sign counts: directions of 0.3 and 40 both move one step, and 0 moves none.
    const int32_t d = direction > 0 ? 1 : direction < 0 ? -1 : 0;
    Ref<IUnknown> offered;
    value->GetTarget(&offered);
    StepValue(d, ControlConverter(offered.get()), value->GetOrigin(), pending);
    return true;
  }

  bool IsOff(bool pending) override {
    return converter_->IsOffValue(pending ? pending_ : committed_);
  }

  // A parameter without a converter could not hold a value.
  bool SetConverter(IAnalogConv* converter) override {
    if (!converter) return false;
    converter_ = converter;
    return true;
  }

 protected:
  // The target a control value offers is its converter (or nothing).
  static IAnalogConv* ControlConverter(IUnknown* offered) {
    return static_cast<IAnalogConv*>(offered);
  }

  AnalogStep TouchedStep(bool pending) const { return pending ? pendingStep_ : committedStep_; }

  // A commit that follows a pending move commits the pending value as it
  // stands instead of stepping it again.
  void StepValue(int32_t steps, IAnalogConv* converter, int32_t source, bool pending) {
    IAnalogConv* c = converter_->SelectHigher(converter);
    // Otherwise pending_ advances by AddSteps. SetValue then runs the result through Clamp and
    // ValueToStep and writes the requested pair.
    if (pending || !GetPendingFlag()) pending_ = c->AddSteps(pending_, steps);
    UAP_Analog::SetValue(pending_, c, source, pending);
  }

  // The lowest value of x's range that is not its off value.
  float LowestOnValue(IAnalogConv* x) {
    // Step 0 is used unless the converter calls it the off value; then step 1 is used.
    IAnalogConv* c = converter_->SelectHigher(x);
    float v = c->StepToValue(0);
    if (c->IsOffValue(v)) v = c->StepToValue(1);
    return v;
  }

  // GetStep reports committedStep_, and IsPendingEqualCommitted compares this step with
  // pendingStep_.
  AnalogStep committedStep_;
  AnalogStep pendingStep_;
  float valueAsSet_;
  float committed_;
  float pending_;
  // Never null: the constructor dereferences it and SetConverter refuses null.
  Ref<IAnalogConv> converter_;
  // Starts as the default analog parser; SetNameAndParser and SetCompanion replace it.
  Ref<ICPPAnalog> parser_;
};

// Also acts as the companion's change listener. The analog holds companion_, and the companion is
// advised through this object's IChangeNotification face, so the two are wired both ways.
class UAP_AnalogX : public UAP_Analog, public InterfaceImpl<IChangeNotification> {
 public:
  struct CompanionSetup {
    IUAP_OnOff* companion;
  };

  using UAP_Analog::UAP_Analog;
  using UAP_Analog::FinalRelease;

  bool Init(const CompanionSetup& setup) { return SetCompanion(setup.companion); }

  // Registration comes first, so a refusal leaves companion_ and parser_ unchanged. On success,
  // the parser is reset to the default analog one and the change is announced as a creation.
  virtual bool SetCompanion(IUAP_OnOff* companion) {
    if (!companion) return false;
    if (!companion->AdviseChange(static_cast<IChangeNotification*>(this), 0, true)) return false;
    companion_ = companion;
    parser_ = GetDefaultAnalogParamParser();
    UserAccessibleParameter::NotifyChanged(kUapChangeCreated);
    return true;
  }

  // The companion holds this parameter only through its change face: when
  // the last reference through the analog face goes, that hold is dropped
  // and the pair can be freed.
  void FinalRelease(AnalogFace*) override {
    if (companion_) companion_->AdviseChange(static_cast<IChangeNotification*>(this), 0, false);
  }

  // Formats valueAsSet_, the last committed input as given. The text therefore keeps the stored
  // level while the companion holds the readings at step 0.
  int32_t FormatValue(char* buffer, int32_t size) override {
    return parser_->Format(valueAsSet_, buffer, size);
  }

  // The companion is cloned first and the copy is paired with that clone, not with the original
  // companion. Without a companion, Clone fails.
  bool Clone(Ref<IUAP_Analog>* out) override {
    Ref<IUAP_OnOff> companionCopy;
    if (!companion_ || !companion_->Clone(&companionCopy)) return false;
    return CreateObject<RCObject2Ex<UAP_AnalogX, CompanionSetup>>(
        CompanionSetup{companionCopy.get()}, out, CopyOf{this});
  }

  uint16_t GetStep() override { return CompanionOn() ? 0 : committedStep_; }

  float GetValue(int32_t which) override {
    // Only the committed and pending readings are held at step 0; which 2 still gives the last
    // value as given.
    if (CompanionOn() && (which == 0 || which == 1)) return converter_->StepToValue(0);
    return UAP_Analog::GetValue(which);
  }

  void SetValue(float value, IAnalogConv* converter, int32_t source, bool pending) override {
    // A refused write sends a change notice through NotifyHeld but keeps the stored value, so the
    // old level reads again once the companion goes off.
    if (CompanionOn() && !MayMoveWhileOn(source)) {
      NotifyHeld(pending);
      return;
    }
    UAP_Analog::SetValue(value, converter, source, pending);
  }

  bool StepBySign(IPUIValue* value, float direction, bool pending) override {
    if (!value) return false;
    // A held step still answers true, because the control value was dealt with.
    if (CompanionOn() && !MayMoveWhileOn(value->GetOrigin())) {
      NotifyHeld(pending);
      return true;
    }
    return UAP_Analog::StepBySign(value, direction, pending);
  }

  // Stepping below the range switches the companion on; a source-5 control
  // moving up while it is on only switches it off.
  bool ApplyDelta(IPUIValue* value, bool pending) override {
    if (!value) return false;
    const int32_t source = value->GetOrigin();
    Ref<IUnknown> offered;
    value->GetTarget(&offered);
    IAnalogConv* conv = ControlConverter(offered.get());
    if (CompanionOn()) {
      // With the companion on, a source-5 control never moves the level. It switches the companion
      // off when turned upward, or when the stored level already sits above the lowest on value,
      // and it answers true in every case.
      if (source == 5) {
        int32_t a = 0;
        int32_t steps = 0;
        value->GetValues(&a, &steps);
        if (steps > 0 || LowestOnValue(conv) < (pending ? pending_ : committed_)) {
          // The companion is switched off as a commit, whatever pending says.
          companion_->SetValue(false, 5, false);
        }
        return true;
      }
      if (!MayMoveWhileOn(source)) {
        NotifyHeld(pending);
        return true;
      }
    }
    const bool r = UAP_Analog::ApplyDelta(value, pending);
    // A move that lands on the converter's off value becomes "companion on" plus the lowest on
    // value, so the level itself does not rest at off.
    if (r && IsOff(pending)) {
      companion_->SetValue(true, source, pending);
      // The qualified call skips this class's SetValue, whose hold check could refuse the write
      // once the companion reads on.
      UAP_Analog::SetValue(LowestOnValue(conv), conv, source, pending);
    }
    return r;
  }

  // IChangeNotification: a companion change is a change of the analog too,
  // but never queues it for the creator or serial lists by itself.
  bool OnChanged(int32_t, int32_t flags) override {
    // The kNotOwn bits are cleared before the notice is passed on; every other companion flag goes
    // out as this parameter's own change.
    constexpr int32_t kNotOwn = kUapChangeCreatedOrListCommit | kUapChangeNotFromSource1;
    UserAccessibleParameter::NotifyChanged(flags & ~kNotOwn);
    return true;
  }
  // OnExecute forwards the flags to ExecuteFlags, and every merge-key and object query is refused.
  bool OnExecute(int32_t flags) override { return ExecuteFlags(flags); }
  bool QueryMergeKeyOnOff(int32_t, bool, Ref<IUnknown>*) override { return false; }
  bool QueryMergeKeyAnalog(int32_t, float, Ref<IUnknown>*) override { return false; }
  bool QueryMergeKeyList(int32_t, uint16_t, Ref<IUnknown>*) override { return false; }
  bool QueryObject(int32_t, Ref<IUnknown>*) override { return false; }

 private:
  // Reads only the companion's committed value, so a companion that is on only as pending does not
  // hold the analog.
  bool CompanionOn() { return companion_ && companion_->GetValue(0); }

  // Module set-ups, group invocations, defaults and the like may move the
  // level under its mute; other controls may not.
  static bool MayMoveWhileOn(int32_t source) {
    return source == 0 || source == 1 || source == 2 || source == 3 || source == 6;
  }

  // Reports a computed change without altering state: committed for a commit, otherwise pending,
  // plus the equality marker when the pending step matches the committed one.
  void NotifyHeld(bool pending) {
    if (!pending) {
      UserAccessibleParameter::NotifyChanged(kUapChangeComputed | kUapChangeCommitted);
      return;
    }
    int32_t flags = kUapChangeComputed | kUapChangePending;
    if (IsPendingEqualCommitted()) flags |= kUapChangePendingEqualsCommitted;
    UserAccessibleParameter::NotifyChanged(flags);
  }

  // Null until SetCompanion succeeds; CompanionOn treats null as off.
  Ref<IUAP_OnOff> companion_;
};

using AnalogObject = RCObject2Ex<UAP_Analog, NullStruct>;
using AnalogXObject = RCObject2Ex<UAP_AnalogX, UAP_AnalogX::CompanionSetup>;

}  // namespace

// A null converter is refused because the constructor dereferences it. The new object is announced
// with kUapChangeCreated before out receives it, and a null out simply lets it go at return.
bool CreateUapAnalog(float value, int32_t flags, IAnalogConv* converter, Ref<IUAP_Analog>* out) {
  if (!converter) return false;
  Ref<IUAP_Analog> made;
  if (!CreateObject<AnalogObject>(NullStruct{}, &made, value, flags, converter)) return false;
  made->NotifyChanged(kUapChangeCreated);
  if (out) *out = std::move(made);
  return true;
}

bool CreateUapAnalog(float value, IAnalogConv* converter, Ref<IUAP_Analog>* out) {
  return CreateUapAnalog(value, 0, converter, out);
}

// The converter comes from GetCnvLinear with the given range, resolution and precedence; if that
// fails, no parameter is made.
bool CreateUapAnalogLinear(float value, float min, float max, float resolution,
                           int32_t precedence, int32_t flags, Ref<IUAP_Analog>* out) {
  Ref<IAnalogConv> converter;
  if (!GetCnvLinear(min, max, resolution, precedence, &converter)) return false;
  return CreateUapAnalog(value, flags, converter.get(), out);
}

bool CreateUapAnalogLinear(float value, float min, float max, float resolution,
                           int32_t precedence, Ref<IUAP_Analog>* out) {
  return CreateUapAnalogLinear(value, min, max, resolution, precedence, 0, out);
}

bool CreateUapAnalogLog(float value, float min, float max, float resolution, int32_t precedence,
                        int32_t flags, Ref<IUAP_Analog>* out) {
  Ref<IAnalogConv> converter;
  // The same as the linear form, with GetCnvLog supplying the converter.
  if (!GetCnvLog(min, max, resolution, precedence, &converter)) return false;
  return CreateUapAnalog(value, flags, converter.get(), out);
}

bool CreateUapAnalogLog(float value, float min, float max, float resolution, int32_t precedence,
                        Ref<IUAP_Analog>* out) {
  return CreateUapAnalogLog(value, min, max, resolution, precedence, 0, out);
}

bool CreateUapAnalogX(float value, int32_t flags, IAnalogConv* converter, IUAP_OnOff* companion,
                      Ref<IUAP_Analog>* out) {
  // No kUapChangeCreated is sent here; the companion travels in the CompanionSetup given to
  // CreateObject.
  if (!converter) return false;
  return CreateObject<AnalogXObject>(UAP_AnalogX::CompanionSetup{companion}, out, value, flags,
                                     converter);
}

bool CreateUapAnalogX(float value, IAnalogConv* converter, IUAP_OnOff* companion,
                      Ref<IUAP_Analog>* out) {
  return CreateUapAnalogX(value, 0, converter, companion, out);
}

bool CreateUapAnalogXLinear(float value, float min, float max, float resolution,
                            int32_t precedence, int32_t flags, IUAP_OnOff* companion,
                            Ref<IUAP_Analog>* out) {
  Ref<IAnalogConv> converter;
  // The companion is passed through unchecked to CreateUapAnalogX along with the new linear
  // converter.
  if (!GetCnvLinear(min, max, resolution, precedence, &converter)) return false;
  return CreateUapAnalogX(value, flags, converter.get(), companion, out);
}

bool CreateUapAnalogXLinear(float value, float min, float max, float resolution,
                            int32_t precedence, IUAP_OnOff* companion, Ref<IUAP_Analog>* out) {
  return CreateUapAnalogXLinear(value, min, max, resolution, precedence, 0, companion, out);
}

bool CreateUapAnalogXLog(float value, float min, float max, float resolution, int32_t precedence,
                         int32_t flags, IUAP_OnOff* companion, Ref<IUAP_Analog>* out) {
  Ref<IAnalogConv> converter;
  if (!GetCnvLog(min, max, resolution, precedence, &converter)) return false;
  return CreateUapAnalogX(value, flags, converter.get(), companion, out);
}

bool CreateUapAnalogXLog(float value, float min, float max, float resolution, int32_t precedence,
                         IUAP_OnOff* companion, Ref<IUAP_Analog>* out) {
  return CreateUapAnalogXLog(value, min, max, resolution, precedence, 0, companion, out);
}
