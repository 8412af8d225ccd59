#pragma once
// A processing parameter set: the user-accessible parameters behind one
// module parameter, each in a numbered slot, with fixed ranges. The DSP
// modules' parameter writers listen to a set and receive its converted value
// whenever one of its parameters changes.
//
// A set listens to each of its parameters (cookie = slot) and holds them,
// while the parameters hold the set's change-listener face: the cycle is
// broken when the last reference through IProcessingParameterSet goes, at
// which point the set unregisters from and drops every parameter. Listeners
// are not dropped then: whoever advised one removes it again.

#include <cstdint>
#include <vector>

#include "config/enumerator.h"
#include "control/message_formatter.h"
#include "framework/rc_object.h"
#include "framework/update_lists.h"
#include "io/param_writer.h"
#include "params/user_accessible_parameter.h"

struct IMessageList;

struct IProcessingParameterSet : IUnknown {
  // The parameter in slot; false for an empty slot or one beyond the end
  // (*out is then null).
  virtual bool GetUap(int32_t slot, Ref<IUserAccessibleParameter>* out) = 0;
  // The parameters of the non-empty slots, in slot order.
  virtual bool EnumUaps(Ref<IEnumXXX<IUserAccessibleParameter>>* out) = 0;
  // add appends the writer (also one already present); otherwise the first
  // equal entry goes. Always true.
  virtual bool AdviseChange(IParamWriter* listener, bool add) = 0;
  // Queues the set for the next parameter-update pass; a queued set stays
  // where it is.
  virtual void QueueUpdate() = 0;
  virtual void SetFeedbackMessageAll(int32_t kind, IMessageFormatter* message) = 0;
  // The display formatter a module offers for the whole set; only the gain
  // and input-trait sets keep it.
  virtual void SetCompanion(IMessageFormatter* message) = 0;
  // Reports every parameter as changed once more.
  virtual void NotifyAllChanged() = 0;

 protected:
  ~IProcessingParameterSet() = default;
};

using PPSUpdateEntry = LinkEntry<IUpdateListEntry, PPSUpdateList>;

// The common class of every set. A set class derives from it, adds its own
// fields and an Init(const S&) that creates its parameters and places them
// with SetUap; it is made through RCObject2Ex<Class, S>.
class ProcessingParameterSet
    : public RCObjectRootEx<RCObjectSingleThreadModel>,
      public InterfaceImplWithFinalRelease<RCObjectSingleThreadModel, IProcessingParameterSet>,
      public InterfaceImpl3<IChangeNotification, PPSUpdateEntry, IUpdateListEntry> {
 public:
  // Runs when the last reference through IProcessingParameterSet goes.
  void FinalRelease(IProcessingParameterSet* face) override;

  // IProcessingParameterSet
  bool GetUap(int32_t slot, Ref<IUserAccessibleParameter>* out) override;
  bool EnumUaps(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override;
  bool AdviseChange(IParamWriter* listener, bool add) override;
  void QueueUpdate() override;
  void SetFeedbackMessageAll(int32_t kind, IMessageFormatter* message) override;
  void SetCompanion(IMessageFormatter* message) override;
  void NotifyAllChanged() override;

  // IChangeNotification; the cookie is the slot of the parameter calling.
  bool OnChanged(int32_t cookie, int32_t flags) override;
  bool OnExecute(int32_t flags) override;
  bool QueryMergeKeyOnOff(int32_t cookie, bool value, Ref<IUnknown>* key) override;
  bool QueryMergeKeyAnalog(int32_t cookie, float value, Ref<IUnknown>* key) override;
  bool QueryMergeKeyList(int32_t cookie, uint16_t index, Ref<IUnknown>* key) override;
  bool QueryObject(int32_t cookie, Ref<IUnknown>* object) override;

  // The update-list faces: a queued set only marks that a value changed;
  // its listeners do the writing.
  bool GetEntry(Ref<IUpdateListEntry>* payload) override;
  bool Execute(bool* result) override;

  // What the set's parameters have reported since creation (ORed change
  // flags); nothing in the base reads or clears it.
  int32_t GetPendingChangeFlags() const { return pendingFlags_; }

  // Hands value to every listener's Write; true without listeners, else the
  // OR of their answers (all are called).
  bool WriteToListeners(const void* value, uint32_t size, int32_t flag);

 protected:
  ProcessingParameterSet() = default;
  ~ProcessingParameterSet() override;

  // Puts uap (not null) in slot, growing the slots as needed, and listens to
  // it with the slot as cookie. Always true.
  bool SetUap(int32_t slot, IUserAccessibleParameter* uap);
  // Stops listening to every parameter and empties the slots.
  void ReleaseUaps();

  IChangeNotification* ChangeFace() { return static_cast<IChangeNotification*>(this); }
  // The parameter in slot without a reference, or null.
  IUserAccessibleParameter* SlotAt(int32_t slot) const;

  // The formatters the gain, input-trait and speaker-EQ sets keep.
  Ref<IMessageFormatter> valueMessage_;
  Ref<IMessageFormatter> titleMessage_;

 private:
  template <class F>
  bool AskListeners(F&& ask);

  std::vector<Ref<IUserAccessibleParameter>> slots_;
  std::vector<Ref<IParamWriter>> listeners_;
  int32_t pendingFlags_ = 0;
};

// The filter band types, by type code: the keyword table the filter families
// read a band's type with.
inline constexpr int32_t kFilterBandTypeCount = 7;
extern const char* const FilterBandType[kFilterBandTypeCount];

// The display names of the crossover filter types and of the filter band
// types, by type code; shared by every set, built on first use. No reference
// is added for the caller; null only when a list cannot be built.
IMessageList* GetCrossoverTypeNames();
IMessageList* GetFilterTypeNames();
// Drops both lists; the next use builds them again.
void ReleaseProcessingPSNameLists();
