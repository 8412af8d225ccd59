#pragma once
// The machinery every parameter kind shares: listeners, gathered change
// flags, pending feedback messages, the name, and the entries of the
// feedback, creator and serial update lists. A kind class derives from
// UserAccessibleParameter and gives the object its typed face through
// UapFaceImpl, which answers the shared operations of the face from here:
//
//   class UAP_OnOff : public UserAccessibleParameter,
//                     public InterfaceImpl<UapFaceImpl<IUAP_OnOff, UAP_OnOff>> { ... };
//
// The kind supplies GetKind, GetTypedInterface, CreateAction,
// SetNameAndParser, IsSelector and the three own virtuals below.

#include <cstdint>
#include <utility>
#include <vector>

#include "config/message_buffer.h"
#include "config/name.h"
#include "control/message_formatter.h"
#include "framework/rc_object.h"
#include "framework/update_lists.h"
#include "params/user_accessible_parameter.h"

struct IFeedbackToAction;

using UapCreatorEntry = LinkEntry<IUpdateListEntry2, UAPParamUpdateListCreator>;
using UapFeedbackEntry = LinkEntry<IUpdateListEntry, UAPFeedbackList>;
using UapSerialEntry = LinkEntry<IUpdateListEntry2, UAPParamUpdateListSerial>;

class UserAccessibleParameter
    : public RCObjectRootEx<RCObjectSingleThreadModel>,
      public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, UapCreatorEntry>,
      public InterfaceImpl4<UapFeedbackEntry, IUpdateListEntry, UapSerialEntry,
                            IUpdateListEntry2> {
 public:
  // Runs when the creator list lets the parameter go: what was gathered for
  // the last text goes with it.
  void FinalRelease(UapCreatorEntry* face) override;

  // Kind-specific: a feedback value of the committed value (the pending one
  // with flag 0x2) to every feedback listener.
  virtual bool FireFeedback(int32_t flags) = 0;
  // Kind-specific: the committed value as text, no NUL; its length, 0 when
  // it does not fit.
  virtual int32_t FormatValue(char* buffer, int32_t size) = 0;
  virtual bool IsPendingEqualCommitted() = 0;

  // The shared operations of IUserAccessibleParameter.
  bool AdviseChange(IChangeNotification* listener, int32_t cookie, bool add);
  bool AdviseFeedback(IFeedbackToAction* listener, bool add);
  bool SetFeedbackMessage(int32_t kind, IMessageFormatter* message);
  bool WriteText(bool valueOnly, IRenderingScheme* buffer);
  bool ExecuteFlags(int32_t flags);
  void NotifyChanged(int32_t flags);
  bool GetSerialEntry(Ref<IUpdateListEntry2>* out);
  bool QueryListenerObject(Ref<IUnknown>* out);

  // The update-list faces.
  bool GetEntry(Ref<IUpdateListEntry>* payload) override;
  bool GetEntry(Ref<IUpdateListEntry2>* payload) override;
  bool Execute(bool* result) override;
  bool Execute(IRenderingScheme* buffer) override;

  int32_t GetCreateFlags() const { return createFlags_; }

 protected:
  explicit UserAccessibleParameter(int32_t createFlags);
  // What a copy takes over: gathered flags, pending messages, create flags,
  // name and pending flag; listeners and list links stay behind.
  UserAccessibleParameter(const UserAccessibleParameter& other);
  ~UserAccessibleParameter() override;

  // The flags of a change from source, computed after the value moved.
  int32_t ComputeChangeFlags(int32_t source, bool pending);
  void SetName(IName2* name) { name_ = name; }
  IName2* GetName() const { return name_.get(); }
  bool GetPendingFlag() const { return pendingFlag_; }
  void SetPendingFlag(bool pending) { pendingFlag_ = pending; }

  template <class F>
  void ForEachFeedbackListener(F&& call);
  template <class F>
  bool FindInChangeListeners(F&& ask);

 private:
  struct ChangeListener {
    Ref<IChangeNotification> listener;
    int32_t cookie;
  };

  void FeedbackPass();

  int32_t accumulated_ = 0;
  Ref<IMessageFormatter> pendingMessages_[2];
  int32_t createFlags_;
  std::vector<ChangeListener> changeListeners_;
  std::vector<Ref<IFeedbackToAction>> feedbackListeners_;
  Ref<IName2> name_;
  bool pendingFlag_ = false;
};

// Listeners may come and go while they are being called (the contract says
// they must not, but a parameter must not crash or skip one when they do):
// each pass walks a copy of the list that holds every listener it calls.
template <class F>
void UserAccessibleParameter::ForEachFeedbackListener(F&& call) {
  if (feedbackListeners_.empty()) return;
  const std::vector<Ref<IFeedbackToAction>> listeners = feedbackListeners_;
  for (const Ref<IFeedbackToAction>& listener : listeners) call(listener.get());
}

template <class F>
bool UserAccessibleParameter::FindInChangeListeners(F&& ask) {
  if (changeListeners_.empty()) return false;
  const std::vector<ChangeListener> listeners = changeListeners_;
  for (const ChangeListener& entry : listeners) {
    if (ask(entry.listener.get(), entry.cookie)) return true;
  }
  return false;
}

// The shared operations of a typed face I, answered by the kind class Kind
// (which derives from UserAccessibleParameter).
template <class I, class Kind>
class UapFaceImpl : public I {
 public:
  bool AdviseChange(IChangeNotification* listener, int32_t cookie, bool add) override {
    return Base()->UserAccessibleParameter::AdviseChange(listener, cookie, add);
  }
  bool AdviseFeedback(IFeedbackToAction* listener, bool add) override {
    return Base()->UserAccessibleParameter::AdviseFeedback(listener, add);
  }
  bool SetFeedbackMessage(int32_t kind, IMessageFormatter* message) override {
    return Base()->UserAccessibleParameter::SetFeedbackMessage(kind, message);
  }
  bool WriteText(bool valueOnly, IRenderingScheme* buffer) override {
    return Base()->UserAccessibleParameter::WriteText(valueOnly, buffer);
  }
  bool Execute(int32_t flags) override {
    return Base()->UserAccessibleParameter::ExecuteFlags(flags);
  }
  void NotifyChanged(int32_t flags) override {
    Base()->UserAccessibleParameter::NotifyChanged(flags);
  }
  bool GetSerialEntry(Ref<IUpdateListEntry2>* out) override {
    return Base()->UserAccessibleParameter::GetSerialEntry(out);
  }
  bool QueryListenerObject(Ref<IUnknown>* out) override {
    return Base()->UserAccessibleParameter::QueryListenerObject(out);
  }

 private:
  UserAccessibleParameter* Base() { return static_cast<Kind*>(this); }
};

// The null name every parameter carries until it is named: no text and no
// flag for any rendering kind, so an unnamed parameter renders nothing.
IName2* GetDummyName2();
