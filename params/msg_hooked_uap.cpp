/*
 * Wraps a user-accessible parameter so that its feedback messages carry the wrapper's own text
 * before they reach the wrapper's single listener. On creation a wrapper fetches the parameter's
 * typed face for its kind and registers itself as the parameter's feedback listener. Value calls
 * go to that typed face and the other calls go to the parameter, while feedback comes back through
 * OnFeedbackMessage and Rewrite to the listener. The parameter holds the wrapper through its
 * listener list and the wrapper holds the parameter, so FinalRelease unhooks to break that cycle.
 * On/off wrappers pick their text by the current value; analog and list wrappers pick it by the
 * incoming formatter kind.
 */
#include "params/msg_hooked_uap.h"

#include "control/feedback_value.h"
#include "control/message_formatter.h"
#include "framework/rc_object.h"

namespace {

// The part every wrapper shares: the wrapped parameter, the one listener of
// the wrapper's feedback, and the face through which the wrapped parameter
// reports.
class MsgHookedUAP : public RCObjectRootEx<RCObjectSingleThreadModel>,
                     public InterfaceImpl<IFeedbackToAction> {
 public:
  // The listener is copied first so that it stays referenced even if the call replaces listener_.
  bool OnFeedbackValue(IFeedbackValue* value) override {
    Ref<IFeedbackToAction> listener = listener_;
    if (!listener) return true;
    return listener->OnFeedbackValue(value);
  }

  // A null message or a failed rewrite returns false; with no listener the rewritten message is
  // dropped and true is returned.
  bool OnFeedbackMessage(IFeedbackMessage* message) override {
    if (!message) return false;
    Ref<IFeedbackMessage> passed;
    if (!Rewrite(message, &passed)) return false;
    Ref<IFeedbackToAction> listener = listener_;
    if (!listener) return true;
    return listener->OnFeedbackMessage(passed.get());
  }

 protected:
  // The message to pass on: the incoming one or one made with the wrapper's
  // formatter; false when that cannot be made.
  virtual bool Rewrite(IFeedbackMessage* message, Ref<IFeedbackMessage>* out) = 0;

  // A new message of the incoming kind and value with formatter; the
  // incoming one when there is no formatter.
  static bool WithFormatter(IFeedbackMessage* message, int32_t kind,
                            IMessageFormatter* formatter, Ref<IFeedbackMessage>* out) {
    if (!formatter) {
      *out = message;
      return true;
    }
    return CreateFeedbackMessage(kind, formatter, message->GetValue(), out);
  }

  // This is the IFeedbackToAction base of this object, the pointer both registered with and
  // removed from the parameter; both calls must pass the same one.
  IFeedbackToAction* FeedbackFace() { return static_cast<IFeedbackToAction*>(this); }

  // uap_ is set only after the parameter accepts the registration, so a failed Hook leaves nothing
  // for Unhook to remove.
  bool Hook(IUserAccessibleParameter* uap) {
    if (!uap->AdviseFeedback(FeedbackFace(), true)) return false;
    uap_ = uap;
    return true;
  }

  // Moving uap_ out clears the member before the call, so a second Unhook finds nothing, and the
  // local copy keeps the parameter alive through the removal.
  void Unhook() {
    Ref<IUserAccessibleParameter> uap = std::move(uap_);
    if (uap) uap->AdviseFeedback(FeedbackFace(), false);
  }

  Ref<IUserAccessibleParameter> uap_;
  Ref<IFeedbackToAction> listener_;
};

// The typed face I of kind Kind over the shared part: everything but the
// feedback listener and the messages goes to the wrapped parameter.
template <class I, int32_t Kind>
class MsgHookedUAP_Typed : public MsgHookedUAP,
                           public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, I> {
 public:
  // Creation arguments: message is the main text, second is the off text, and secondFormatter is
  // the formatter the analog and list wrappers use for other kinds.
  struct Setup {
    IUserAccessibleParameter* uap;
    const char* message;
    const char* second;  // on/off: the off text
    IMessageFormatter* secondFormatter;
  };

  // The users are gone: leave the wrapped parameter, which ends the cycle
  // between its listener list and this wrapper.
  void FinalRelease(I*) override {
    typed_.Reset();
    Unhook();
  }

  // Reports the wrapped parameter's kind, and falls back to Kind once unhooked.
  int32_t GetKind() override { return uap_ ? uap_->GetKind() : Kind; }
  HRESULT GetTypedInterface(int32_t kind, Ref<IUnknown>* out) override {
    // Only the wrapper's own kind is offered, and the face handed out is the wrapper itself, not
    // the wrapped parameter's face.
    if (kind != Kind) return E_NOINTERFACE;
    if (out) *out = static_cast<IUnknown*>(static_cast<I*>(this));
    return S_OK;
  }
  // The caller's target is replaced by the wrapper, so that the action
  // reaches the value through it.
  bool CreateAction(const char* text, IUserAccessibleParameter*, Ref<IAction>* out) override {
    return uap_ && uap_->CreateAction(text, static_cast<I*>(this), out);
  }
  bool AdviseChange(IChangeNotification* listener, int32_t cookie, bool add) override {
    return uap_ && uap_->AdviseChange(listener, cookie, add);
  }
  // Keeps just one listener: adding replaces it and removing clears it, whatever listener is
  // passed; the wrapped parameter is not involved.
  bool AdviseFeedback(IFeedbackToAction* listener, bool add) override {
    if (add) {
      listener_ = listener;
    } else {
      listener_ = nullptr;
    }
    return true;
  }
  bool FireFeedback(int32_t flags) override { return uap_ && uap_->FireFeedback(flags); }
  // Returns false; the texts come only from the Setup.
  bool SetFeedbackMessage(int32_t, IMessageFormatter*) override { return false; }
  bool WriteText(bool valueOnly, IRenderingScheme* buffer) override {
    return uap_ && uap_->WriteText(valueOnly, buffer);
  }
  bool SetNameAndParser(IName2* name, ICustomParamParser* parser) override {
    return uap_ && uap_->SetNameAndParser(name, parser);
  }
  bool Execute(int32_t flags) override { return uap_ && uap_->Execute(flags); }
  void NotifyChanged(int32_t flags) override {
    if (uap_) uap_->NotifyChanged(flags);
  }
  bool IsSelector() override { return uap_ && uap_->IsSelector(); }
  bool GetSerialEntry(Ref<IUpdateListEntry2>* out) override {
    return uap_ && uap_->GetSerialEntry(out);
  }
  bool QueryListenerObject(Ref<IUnknown>* out) override {
    return uap_ && uap_->QueryListenerObject(out);
  }

 protected:
  ~MsgHookedUAP_Typed() override {
    // Still holding the parameter here means it never listed this wrapper
    // (it would keep the wrapper alive otherwise): nothing to unregister.
    typed_.Reset();
    uap_.Reset();
    listener_.Reset();
  }

  // Fails on a null parameter or on one without a typed face of Kind. typed_ is set before Hook,
  // so after a failed Hook it is left for the destructor to drop.
  bool Attach(IUserAccessibleParameter* uap) {
    if (!uap) return false;
    Ref<IUnknown> face;
    if (uap->GetTypedInterface(Kind, &face) != S_OK || !face) return false;
    typed_ = static_cast<I*>(face.get());
    return Hook(uap);
  }

  Ref<I> typed_;
};

class MsgHookedUAP_OnOff : public MsgHookedUAP_Typed<IUAP_OnOff, kUapKindOnOff> {
 public:
  // Attach comes first, so a formatter failure returns false with the parameter already hooked.
  bool Init(const Setup& setup) {
    if (!Attach(setup.uap)) return false;
    return CreateMessageFormatterText(setup.message, &onMessage_) &&
           CreateMessageFormatterText(setup.second, &offMessage_);
  }

  // Cloning a wrapper reports false.
  bool Clone(Ref<IUAP_OnOff>*) override { return false; }
  void SetValue(bool value, int32_t source, bool pending) override {
    if (typed_) typed_->SetValue(value, source, pending);
  }
  bool GetValue(int32_t which) override { return typed_ && typed_->GetValue(which); }
  bool ParseValue(const char* text, int32_t* code) override {
    return typed_ && typed_->ParseValue(text, code);
  }
  bool QueryChangeListeners(bool, Ref<IUnknown>*) override { return false; }

 protected:
  ~MsgHookedUAP_OnOff() override = default;

  // Only messages whose formatter kind is 1 are rewritten; the on or off text is chosen from the
  // value read at index 0 when the feedback arrives, and other kinds pass unchanged.
  bool Rewrite(IFeedbackMessage* message, Ref<IFeedbackMessage>* out) override {
    Ref<IMessageFormatter> incoming;
    if (message->GetFormatter(&incoming) != 1) {
      *out = message;
      return true;
    }
    // Without a typed face the value counts as off.
    const bool on = typed_ && typed_->GetValue(0);
    return CreateFeedbackMessage(1, on ? onMessage_.get() : offMessage_.get(),
                                 message->GetValue(), out);
  }

 private:
  Ref<IMessageFormatter> onMessage_;
  Ref<IMessageFormatter> offMessage_;
};

// The analog and list wrappers: kind 0 takes the message text, any other
// kind the second formatter.
template <class I, int32_t Kind>
class MsgHookedUAP_WithMessage : public MsgHookedUAP_Typed<I, Kind> {
 public:
  using Setup = typename MsgHookedUAP_Typed<I, Kind>::Setup;

  bool Init(const Setup& setup) {
    // Referenced for the wrapper's lifetime; it may be null, and then messages of other kinds pass
    // unchanged.
    secondMessage_ = setup.secondFormatter;
    if (!this->Attach(setup.uap)) return false;
    return CreateMessageFormatterText(setup.message, &message_);
  }

 protected:
  ~MsgHookedUAP_WithMessage() override = default;

  // A kind-0 message becomes a new message with the main text and the incoming value; a kind-2
  // message with no second formatter is passed on as it is.
  bool Rewrite(IFeedbackMessage* message, Ref<IFeedbackMessage>* out) override {
    Ref<IMessageFormatter> incoming;
    const int32_t kind = message->GetFormatter(&incoming);
    IMessageFormatter* formatter = kind == 0 ? message_.get() : secondMessage_.get();
    return this->WithFormatter(message, kind, formatter, out);
  }

 private:
  Ref<IMessageFormatter> message_;
  Ref<IMessageFormatter> secondMessage_;
};

class MsgHookedUAP_Analog : public MsgHookedUAP_WithMessage<IUAP_Analog, kUapKindAnalog> {
 public:
  bool Clone(Ref<IUAP_Analog>*) override { return false; }
  // Unhooked wrappers report step 0 and value 0.0.
  uint16_t GetStep() override { return typed_ ? typed_->GetStep() : 0; }
  void SetValue(float value, IAnalogConv* converter, int32_t source, bool pending) override {
    if (typed_) typed_->SetValue(value, converter, source, pending);
  }
  float GetValue(int32_t which) override { return typed_ ? typed_->GetValue(which) : 0.0f; }
  bool ParseValue(const char* text, float* out) override {
    return typed_ && typed_->ParseValue(text, out);
  }
  bool ApplyDelta(IPUIValue* value, bool pending) override {
    return typed_ && typed_->ApplyDelta(value, pending);
  }
  bool StepBySign(IPUIValue* value, float direction, bool pending) override {
    return typed_ && typed_->StepBySign(value, direction, pending);
  }
  bool IsOff(bool pending) override { return typed_ && typed_->IsOff(pending); }
  bool SetConverter(IAnalogConv* converter) override {
    return typed_ && typed_->SetConverter(converter);
  }

 protected:
  ~MsgHookedUAP_Analog() override = default;
};

class MsgHookedUAP_List : public MsgHookedUAP_WithMessage<IUAP_List, kUapKindList> {
 public:
  bool Clone(Ref<IUAP_List>*) override { return false; }
  void SetIndex(uint16_t index, int32_t source, bool pending) override {
    if (typed_) typed_->SetIndex(index, source, pending);
  }
  void StepIndex(int32_t delta, int32_t source, bool pending) override {
    if (typed_) typed_->StepIndex(delta, source, pending);
  }
  // An unhooked list reports index 0.
  uint16_t GetIndex(int32_t which) override { return typed_ ? typed_->GetIndex(which) : 0; }
  bool ParseValue(const char* text, uint16_t* index) override {
    return typed_ && typed_->ParseValue(text, index);
  }

 protected:
  ~MsgHookedUAP_List() override = default;
};

template <class T, class I>
bool MakeWrapper(const typename T::Setup& setup, Ref<I>* out) {
  return CreateObject<RCObject2Ex<T, NullStruct>>(setup, out);
}

}  // namespace

bool CreateMsgHookedUapOnOff(IUserAccessibleParameter* uap, const char* onMessage,
                             const char* offMessage, Ref<IUAP_OnOff>* out) {
  // The on text goes into message and the off text into second; there is no second formatter.
  return MakeWrapper<MsgHookedUAP_OnOff>({uap, onMessage, offMessage, nullptr}, out);
}

bool CreateMsgHookedUapAnalog(IUserAccessibleParameter* uap, const char* message,
                              IMessageFormatter* secondFormatter, Ref<IUAP_Analog>* out) {
  return MakeWrapper<MsgHookedUAP_Analog>({uap, message, nullptr, secondFormatter}, out);
}

bool CreateMsgHookedUapList(IUserAccessibleParameter* uap, const char* message,
                            IMessageFormatter* secondFormatter, Ref<IUAP_List>* out) {
  return MakeWrapper<MsgHookedUAP_List>({uap, message, nullptr, secondFormatter}, out);
}

// Chooses the wrapper by the parameter's kind: only analog and list parameters are wrapped, and
// anything else returns false. With a null out the wrapper is still created and then released when
// the local reference goes.
bool CreateMsgHookedUap(IUserAccessibleParameter* uap, const char* message,
                        IMessageFormatter* secondFormatter, Ref<IUserAccessibleParameter>* out) {
  if (!uap) return false;
  switch (uap->GetKind()) {
    case kUapKindAnalog: {
      Ref<IUAP_Analog> made;
      if (!CreateMsgHookedUapAnalog(uap, message, secondFormatter, &made)) return false;
      if (out) *out = std::move(made);
      return true;
    }
    case kUapKindList: {
      Ref<IUAP_List> made;
      if (!CreateMsgHookedUapList(uap, message, secondFormatter, &made)) return false;
      if (out) *out = std::move(made);
      return true;
    }
    default:
      return false;
  }
}
