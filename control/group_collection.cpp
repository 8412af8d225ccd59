/*
 * Builds the group objects behind group words. A collection maps each word to a name. A name keeps
 * one entry per preset, and names with masters also own their master parameters. An entry keeps
 * members, and each member ties one row of module parameters (the n-th parameter of every grouped
 * module) either to a master or to each other. A master change reaches the name as a change
 * notification, goes to the current preset's entry, and then to the member at the same index,
 * which moves its followers; follower changes come back through the member. Names enlist in update
 * lists to write feedback texts, and synchronous names route pending master values.
 */
#include "control/group_collection.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "config/keyword_match.h"
#include "config/trace_log.h"
#include "control/message_formatter.h"
#include "framework/update_lists.h"
#include "params/analog_conv.h"
#include "params/uap_accessors.h"

namespace {

using ST = RCObjectSingleThreadModel;

// Source codes passed to SetValue and SetIndex: master resets, group moves of followers, copies
// from a follower, and moves that keep a source-3 origin.
constexpr int32_t kSourceMaster = 0;
constexpr int32_t kSourceGroup = 1;
constexpr int32_t kSourceFollower = 2;
constexpr int32_t kSourceKind3 = 3;
// Selectors passed to GetValue and GetIndex: the value as set, the committed value, and the
// pending (preview) value.
constexpr int32_t kValueAsSet = 2;
constexpr int32_t kCommitted = 0;
constexpr int32_t kPendingValue = 1;
// Largest custom value, in bytes, that a synchronous member copies from its master.
constexpr int32_t kMaxCustomSize = 512;
// Capacity of the text buffer a master writes its value into before routing or feedback.
constexpr uint32_t kValueTextSize = 51;
// Passed to GetCnvLinearX together with the range's ends and step.
constexpr float kGainOffValue = -999.0f;
// Member slots of a gain entry. The gain name uses the same numbers as the cookies of its level
// and mute masters, so each master's change reaches the member in its slot.
constexpr int32_t kLevelSlot = 0;
constexpr int32_t kMuteSlot = 1;
// Keyword lists for FindKeyword; the index of a match is used as the item index (0 level, 1 mute).
constexpr const char* kGainItems[] = {"1\nGAIN\nGain\nLEVEL\nLevel", "2\nMUTE\nMute"};
constexpr const char* kSelectorItems[] = {"3\nSELECTOR\nSelector"};
constexpr const char kNothingToDo[] = "Nothing to do when Group-master changes.\n";

// Writes a formatted group text into the scheme, all of it or nothing: the
// area must hold the name plus the reserve, and the finished text must fit
// both the area and the formatting buffer.
bool WriteGroupText(IRenderingScheme* scheme, int32_t nameLength, int32_t reserve, const char* format, ...)
    VELMIRA_PRINTF_FORMAT(4, 5);
// The reserve is checked before any formatting. With 30 bytes free, a 12-byte name and a reserve
// of 21, the write is refused even when the finished text would be shorter. Only the n formatted
// bytes are copied, without the terminator, and Commit receives that count.
bool WriteGroupText(IRenderingScheme* scheme, int32_t nameLength, int32_t reserve, const char* format, ...) {
  char* area = nullptr;
  int32_t free = scheme->GetWriteArea(&area);
  if (!area || free < nameLength + reserve) return false;
  char text[kGroupNameBufferSize];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // A negative n is a formatting error, and n >= sizeof(text) means vsnprintf truncated. In either
  // case nothing is written.
  if (n < 0 || static_cast<uint32_t>(n) >= sizeof(text) || n > free) return false;
  std::memcpy(area, text, static_cast<size_t>(n));
  return scheme->Commit(n);
}

// The name text of a rendering kind; false (nothing usable) when it does not
// fit the buffer.
bool GetGroupNameText(IName2* name, uint32_t kind, char (&buffer)[kGroupNameBufferSize], int32_t* length) {
  int32_t n = name->GetName(kind, buffer, static_cast<int32_t>(sizeof(buffer)));
  // A length equal to the buffer size or larger means the name did not fit with its terminator. A
  // length of 0 or less leaves nothing to write.
  if (n <= 0 || n >= static_cast<int32_t>(sizeof(buffer))) return false;
  *length = n;
  return true;
}

// ---------------------------------------------------------------- members

class GroupMemberBase : public RCObjectRootEx<ST>,
                        public InterfaceImplWithFinalRelease<ST, IGroupMember>,
                        public InterfaceImpl<IChangeNotification> {
 public:
  // Marks text index 0 due before writing, so a render pass writes that kind even when no change
  // flagged it. Members without their own WriteFeedback write nothing.
  bool RenderFeedback(IRenderingScheme* scheme) override {
    pendingText_[0] = true;
    return WriteFeedback(scheme);
  }
  bool WriteFeedback(IRenderingScheme*) override { return true; }

  bool OnExecute(int32_t) override { return false; }
  bool QueryMergeKeyOnOff(int32_t, bool, Ref<IUnknown>*) override { return false; }
  bool QueryMergeKeyAnalog(int32_t, float, Ref<IUnknown>*) override { return false; }
  bool QueryMergeKeyList(int32_t, uint16_t, Ref<IUnknown>*) override { return false; }
  bool QueryObject(int32_t, Ref<IUnknown>*) override { return false; }

 protected:
  virtual ~GroupMemberBase() = default;

  // Members act only while their entry's preset is the name's current one. With no owner they
  // never act.
  bool IsOwnerActive() { return owner_ && owner_->IsActive(); }
  // Only changes flagged kUapChangeNotFromSource1 make text due, and they make both kinds due at
  // once.
  void NoteFlags(int32_t flags) {
    if (flags & kUapChangeNotFromSource1) pendingText_[0] = pendingText_[1] = true;
  }
  // The rendering kind whose text is due, clearing its flag; -1 for none.
  int32_t TakePendingKind(IRenderingScheme* scheme) {
    int32_t kind = scheme->GetKind();
    // The kind is used directly as an index into pendingText_, so only these two kinds are
    // accepted. Clearing the flag means each due text is written once.
    if (kind != kRenderControlPanel && kind != kRenderSerialCommand) return -1;
    if (!pendingText_[kind]) return -1;
    pendingText_[kind] = false;
    return kind;
  }
  // The due rendering kind with the group's name text of that kind; -1 when
  // nothing is due or the name does not fit.
  int32_t TakeDueName(IRenderingScheme* scheme, IName2* name, char (&text)[kGroupNameBufferSize], int32_t* length) {
    int32_t kind = TakePendingKind(scheme);
    if (kind < 0 || !GetGroupNameText(name, static_cast<uint32_t>(kind), text, length)) return -1;
    return kind;
  }
  // Writes the master's value for the text kind now due: the control
  // panel's "GROUP{name>item=value};" or the plain "\"name\">item=value;",
  // each with the room its reader asks for beyond the name.
  void WriteMasterFeedback(IRenderingScheme* scheme, IName2* name, char item, const char* value,
                           int32_t panelReserve, int32_t plainReserve) {
    char text[kGroupNameBufferSize];
    int32_t length = 0;
    // Nothing is written when no text is due or the name does not fit. WriteGroupText's answer is
    // not checked, and the due flag has already been cleared, so a refused line is not written
    // again.
    int32_t kind = TakeDueName(scheme, name, text, &length);
    if (kind < 0) return;
    if (kind == kRenderControlPanel) {
      WriteGroupText(scheme, length, panelReserve, "GROUP{%s>%c=%s};", text, item, value);
    } else {
      WriteGroupText(scheme, length, plainReserve, "\"%s\">%c=%s;", text, item, value);
    }
  }

  // The entry whose IsActive gates every follower reaction; AddFollowers sets it.
  Ref<IGroupCheckActive1> owner_;
  // Set while a member copies values around, so notifications that arrive during its own copies
  // return early.
  bool busy_ = false;
  // Due flags, one per rendering kind, indexed by the scheme's kind.
  bool pendingText_[2] = {false, false};
};

template <class T>
class GroupMember : public GroupMemberBase {
 public:
  // Converts and registers the followers; false when one is of another kind.
  bool AddFollowers(IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end,
                    IGroupCheckActive1* owner) {
    owner_ = owner;
    for (auto it = first; it != end; ++it) {
      Ref<T> typed;
      // Each pointer must be non-null and of the member's kind. At the first failure the method
      // stops without advising any follower.
      if (!*it || !GetUapTypedFace(*it, &typed)) return false;
      followers_.push_back(std::move(typed));
    }
    // Advising waits until every follower is converted. The cookie is the follower's position, and
    // Follower(i) maps it back in OnChanged.
    for (size_t i = 0; i < followers_.size(); ++i) {
      followers_[i]->AdviseChange(static_cast<IChangeNotification*>(this), static_cast<int32_t>(i), true);
    }
    return true;
  }

  // Unadvises with the same cookies AddFollowers used, then drops the followers.
  void FinalRelease(IGroupMember*) override {
    for (size_t i = 0; i < followers_.size(); ++i) {
      followers_[i]->AdviseChange(static_cast<IChangeNotification*>(this), static_cast<int32_t>(i), false);
    }
    followers_.clear();
  }

 protected:
  // Null for a cookie outside the follower list; every OnChanged checks for it.
  T* Follower(int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < followers_.size() ? followers_[static_cast<size_t>(i)].get() : nullptr;
  }
  std::vector<Ref<T>> followers_;
};

// Per-kind copies. pending: the change is a preview.
void CopyValue(IUAP_Analog* from, IUAP_Analog* to, int32_t source, bool pending) {
  // Analog and on/off copy the value as set, while the list copies its committed index. The analog
  // setter gets null as its second argument.
  to->SetValue(from->GetValue(kValueAsSet), nullptr, source, pending);
}
void CopyValue(IUAP_OnOff* from, IUAP_OnOff* to, int32_t source, bool pending) {
  to->SetValue(from->GetValue(kValueAsSet), source, pending);
}
void CopyValue(IUAP_List* from, IUAP_List* to, int32_t source, bool pending) {
  to->SetIndex(from->GetIndex(kCommitted), source, pending);
}
bool CopyCustom(IUAP_Custom* from, IUAP_Custom* to, int32_t source, bool pending) {
  // A size of 0 or less copies nothing and answers false. Otherwise the whole value passes through
  // a buffer of exactly that size.
  int32_t size = from->GetSize();
  if (size <= 0) return false;
  std::vector<char> value(static_cast<size_t>(size));
  from->GetValue(size, value.data());
  to->SetValue(0, value.data(), source, pending);
  return true;
}

// A member whose followers take the value of a master parameter, under a
// group name its feedback lines carry.
template <class T>
class MasteredGroupMember : public GroupMember<T> {
 public:
  struct Setup {
    IName2* name;
    T* master;
  };
  bool Init(const Setup& setup) {
    name_ = setup.name;
    master_ = setup.master;
    // Both the name and the master are required; without either, the member is not made.
    return name_ && master_;
  }

 protected:
  ~MasteredGroupMember() override = default;

  Ref<IName2> name_;
  Ref<T> master_;
};

class GroupMemberForGainLevel : public MasteredGroupMember<IUAP_Analog> {
 public:
  // Sets one zero offset per follower. It must run after AddFollowers, which fills followers_, and
  // before any offset is read; CreateGroupMemberForGainLevel keeps this order.
  void StartOffsets() { offsets_.assign(followers_.size(), 0.0f); }

  // In capture mode it records each follower's distance from the master and reports that nothing
  // moved. Otherwise it places each follower at master plus offset. Example: master -10 and
  // follower -4 give offset 6; when the master goes to -12, the follower is set to -6.
  bool ApplyMasterValue(bool captureOffsets, int32_t flags) override {
    float m = master_->GetValue(kValueAsSet);
    if (captureOffsets) {
      for (size_t i = 0; i < followers_.size(); ++i) offsets_[i] = followers_[i]->GetValue(kValueAsSet) - m;
      return false;
    }
    for (size_t i = 0; i < followers_.size(); ++i) {
      followers_[i]->SetValue(m + offsets_[i], nullptr, kSourceGroup, false);
    }
    NoteFlags(flags);
    return true;
  }

  // A follower that moved on its own keeps its new distance from the master, so the next master
  // move carries it from there. Previews (pending changes) leave the offset alone.
  bool OnChanged(int32_t i, int32_t flags) override {
    if (!IsOwnerActive() || (flags & kUapChangePending)) return false;
    IUAP_Analog* follower = Follower(i);
    if (!follower) return false;
    offsets_[static_cast<size_t>(i)] = follower->GetValue(kValueAsSet) - master_->GetValue(kValueAsSet);
    return true;
  }

  bool WriteFeedback(IRenderingScheme* scheme) override {
    // As long as the line itself may be: a longer one is refused whole.
    char value[kGroupNameBufferSize];
    // %f prints six decimals, so -10.5 becomes "-10.500000".
    std::snprintf(value, sizeof value, "%f", static_cast<double>(master_->GetValue(kValueAsSet)));
    // Item '1', with 21 extra bytes for the control panel form and 17 for the plain form.
    WriteMasterFeedback(scheme, name_.get(), '1', value, 21, 17);
    return true;
  }

 protected:
  ~GroupMemberForGainLevel() override = default;
  std::vector<float> offsets_;
};

class GroupMemberForGainMute : public MasteredGroupMember<IUAP_OnOff> {
 public:

  bool ApplyMasterValue(bool captureOffsets, int32_t flags) override {
    // Mute has no offsets: capture changes nothing, and a master move copies the same state to
    // every follower.
    if (captureOffsets) return false;
    bool v = master_->GetValue(kValueAsSet);
    for (const Ref<IUAP_OnOff>& f : followers_) f->SetValue(v, kSourceGroup, false);
    NoteFlags(flags);
    return true;
  }
  // Follower mute changes are acknowledged but not carried back to the master or to the other
  // followers.
  bool OnChanged(int32_t, int32_t) override { return true; }

  bool WriteFeedback(IRenderingScheme* scheme) override {
    // The committed state is written as O when true and F when false, under item '2', with
    // reserves of 14 and 7.
    WriteMasterFeedback(scheme, name_.get(), '2', master_->GetValue(kCommitted) ? "O" : "F", 14, 7);
    return true;
  }

 protected:
  ~GroupMemberForGainMute() override = default;
};

template <class T>
class SynchronousGroupMember : public GroupMember<T> {
 public:
  bool Init(T* master) {
    master_ = master;
    return master_ != nullptr;
  }

  // The change's pending flag decides whether followers get a preview or a committed value. The
  // capture argument is ignored.
  bool ApplyMasterValue(bool, int32_t flags) override {
    bool pending = (flags & kUapChangePending) != 0;
    if (!Apply(master_.get(), flags, pending)) return false;
    this->NoteFlags(flags);
    return true;
  }

  bool OnChanged(int32_t i, int32_t flags) override {
    if (!this->IsOwnerActive()) return false;
    // A change from source 3, or one that arrives while this member is already copying, is
    // acknowledged without a copy back. This keeps a master move from bouncing back to the master.
    if ((flags & kUapChangeFromSource3) || this->busy_) return true;
    T* follower = this->Follower(i);
    if (!follower) return false;
    this->busy_ = true;
    // A change without the committed flag is copied to the master as a preview.
    bool result = CopyBack(follower, (flags & kUapChangeCommitted) == 0);
    this->busy_ = false;
    return result;
  }

 protected:
  ~SynchronousGroupMember() override = default;

 private:
  // Analog reads the value as set in either mode and only passes the mode on. On/off and list read
  // the pending or the committed value to match the mode.
  bool Apply(IUAP_Analog* master, int32_t, bool pending) {
    float v = master->GetValue(kValueAsSet);
    for (const auto& f : this->followers_) f->SetValue(v, nullptr, kSourceGroup, pending);
    return true;
  }
  bool Apply(IUAP_OnOff* master, int32_t, bool pending) {
    bool v = master->GetValue(pending ? kPendingValue : kCommitted);
    for (const auto& f : this->followers_) f->SetValue(v, kSourceGroup, pending);
    return true;
  }
  bool Apply(IUAP_List* master, int32_t flags, bool pending) {
    uint16_t index = master->GetIndex(pending ? kPendingValue : kCommitted);
    // List moves keep a source-3 origin; every other move is marked as coming from the group.
    int32_t source = (flags & kUapChangeFromSource3) ? kSourceKind3 : kSourceGroup;
    for (const auto& f : this->followers_) f->SetIndex(index, source, pending);
    return true;
  }
  bool Apply(IUAP_Custom* master, int32_t, bool pending) {
    int32_t size = master->GetSize();
    // Sizes above 512 or below 0 are refused. The master is read into a zero-filled buffer of the
    // full 512 bytes.
    if (size < 0 || size > kMaxCustomSize) return false;
    char value[kMaxCustomSize] = {};
    master->GetValue(kMaxCustomSize, value);
    for (const auto& f : this->followers_) f->SetValue(0, value, kSourceGroup, pending);
    return true;
  }

  // Custom values are never copied back: for IUAP_Custom this non-template overload wins over the
  // template, and it answers false.
  bool CopyBack(IUAP_Custom*, bool) { return false; }
  template <class U>
  bool CopyBack(U* follower, bool pending) {
    CopyValue(follower, master_.get(), kSourceFollower, pending);
    return true;
  }

  Ref<T> master_;
};

template <class T>
class GroupMemberForGenerics : public GroupMember<T> {
 public:
  // Generic members have no master, so there is nothing to apply.
  bool ApplyMasterValue(bool, int32_t) override { return true; }

  // A follower change is copied to every other follower. busy_ makes notifications that arrive
  // while those copies run return at once, so one change is not spread again from each copy.
  bool OnChanged(int32_t i, int32_t) override {
    if (!this->IsOwnerActive()) return false;
    if (this->busy_) return true;
    T* from = this->Follower(i);
    if (!from) return false;
    this->busy_ = true;
    for (const auto& to : this->followers_) {
      if (to.get() != from) Copy(from, to.get());
    }
    this->busy_ = false;
    return true;
  }

 protected:
  ~GroupMemberForGenerics() override = default;

 private:
  // Custom values go through CopyCustom, whose size check can skip a copy; the other kinds use
  // CopyValue.
  static void Copy(IUAP_Custom* from, IUAP_Custom* to) { CopyCustom(from, to, kSourceFollower, false); }
  template <class U>
  static void Copy(U* from, U* to) {
    CopyValue(from, to, kSourceFollower, false);
  }
};

class GroupMemberForSelector : public GroupMemberForGenerics<IUAP_List> {
 public:
  struct Setup {
    IName* name;
    IUAP_List* master;
  };
  bool Init(const Setup& setup) {
    name_ = setup.name;
    master_ = setup.master;
    return name_ && master_;
  }

  bool ApplyMasterValue(bool, int32_t flags) override {
    bool pending = (flags & kUapChangePending) != 0;
    // The master's first item stands for "none": index 0 wraps on purpose
    // and the followers clamp it.
    uint16_t index = static_cast<uint16_t>(master_->GetIndex(pending ? kPendingValue : kCommitted) - 1);
    // Example: master index 3 puts every follower at 2, and master index 0 becomes 65535.
    for (const auto& f : followers_) f->SetIndex(index, kSourceGroup, pending);
    NoteFlags(flags);
    return true;
  }

  bool OnChanged(int32_t k, int32_t flags) override {
    if (!IsOwnerActive()) return false;
    IUAP_List* follower = Follower(k);
    if (!follower) return false;
    bool pending = (flags & kUapChangePending) != 0;
    // The reverse shift: a follower at index 2 puts the master at 3, in the same pending or
    // committed mode.
    master_->SetIndex(static_cast<uint16_t>(follower->GetIndex(pending ? kPendingValue : kCommitted) + 1),
                      kSourceFollower, pending);
    return true;
  }

  bool WriteFeedback(IRenderingScheme* scheme) override {
    // Selector text is written only for the control panel scheme.
    if (scheme->GetKind() != kRenderControlPanel) return true;
    if (TakePendingKind(scheme) < 0) return true;
    char name[kGroupNameBufferSize];
    int32_t length = name_->GetName(name, static_cast<int32_t>(sizeof(name)));
    // A length of 0 or less writes nothing.
    if (length <= 0) return true;
    // Writes the master's own committed index, not the shifted follower index.
    WriteGroupText(scheme, length, 21, "GROUP{%s>3=%u};", name, static_cast<unsigned>(master_->GetIndex(kCommitted)));
    return true;
  }

 protected:
  ~GroupMemberForSelector() override = default;

 private:
  Ref<IName> name_;
  Ref<IUAP_List> master_;
};

// Creates the member from its setup, then attaches the followers. If attaching fails, the new
// member is dropped together with made, and out is left untouched.
template <class M, class S>
bool MakeMember(const S& setup, IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end,
                IGroupCheckActive1* owner, Ref<IGroupMember>* out) {
  Ref<IGroupMember> made;
  if (!CreateObject<RCObject2Ex<M, S>>(setup, &made)) return false;
  M* member = static_cast<M*>(made.get());
  if (!member->AddFollowers(first, end, owner)) return false;
  *out = std::move(made);
  return true;
}

template <class T>
struct SyncSetupTag {
  T* master;
};

// Wraps the single master pointer in a setup value, so synchronous members are made through
// MakeMember like the other members.
template <class T>
class SynchronousGroupMemberObject : public SynchronousGroupMember<T> {
 public:
  bool Init(const SyncSetupTag<T>& setup) { return SynchronousGroupMember<T>::Init(setup.master); }
};

template <class T>
bool MakeSynchronousMember(IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end,
                           T* master, IGroupCheckActive1* owner, Ref<IGroupMember>* out) {
  return MakeMember<SynchronousGroupMemberObject<T>>(SyncSetupTag<T>{master}, first, end, owner, out);
}

// ---------------------------------------------------------------- follower rows

using ParamRow = std::vector<Ref<IUserAccessibleParameter>>;

// The parameter enumerators of the grouped modules; row n holds the n-th
// parameter of every module.
class ModuleRows {
 public:
  // Gets one parameter enumerator per module, each reset to its start. A module without an
  // enumerator fails the whole set, while the module list itself ends at the first failed fetch.
  bool Init(IGroupingInfoSet* set) {
    Ref<IEnumGroupingInfos> infos;
    if (!set || !set->EnumMembers(&infos) || !infos) return false;
    infos->Reset();
    for (;;) {
      Ref<IGroupingInfo> info;
      uint32_t fetched = 0;
      if (infos->Next(1, &info, &fetched) != S_OK || fetched != 1) break;
      Ref<IEnumXXX<IUserAccessibleParameter>> params;
      if (!info || !info->EnumGroupingMembers(&params) || !params) return false;
      params->Reset();
      modules_.push_back(std::move(params));
    }
    return true;
  }
  bool Empty() const { return modules_.empty(); }

  // Takes the next parameter of every module. When the first module has none left, the row comes
  // back empty with true, which marks the end. A later module running out first, or any parameter
  // of another kind, answers false. Example: modules with 3, 3 and 2 parameters give two full
  // rows, then fail on the third.
  bool TakeRow(int32_t kind, ParamRow* row) {
    row->clear();
    for (size_t m = 0; m < modules_.size(); ++m) {
      Ref<IUserAccessibleParameter> param;
      uint32_t fetched = 0;
      bool got = modules_[m]->Next(1, &param, &fetched) == S_OK && fetched == 1 && param;
      if (!got) {
        if (m == 0) return true;
        return false;
      }
      if (param->GetKind() != kind) return false;
      row->push_back(std::move(param));
    }
    return true;
  }

  // Reads the first module's next kind through a clone of its enumerator, so nothing is consumed.
  // Answers false with no modules or once the first module is exhausted.
  bool PeekKind(int32_t* kind) {
    if (modules_.empty()) return false;
    Ref<IEnumXXX<IUserAccessibleParameter>> copy;
    if (FAILED(modules_[0]->Clone(&copy)) || !copy) return false;
    Ref<IUserAccessibleParameter> param;
    uint32_t fetched = 0;
    if (copy->Next(1, &param, &fetched) != S_OK || fetched != 1 || !param) return false;
    *kind = param->GetKind();
    return true;
  }

 private:
  std::vector<Ref<IEnumXXX<IUserAccessibleParameter>>> modules_;
};

// Raw pointers for the creators' first/end arguments. The row it was built from must stay alive,
// because only the row holds references.
struct RowRange {
  std::vector<IUserAccessibleParameter*> pointers;
  explicit RowRange(const ParamRow& row) {
    for (const auto& p : row) pointers.push_back(p.get());
  }
  IUserAccessibleParameter* const* begin() const { return pointers.data(); }
  IUserAccessibleParameter* const* end() const { return pointers.data() + pointers.size(); }
};

// ---------------------------------------------------------------- entries

class GroupEntryBase : public RCObjectRootEx<ST>,
                       public InterfaceImplWithFinalRelease<ST, IGroupEntry>,
                       public InterfaceImpl<IGroupCheckActive1> {
 public:
  // Activating an entry makes its preset the name's current one, through the activator.
  bool Activate() override { return activator_->Activate(preset_.get()); }
  bool Refresh() override { return true; }
  bool RenderFeedback(IRenderingScheme* scheme) override {
    // Member slots can be empty (a gain entry with only one mode), hence the null checks.
    for (const auto& m : members_) {
      if (m) m->RenderFeedback(scheme);
    }
    return true;
  }
  bool WriteMembersFeedback(IRenderingScheme* scheme) override {
    for (const auto& m : members_) {
      if (m) m->WriteFeedback(scheme);
    }
    return true;
  }
  // True only while the name's current preset is this entry's preset; members read this through
  // IsOwnerActive.
  bool IsActive() override { return activator_->IsCurrent(preset_.get()); }

  // Brings every member but one to its master.
  bool ApplyToOthers(int32_t except, int32_t flags) {
    for (size_t i = 0; i < members_.size(); ++i) {
      if (members_[i] && static_cast<int32_t>(i) != except) members_[i]->ApplyMasterValue(false, flags);
    }
    return true;
  }

  void FinalRelease(IGroupEntry*) override { members_.clear(); }

 protected:
  virtual ~GroupEntryBase() = default;
  // A null preset is allowed, but such an entry is never active, because IsCurrent needs a current
  // preset equal to it.
  bool InitBase(IGroupNameActivator* activator, IPreset* preset) {
    activator_ = activator;
    preset_ = preset;
    return activator_ != nullptr;
  }
  // The face that members keep as owner_ and ask IsActive.
  IGroupCheckActive1* Owner() { return static_cast<IGroupCheckActive1*>(this); }
  IGroupMember* Member(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < members_.size() ? members_[static_cast<size_t>(index)].get()
                                                                       : nullptr;
  }

  std::vector<Ref<IGroupMember>> members_;
  Ref<IGroupNameActivator> activator_;
  Ref<IPreset> preset_;
};

class GroupEntryForGain : public GroupEntryBase {
 public:
  struct Setup {
    IName2* name;
    IGroupNameActivator* activator;
    IPreset* preset;
    IGroupingInfoSet* set;
    IUserAccessibleParameter* const* pairs;
    IUserAccessibleParameter* const* pairsEnd;
    IUAP_Analog* levelMaster;
    IUAP_OnOff* muteMaster;
  };

  // Follower rows come from the module set, where the first row must be analog levels and the
  // second on/off mutes. Otherwise they come from alternating level/mute pointers, with a built-in
  // range.
  bool Init(const Setup& s) {
    if (!InitBase(s.activator, s.preset) || !s.name || !s.levelMaster || !s.muteMaster) return false;
    levelMaster_ = s.levelMaster;
    muteMaster_ = s.muteMaster;
    ParamRow levels;
    ParamRow mutes;
    if (s.set) {
      ModuleRows rows;
      // The set also supplies the range, which decides the mode and the level converter.
      if (!rows.Init(s.set) || !s.set->GetRange(&range_)) return false;
      if (!rows.TakeRow(kUapKindAnalog, &levels) || !rows.TakeRow(kUapKindOnOff, &mutes)) return false;
    } else {
      range_ = GroupGainRange{12.0f, -60.0f, 0.5f, kGroupModeBoth, 0.0f, 0};
      for (auto it = s.pairs; it != s.pairsEnd; it += 2) {
        // An odd pointer count fails: with five pointers, the third step finds only one left.
        if (s.pairsEnd - it < 2) return false;
        levels.emplace_back(it[0]);
        mutes.emplace_back(it[1]);
      }
    }
    // The level converter spans the range's min and max with its step; Refresh installs it on the
    // shared level master.
    if (!GetCnvLinearX(range_.min, range_.max, kGainOffValue, range_.step, 1, &levelConverter_)) return false;
    // There are always two slots. A mode that skips one leaves that slot null, and ApplyToMember
    // then answers false for it.
    members_.resize(2);
    bool level = range_.mode == kGroupModeGain || range_.mode == kGroupModeBoth;
    bool mute = range_.mode == kGroupModeMute || range_.mode == kGroupModeBoth;
    if (level) {
      RowRange row(levels);
      if (!CreateGroupMemberForGainLevel(s.name, row.begin(), row.end(), Owner(), levelMaster_.get(),
                                         &members_[kLevelSlot])) {
        return false;
      }
    }
    if (mute) {
      RowRange row(mutes);
      if (!CreateGroupMemberForGainMute(s.name, row.begin(), row.end(), Owner(), muteMaster_.get(),
                                        &members_[kMuteSlot])) {
        return false;
      }
    }
    // Only entries built from a set register as that set's action target.
    return !s.set || s.set->SetActionTarget(static_cast<IGroupEntry*>(this));
  }

  bool Refresh() override {
    // capturing_ is set while the masters are reset for this preset. Any master notification that
    // reaches ApplyToMember meanwhile makes the level member record offsets instead of moving
    // followers: the followers keep their values, and their distance to the new initial level
    // becomes the offset.
    capturing_ = true;
    // The converter is installed before the value, so the initial value is taken under this
    // preset's range.
    levelMaster_->SetConverter(levelConverter_.get());
    levelMaster_->SetValue(range_.initialValue, nullptr, kSourceMaster, false);
    muteMaster_->SetValue(range_.initialOn != 0, kSourceMaster, false);
    capturing_ = false;
    return true;
  }

  // The index is the master's cookie, kLevelSlot or kMuteSlot.
  bool ApplyToMember(int32_t index, int32_t flags) override {
    IGroupMember* member = Member(index);
    return member && member->ApplyMasterValue(capturing_, flags);
  }

 protected:
  ~GroupEntryForGain() override = default;

 private:
  GroupGainRange range_{};
  Ref<IAnalogConv> levelConverter_;
  Ref<IUAP_Analog> levelMaster_;
  Ref<IUAP_OnOff> muteMaster_;
  bool capturing_ = false;
};

// Creates the synchronous member of a master's kind over the next row.
bool MakeMemberForMaster(const MasterUapSet& master, const ParamRow& row, IGroupCheckActive1* owner,
                         Ref<IGroupMember>* out) {
  // row must outlive r. The master is turned into its typed face before the member is made, and
  // kinds outside the four fail.
  RowRange r(row);
  IUserAccessibleParameter* uap = master.master.get();
  if (!uap) return false;
  switch (master.kind) {
    case kUapKindAnalog: {
      Ref<IUAP_Analog> typed;
      return GetUapTypedFace(uap, &typed) && CreateSynchronousGroupMember(r.begin(), r.end(), typed.get(), owner, out);
    }
    case kUapKindOnOff: {
      Ref<IUAP_OnOff> typed;
      return GetUapTypedFace(uap, &typed) && CreateSynchronousGroupMember(r.begin(), r.end(), typed.get(), owner, out);
    }
    case kUapKindList: {
      Ref<IUAP_List> typed;
      return GetUapTypedFace(uap, &typed) && CreateSynchronousGroupMember(r.begin(), r.end(), typed.get(), owner, out);
    }
    case kUapKindCustom: {
      Ref<IUAP_Custom> typed;
      return GetUapTypedFace(uap, &typed) && CreateSynchronousGroupMember(r.begin(), r.end(), typed.get(), owner, out);
    }
    default:
      return false;
  }
}

class SynchronousGroupEntry : public GroupEntryBase {
 public:
  struct Setup {
    IGroupNameActivator* activator;
    IPreset* preset;
    IGroupingInfoSet* set;
    const std::vector<MasterUapSet>* masters;
  };
  // When modules are present, each master takes the next row, whose first parameter must be of the
  // master's kind, so a member's position equals its master's cookie. Parameters beyond the
  // masters are left unused. A first module that runs short fails at PeekKind; any other module
  // that runs short fails at TakeRow.
  bool Init(const Setup& s) {
    if (!InitBase(s.activator, s.preset)) return false;
    ModuleRows rows;
    if (!rows.Init(s.set)) return false;
    if (!rows.Empty()) {
      for (const MasterUapSet& master : *s.masters) {
        int32_t kind = -1;
        if (!rows.PeekKind(&kind) || kind != master.kind) return false;
        ParamRow row;
        Ref<IGroupMember> member;
        if (!rows.TakeRow(kind, &row) || !MakeMemberForMaster(master, row, Owner(), &member)) return false;
        members_.push_back(std::move(member));
      }
    }
    // A set with no modules still registers, with no members.
    return s.set->SetActionTarget(static_cast<IGroupEntry*>(this));
  }

  // Unlike the gain entry, this checks that its preset is current before applying.
  bool ApplyToMember(int32_t index, int32_t flags) override {
    IGroupMember* member = Member(index);
    return IsActive() && member && member->ApplyMasterValue(false, flags);
  }

 protected:
  ~SynchronousGroupEntry() override = default;
};

class GroupEntry : public GroupEntryBase {
 public:
  struct Setup {
    IGroupNameActivator* activator;
    IPreset* preset;
    IGroupingInfoSet* set;
  };
  // Makes one generic member per row until the first module is exhausted; each row's kind comes
  // from the first module.
  bool Init(const Setup& s) {
    if (!InitBase(s.activator, s.preset)) return false;
    ModuleRows rows;
    if (!rows.Init(s.set)) return false;
    int32_t kind = -1;
    while (rows.PeekKind(&kind)) {
      ParamRow row;
      if (!rows.TakeRow(kind, &row)) return false;
      RowRange r(row);
      Ref<IGroupMember> member;
      if (!CreateGroupMemberForGenerics(kind, r.begin(), r.end(), Owner(), &member)) return false;
      members_.push_back(std::move(member));
    }
    return s.set->SetActionTarget(static_cast<IGroupEntry*>(this));
  }
  // Generic members have no master, so master changes are ignored.
  bool ApplyToMember(int32_t, int32_t) override { return true; }

 protected:
  ~GroupEntry() override = default;
};

class GroupEntryForSelector : public GroupEntry {
 public:
  struct Setup {
    IName* name;
    IGroupNameActivator* activator;
    IPreset* preset;
    IGroupingInfoSet* set;
    IUAP_List* master;
  };
  // Uses only the first row, which must be a list row; the entry's single member sits at index 0.
  bool Init(const Setup& s) {
    if (!InitBase(s.activator, s.preset) || !s.master) return false;
    master_ = s.master;
    ModuleRows rows;
    ParamRow row;
    if (!rows.Init(s.set) || !rows.TakeRow(kUapKindList, &row)) return false;
    RowRange r(row);
    members_.resize(1);
    if (!CreateGroupMemberForSelector(s.name, r.begin(), r.end(), Owner(), master_.get(), &members_[0])) {
      return false;
    }
    return s.set->SetActionTarget(static_cast<IGroupEntry*>(this));
  }
  // Every index goes to member 0.
  bool ApplyToMember(int32_t, int32_t flags) override {
    IGroupMember* member = Member(0);
    return member && member->ApplyMasterValue(false, flags);
  }

 protected:
  ~GroupEntryForSelector() override = default;

 private:
  Ref<IUAP_List> master_;
};

// ---------------------------------------------------------------- names

using NamePPSEntry = LinkEntry<IUpdateListEntry, PPSUpdateList>;
using NameCreatorEntry = LinkEntry<IUpdateListEntry2, UAPParamUpdateListCreator>;
using NameSerialEntry = LinkEntry<IUpdateListEntry2, UAPParamUpdateListSerial>;

class GroupNameBase : public RCObjectRootEx<ST>,
                      public InterfaceImplWithFinalRelease<ST, IGroupName>,
                      public InterfaceImpl<IGroupNameActivator> {
 public:
  // The name records which preset is current; entries compare against it through IsCurrent.
  bool SetCurrentPreset(IPreset* preset) override {
    current_ = preset;
    return true;
  }
  bool FindItem(const char*, Ref<IUserAccessibleParameter>*) override { return false; }
  bool GetItem(int32_t, Ref<IUserAccessibleParameter>*) override { return false; }
  bool RenderFeedback(IRenderingScheme* scheme) override {
    IGroupEntry* entry = CurrentEntry();
    return !entry || entry->RenderFeedback(scheme);
  }

  // Goes through the IGroupName face, so a subclass's SetCurrentPreset, such as the gain name's
  // refresh, runs on activation.
  bool Activate(IPreset* preset) override { return static_cast<IGroupName*>(this)->SetCurrentPreset(preset); }
  bool IsCurrent(IPreset* preset) override { return current_ && current_.get() == preset; }

  // Entries may outlive the name through their statements' actions; with no
  // current preset they stay inactive.
  void FinalRelease(IGroupName*) override {
    current_.Reset();
    entries_.clear();
  }

 protected:
  virtual ~GroupNameBase() = default;

  bool InitBase(IName2* name, int32_t number) {
    name_ = name;
    number_ = number;
    return name_ != nullptr;
  }
  IGroupNameActivator* Activator() { return static_cast<IGroupNameActivator*>(this); }
  // Linear search in insertion order; null when the preset has no entry.
  IGroupEntry* FindEntry(IPreset* preset) {
    for (const auto& e : entries_) {
      if (e.first.get() == preset) return e.second.get();
    }
    return nullptr;
  }
  // Null when there is no current preset, or when the current preset has no entry in this name.
  IGroupEntry* CurrentEntry() { return current_ ? FindEntry(current_.get()) : nullptr; }

  Ref<IName2> name_;
  int32_t number_ = 0;
  Ref<IPreset> current_;
  // Insertion order: the first preset is the one that picked the class.
  std::vector<std::pair<Ref<IPreset>, Ref<IGroupEntry>>> entries_;
};

class GroupNameForGenerics : public GroupNameBase {
 public:
  struct Setup {
    IName2* name;
    int32_t number;
    const GroupPresetSets* sets;
  };
  bool Init(const Setup& s) {
    if (!InitBase(s.name, s.number)) return false;
    for (const auto& [preset, set] : *s.sets) {
      Ref<IGroupEntry> entry;
      if (!CreateGroupEntry(Activator(), preset.get(), set.get(), &entry)) return false;
      entries_.emplace_back(preset, std::move(entry));
    }
    return true;
  }

 protected:
  ~GroupNameForGenerics() override = default;
};

// The listener and update-list faces of the names that own masters.
class GroupNameWithMasters : public GroupNameBase,
                             public InterfaceImpl<IChangeNotification>,
                             public InterfaceImpl4<NamePPSEntry, IUpdateListEntry, NameCreatorEntry, IUpdateListEntry2>,
                             public InterfaceImpl<NameSerialEntry> {
 public:
  bool QueryMergeKeyOnOff(int32_t, bool, Ref<IUnknown>*) override { return false; }
  bool QueryMergeKeyAnalog(int32_t, float, Ref<IUnknown>*) override { return false; }
  bool QueryMergeKeyList(int32_t, uint16_t, Ref<IUnknown>*) override { return false; }
  bool QueryObject(int32_t, Ref<IUnknown>*) override { return false; }
  // An executed action only enlists the PPS update entry.
  bool OnExecute(int32_t) override {
    NamePPSEntry::Enlist();
    return true;
  }

  // Both GetEntry overloads hand out this object under the requested face.
  bool GetEntry(Ref<IUpdateListEntry>* payload) override {
    *payload = static_cast<IUpdateListEntry*>(this);
    return true;
  }
  bool GetEntry(Ref<IUpdateListEntry2>* payload) override {
    *payload = static_cast<IUpdateListEntry2*>(this);
    return true;
  }
  // The creator and serial passes: the current entry's member texts.
  bool Execute(IRenderingScheme* scheme) override {
    IGroupEntry* entry = CurrentEntry();
    return !entry || entry->WriteMembersFeedback(scheme);
  }

 protected:
  ~GroupNameWithMasters() override = default;

  IChangeNotification* Listener() { return static_cast<IChangeNotification*>(this); }
  // The first steps every master change takes; false when nothing moved.
  bool ApplyMasterChange(int32_t cookie, int32_t flags) {
    IGroupEntry* entry = CurrentEntry();
    if (!entry) {
      // With no current entry the change is logged and nothing moves.
      WriteLog("%s", kNothingToDo);
      return false;
    }
    // Previews (pending changes) stop here, before any follower moves.
    if (flags & kUapChangePending) return false;
    return entry->ApplyToMember(cookie, flags);
  }
  void EnlistPPS() { NamePPSEntry::Enlist(); }
  void EnlistCreator() { NameCreatorEntry::Enlist(); }
  void EnlistSerial() { NameSerialEntry::Enlist(); }
};

class GroupNameForGain : public GroupNameWithMasters {
 public:
  struct Setup {
    IName2* name;
    int32_t number;
    bool collectionFlag;
    const GroupPresetSets* sets;
  };
  bool Init(const Setup& s) {
    if (!InitBase(s.name, s.number)) return false;
    collectionFlag_ = s.collectionFlag;
    int32_t flags = s.collectionFlag ? 0 : kUapCreateMarkChanges;
    Ref<IAnalogConv> converter;
    // Both masters share the flags, and the mute master is passed into the level master's
    // creation.
    if (!CreateUapOnOff(false, flags, &muteMaster_) || !GetCnvLinear(-6.0f, 0.0f, 6.0f, 0, &converter) ||
        !CreateUapAnalogX(0.0f, flags, converter.get(), muteMaster_.get(), &levelMaster_)) {
      return false;
    }
    for (const auto& [preset, set] : *s.sets) {
      Ref<IGroupEntry> entry;
      if (!CreateGroupEntryForGain(name_.get(), Activator(), preset.get(), set.get(), levelMaster_.get(),
                                   muteMaster_.get(), &entry)) {
        return false;
      }
      entries_.emplace_back(preset, std::move(entry));
    }
    // Masters are advised only after every entry exists, with the slot numbers as cookies;
    // advised_ lets FinalRelease undo exactly this.
    levelMaster_->AdviseChange(Listener(), kLevelSlot, true);
    muteMaster_->AdviseChange(Listener(), kMuteSlot, true);
    advised_ = true;
    return true;
  }

  bool SetCurrentPreset(IPreset* preset) override {
    current_ = preset;
    // Switching preset refreshes the new entry, which resets both masters to its range's initial
    // values.
    if (IGroupEntry* entry = CurrentEntry()) entry->Refresh();
    return true;
  }
  bool FindItem(const char* item, Ref<IUserAccessibleParameter>* out) override {
    // A null item matches nothing; a keyword's index goes straight to GetItem.
    int32_t index = item ? FindKeyword(kGainItems, 2, item) : -1;
    return index >= 0 && GetItem(index, out);
  }
  bool GetItem(int32_t index, Ref<IUserAccessibleParameter>* out) override {
    if (index == kLevelSlot) {
      *out = static_cast<IUserAccessibleParameter*>(levelMaster_.get());
    } else if (index == kMuteSlot) {
      *out = static_cast<IUserAccessibleParameter*>(muteMaster_.get());
    } else {
      return false;
    }
    return true;
  }

  // Once the master change has been applied, the PPS entry always enlists. Texts are due only for
  // changes flagged kUapChangeNotFromSource1, and the serial pass enlists only when the name's
  // serial-command flag is set.
  bool OnChanged(int32_t cookie, int32_t flags) override {
    if (!ApplyMasterChange(cookie, flags)) return false;
    EnlistPPS();
    if (flags & kUapChangeNotFromSource1) {
      EnlistCreator();
      if (name_->GetFlag(kRenderSerialCommand)) EnlistSerial();
    }
    return true;
  }

  bool Execute(bool*) override {
    // The formatters are made once. If either creation fails, the value formatter is dropped so
    // the next call tries again, and the call still answers true.
    if (!valueFormatter_) {
      if (!CreateMessageFormatterGainX(levelMaster_.get(), muteMaster_.get(), &valueFormatter_) ||
          !GetTitleFormatterGain(&titleFormatter_)) {
        valueFormatter_.Reset();
        return true;
      }
    }
    for (IUserAccessibleParameter* master : {static_cast<IUserAccessibleParameter*>(levelMaster_.get()),
                                             static_cast<IUserAccessibleParameter*>(muteMaster_.get())}) {
      // Both masters get the same title (kind 0) and value (kind 1) formatters.
      master->SetFeedbackMessage(0, titleFormatter_.get());
      master->SetFeedbackMessage(1, valueFormatter_.get());
    }
    return true;
  }
  using GroupNameWithMasters::Execute;

  float GetLevel() { return levelMaster_->GetValue(kValueAsSet); }

  void FinalRelease(IGroupName* face) override {
    if (advised_) {
      levelMaster_->AdviseChange(Listener(), kLevelSlot, false);
      muteMaster_->AdviseChange(Listener(), kMuteSlot, false);
      advised_ = false;
    }
    GroupNameBase::FinalRelease(face);
  }

 protected:
  ~GroupNameForGain() override = default;

 private:
  bool collectionFlag_ = false;
  bool advised_ = false;
  Ref<IUAP_Analog> levelMaster_;
  Ref<IUAP_OnOff> muteMaster_;
  Ref<IMessageFormatter> titleFormatter_;
  Ref<IMessageFormatter> valueFormatter_;
};

// A clone of a module's parameter, to serve as a master.
bool CloneMaster(IUserAccessibleParameter* uap, int32_t kind, Ref<IUserAccessibleParameter>* out) {
  // The Ref passed in only carries the type: typed receives the face, and copy receives a clone of
  // the same type.
  auto clone = [&](auto typed) -> bool {
    decltype(typed) copy;
    if (!GetUapTypedFace(uap, &typed) || !typed->Clone(&copy) || !copy) return false;
    *out = static_cast<IUserAccessibleParameter*>(copy.get());
    return true;
  };
  switch (kind) {
    case kUapKindAnalog:
      return clone(Ref<IUAP_Analog>());
    case kUapKindOnOff:
      return clone(Ref<IUAP_OnOff>());
    case kUapKindList:
      return clone(Ref<IUAP_List>());
    case kUapKindCustom:
      return clone(Ref<IUAP_Custom>());
    default:
      return false;
  }
}

// The masters from the first module; every later module's parameters must
// match them in kind and not outnumber them.
bool CollectMasters(const GroupPresetSets& sets, std::vector<MasterUapSet>* masters) {
  // first covers only the first module of the first set. Example: with masters analog and list, a
  // module of analog alone passes, analog and on/off fails, and analog, list, analog fails at its
  // third parameter.
  bool first = true;
  for (const auto& entry : sets) {
    Ref<IEnumGroupingInfos> infos;
    if (!entry.second || !entry.second->EnumMembers(&infos) || !infos) return false;
    infos->Reset();
    for (;;) {
      Ref<IGroupingInfo> info;
      uint32_t fetched = 0;
      if (infos->Next(1, &info, &fetched) != S_OK || fetched != 1) break;
      Ref<IEnumXXX<IUserAccessibleParameter>> params;
      if (!info || !info->EnumGroupingMembers(&params) || !params) return false;
      params->Reset();
      size_t i = 0;
      for (;; ++i) {
        Ref<IUserAccessibleParameter> param;
        uint32_t got = 0;
        if (params->Next(1, &param, &got) != S_OK || got != 1 || !param) break;
        int32_t kind = param->GetKind();
        if (first) {
          // pending starts false, and the clone, not the module's own parameter, becomes the
          // master.
          MasterUapSet master{kind, {}, false};
          if (!CloneMaster(param.get(), kind, &master.master)) return false;
          masters->push_back(std::move(master));
        } else if (i >= masters->size() || (*masters)[i].kind != kind) {
          return false;
        }
      }
      first = false;
    }
  }
  return true;
}

class SynchronousGroupName : public GroupNameWithMasters {
 public:
  struct Setup {
    IName2* name;
    int32_t number;
    IGroupValueRouter* router;
    const GroupPresetSets* sets;
  };
  bool Init(const Setup& s) {
    if (!InitBase(s.name, s.number)) return false;
    // router may be null; Execute then routes nothing.
    router_ = s.router;
    // Masters are collected before the entries, because every entry checks its rows against them.
    if (!CollectMasters(*s.sets, &masters_)) return false;
    for (const auto& [preset, set] : *s.sets) {
      Ref<IGroupEntry> entry;
      if (!CreateSynchronousGroupEntry(Activator(), preset.get(), set.get(), masters_, &entry)) return false;
      entries_.emplace_back(preset, std::move(entry));
    }
    for (size_t i = 0; i < masters_.size(); ++i) {
      // Cookie i is the master's position, which is also its member's position in each entry.
      masters_[i].master->AdviseChange(Listener(), static_cast<int32_t>(i), true);
    }
    advised_ = true;
    return true;
  }

  bool FindItem(const char* item, Ref<IUserAccessibleParameter>* out) override {
    if (!item || item[0] < '0' || item[0] > '9') return false;
    // Read without overflow: any number past the masters is simply absent.
    uint32_t index = 0;
    // Example with three masters: "2" reads 2; "12" stops once 12 exceeds 3; "3" passes this loop
    // but GetItem refuses it. Text after the digits is ignored, so "1x" reads as 1.
    for (const char* p = item; *p >= '0' && *p <= '9'; ++p) {
      index = index * 10u + static_cast<uint32_t>(*p - '0');
      if (index > masters_.size()) return false;
    }
    return GetItem(static_cast<int32_t>(index), out);
  }
  bool GetItem(int32_t index, Ref<IUserAccessibleParameter>* out) override {
    if (index < 0 || static_cast<size_t>(index) >= masters_.size()) return false;
    *out = masters_[static_cast<size_t>(index)].master;
    return true;
  }

  bool OnChanged(int32_t cookie, int32_t flags) override {
    if (!ApplyMasterChange(cookie, flags)) return false;
    // Changes from source 3 are applied but not marked for routing.
    if (!(flags & kUapChangeFromSource3) && cookie >= 0 && static_cast<size_t>(cookie) < masters_.size()) {
      masters_[static_cast<size_t>(cookie)].pending = true;
    }
    EnlistPPS();
    if (flags & kUapChangeNotFromSource1) {
      // OnTextDue lets a subclass mark its own texts as due. The creator and serial passes both
      // enlist here, whatever the name's serial flag.
      OnTextDue();
      EnlistCreator();
      EnlistSerial();
    }
    return true;
  }

  // Routes the pending masters' values, in order, until one is refused.
  bool Execute(bool*) override {
    if (!router_) return true;
    for (size_t i = 0; i < masters_.size(); ++i) {
      MasterUapSet& master = masters_[i];
      if (!master.pending) continue;
      RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(kValueTextSize);
      // A master whose text cannot be written, or whose route is refused, stays pending for the
      // next call, and so do all the masters after it.
      if (!master.master->WriteText(true, &buffer)) break;
      const char* text = buffer.GetText();
      // The router gets the group number, the master's position, and the text with its length.
      if (!router_->Route(number_, static_cast<int32_t>(i), text, static_cast<int32_t>(buffer.GetLength()))) break;
      master.pending = false;
    }
    return true;
  }
  using GroupNameWithMasters::Execute;

  bool IsMasterPending(size_t index) const { return index < masters_.size() && masters_[index].pending; }

  void FinalRelease(IGroupName* face) override {
    if (advised_) {
      for (size_t i = 0; i < masters_.size(); ++i) {
        masters_[i].master->AdviseChange(Listener(), static_cast<int32_t>(i), false);
      }
      advised_ = false;
    }
    masters_.clear();
    GroupNameBase::FinalRelease(face);
  }

 protected:
  ~SynchronousGroupName() override = default;
  virtual void OnTextDue() {}

  std::vector<MasterUapSet> masters_;
  Ref<IGroupValueRouter> router_;
  bool advised_ = false;
};

class GroupNameForSelector_New : public SynchronousGroupName {
 public:
  bool FindItem(const char* item, Ref<IUserAccessibleParameter>* out) override {
    // Only the selector keyword is known. With no masters, a list from GetDummyUapList is handed
    // out, so the lookup still succeeds.
    if (!item || FindKeyword(kSelectorItems, 1, item) != 0) return false;
    if (masters_.empty()) {
      Ref<IUAP_List> dummy;
      if (!GetDummyUapList(&dummy)) return false;
      *out = static_cast<IUserAccessibleParameter*>(dummy.get());
      return true;
    }
    *out = masters_[0].master;
    return true;
  }

  // The selector group writes its masters' values itself.
  bool Execute(IRenderingScheme* scheme) override {
    // Writes one line per master, with the master's position as the item. The due flag is cleared
    // first, so each due text is written once, and masters whose text cannot be written are
    // skipped.
    int32_t kind = scheme->GetKind();
    if (kind != kRenderControlPanel && kind != kRenderSerialCommand) return true;
    if (!pendingText_[kind]) return true;
    pendingText_[kind] = false;
    char name[kGroupNameBufferSize];
    int32_t length = 0;
    if (!GetGroupNameText(name_.get(), static_cast<uint32_t>(kind), name, &length)) return true;
    for (size_t i = 0; i < masters_.size(); ++i) {
      RCObject2WithoutDeleting<TmpMsgBufImpl> value(kValueTextSize);
      if (!masters_[i].master->WriteText(true, &value)) continue;
      const char* text = value.GetText();
      unsigned index = static_cast<unsigned>(i);
      if (kind == kRenderControlPanel) {
        // Reserves of 30 and 25 bytes beyond the name, for the two forms.
        WriteGroupText(scheme, length, 30, "GROUP{%s>%u=%s};", name, index, text);
      } else {
        WriteGroupText(scheme, length, 25, "\"%s\">%u=%s;", name, index, text);
      }
    }
    return true;
  }
  using SynchronousGroupName::Execute;

 protected:
  ~GroupNameForSelector_New() override = default;
  // Marks both kinds due; OnChanged calls this for changes flagged kUapChangeNotFromSource1.
  void OnTextDue() override { pendingText_[0] = pendingText_[1] = true; }

 private:
  bool pendingText_[2] = {false, false};
};

// ---------------------------------------------------------------- collection

class GroupCollection : public RCObjectRootEx<ST>, public IGroupCollection {
 public:
  struct Setup {
    bool collectionFlag;
    IGroupValueRouter* router;
    const std::map<std::string, PreparedGroup>* groups;
  };
  bool Init(const Setup& s) {
    for (const auto& [word, group] : *s.groups) {
      // Each word needs at least one preset set, and the first must be non-null. That first set
      // decides the group's kind and number for all of its presets.
      if (group.sets.empty() || !group.sets.front().second) return false;
      const Name::SourceEntry texts[] = {{word.c_str(), true},
                                         {group.displayName.c_str(), group.displayName.starts_with('#')}};
      Ref<IName2> name;
      if (!CreateConditionalName(texts, texts + 2, &name)) return false;
      IGroupingInfoSet* first = group.sets.front().second.get();
      int32_t kind = first->GetGroupKind();
      int32_t number = first->GetGroupNumber();
      Ref<IGroupName> made;
      bool ok = false;
      if (kind == kGroupKindGain) {
        ok = CreateGroupNameForGain(name.get(), number, s.collectionFlag, s.router, group.sets, &made);
      } else if (kind == kGroupKindSelector) {
        ok = CreateGroupNameForSelector_New(name.get(), number, s.collectionFlag, s.router, group.sets, &made);
      } else {
        // Kinds other than gain and selector get a synchronous name.
        ok = CreateSynchronousGroupName(name.get(), number, s.collectionFlag, s.router, group.sets, &made);
      }
      if (!ok) return false;
      names_.emplace(word, std::move(made));
    }
    return true;
  }

  // The integer argument is unused; lookup goes by the word, then by the name's own item rules.
  bool FindGroupItem(const char* groupWord, int32_t, const char* item, Ref<IUserAccessibleParameter>* out) override {
    IGroupName* name = Find(groupWord);
    return name && name->FindItem(item, out);
  }
  bool GetGroupItem(const char* groupWord, int32_t, int32_t index, Ref<IUserAccessibleParameter>* out) override {
    IGroupName* name = Find(groupWord);
    return name && name->GetItem(index, out);
  }
  bool SetCurrentPreset(IPreset* preset) override {
    // Every name sees every preset switch. Names with no entry for the new preset leave all their
    // entries inactive.
    for (auto& entry : names_) entry.second->SetCurrentPreset(preset);
    return true;
  }
  bool RenderFeedback(IRenderingScheme* scheme) override {
    for (auto& entry : names_) entry.second->RenderFeedback(scheme);
    return true;
  }

 protected:
  virtual ~GroupCollection() = default;

 private:
  IGroupName* Find(const char* groupWord) {
    if (!groupWord) return nullptr;
    auto it = names_.find(groupWord);
    return it == names_.end() ? nullptr : it->second.get();
  }
  std::map<std::string, Ref<IGroupName>> names_;
};

// Refuses every call; it is the router's target while no other target is set.
class NullGroupRoutingProtocolProcessor : public RCObjectRootEx<ST>, public IGroupRoutingProtocolProcessor {
 public:
  bool Reserved(int32_t) override { return false; }
  bool ReservedRouting(int32_t) override { return false; }
  bool RouteGroupValue(int32_t, int32_t, const char*, int32_t) override { return false; }
  virtual ~NullGroupRoutingProtocolProcessor() = default;
};

RCObject2WithoutDeleting<NullGroupRoutingProtocolProcessor> g_nullGroupRouting;

class GroupValueRouter : public RCObjectRootEx<ST>, public IGroupValueRouter {
 public:
  // The target can be set once. While the null processor is in place, a new target replaces it,
  // and a null target keeps the null processor. After a real target is set, every call answers
  // false and the target stays.
  bool SetTarget(IGroupRoutingProtocolProcessor* target) override {
    if (target_.get() != GetNullGroupRoutingProtocolProcessor()) return false;
    target_ = target ? target : GetNullGroupRoutingProtocolProcessor();
    return true;
  }
  bool Route(int32_t number, int32_t master, const char* text, int32_t length) override {
    // Forwards unchanged. With the null processor every route is refused, so synchronous names
    // keep their masters pending.
    return target_->RouteGroupValue(number, master, text, length);
  }

 protected:
  virtual ~GroupValueRouter() = default;

 private:
  Ref<IGroupRoutingProtocolProcessor> target_{GetNullGroupRoutingProtocolProcessor()};
};

}  // namespace

bool CreateGroupMemberForGainLevel(IName2* name, IUserAccessibleParameter* const* first,
                                   IUserAccessibleParameter* const* end, IGroupCheckActive1* owner,
                                   IUAP_Analog* master, Ref<IGroupMember>* out) {
  Ref<IGroupMember> made;
  if (!MakeMember<GroupMemberForGainLevel>(GroupMemberForGainLevel::Setup{name, master}, first, end, owner, &made)) {
    return false;
  }
  // Offsets are sized only after MakeMember has attached the followers.
  static_cast<GroupMemberForGainLevel*>(made.get())->StartOffsets();
  *out = std::move(made);
  return true;
}

bool CreateGroupMemberForGainMute(IName2* name, IUserAccessibleParameter* const* first,
                                  IUserAccessibleParameter* const* end, IGroupCheckActive1* owner,
                                  IUAP_OnOff* master, Ref<IGroupMember>* out) {
  return MakeMember<GroupMemberForGainMute>(GroupMemberForGainMute::Setup{name, master}, first, end, owner, out);
}

bool CreateSynchronousGroupMember(IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end,
                                  IUAP_Analog* master, IGroupCheckActive1* owner, Ref<IGroupMember>* out) {
  return MakeSynchronousMember(first, end, master, owner, out);
}
bool CreateSynchronousGroupMember(IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end,
                                  IUAP_OnOff* master, IGroupCheckActive1* owner, Ref<IGroupMember>* out) {
  return MakeSynchronousMember(first, end, master, owner, out);
}
bool CreateSynchronousGroupMember(IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end,
                                  IUAP_List* master, IGroupCheckActive1* owner, Ref<IGroupMember>* out) {
  return MakeSynchronousMember(first, end, master, owner, out);
}
bool CreateSynchronousGroupMember(IUserAccessibleParameter* const* first, IUserAccessibleParameter* const* end,
                                  IUAP_Custom* master, IGroupCheckActive1* owner, Ref<IGroupMember>* out) {
  return MakeSynchronousMember(first, end, master, owner, out);
}

bool CreateGroupMemberForGenerics(int32_t kind, IUserAccessibleParameter* const* first,
                                  IUserAccessibleParameter* const* end, IGroupCheckActive1* owner,
                                  Ref<IGroupMember>* out) {
  switch (kind) {
    case kUapKindAnalog:
      return MakeMember<GroupMemberForGenerics<IUAP_Analog>>(NullStruct{}, first, end, owner, out);
    case kUapKindOnOff:
      return MakeMember<GroupMemberForGenerics<IUAP_OnOff>>(NullStruct{}, first, end, owner, out);
    case kUapKindList:
      return MakeMember<GroupMemberForGenerics<IUAP_List>>(NullStruct{}, first, end, owner, out);
    case kUapKindCustom:
      return MakeMember<GroupMemberForGenerics<IUAP_Custom>>(NullStruct{}, first, end, owner, out);
    default:
      return false;
  }
}

bool CreateGroupMemberForSelector(IName* name, IUserAccessibleParameter* const* first,
                                  IUserAccessibleParameter* const* end, IGroupCheckActive1* owner,
                                  IUAP_List* master, Ref<IGroupMember>* out) {
  return MakeMember<GroupMemberForSelector>(GroupMemberForSelector::Setup{name, master}, first, end, owner, out);
}

bool CreateGroupEntryForGain(IName2* name, IGroupNameActivator* activator, IPreset* preset, IGroupingInfoSet* set,
                             IUAP_Analog* levelMaster, IUAP_OnOff* muteMaster, Ref<IGroupEntry>* out) {
  // The set-based gain entry needs a set; the pairs form passes none.
  if (!set) return false;
  return CreateObject<RCObject2Ex<GroupEntryForGain, GroupEntryForGain::Setup>>(
      GroupEntryForGain::Setup{name, activator, preset, set, nullptr, nullptr, levelMaster, muteMaster}, out);
}

bool CreateGroupEntryForGainPairs(IName2* name, IGroupNameActivator* activator, IPreset* preset,
                                  IUserAccessibleParameter* const* pairs, IUserAccessibleParameter* const* pairsEnd,
                                  IUAP_Analog* levelMaster, IUAP_OnOff* muteMaster, Ref<IGroupEntry>* out) {
  return CreateObject<RCObject2Ex<GroupEntryForGain, GroupEntryForGain::Setup>>(
      GroupEntryForGain::Setup{name, activator, preset, nullptr, pairs, pairsEnd, levelMaster, muteMaster}, out);
}

bool CreateSynchronousGroupEntry(IGroupNameActivator* activator, IPreset* preset, IGroupingInfoSet* set,
                                 const std::vector<MasterUapSet>& masters, Ref<IGroupEntry>* out) {
  return CreateObject<RCObject2Ex<SynchronousGroupEntry, SynchronousGroupEntry::Setup>>(
      SynchronousGroupEntry::Setup{activator, preset, set, &masters}, out);
}

bool CreateGroupEntry(IGroupNameActivator* activator, IPreset* preset, IGroupingInfoSet* set,
                      Ref<IGroupEntry>* out) {
  return CreateObject<RCObject2Ex<GroupEntry, GroupEntry::Setup>>(GroupEntry::Setup{activator, preset, set}, out);
}

bool CreateGroupEntryForSelector(IName* name, IGroupNameActivator* activator, IPreset* preset,
                                 IGroupingInfoSet* set, IUAP_List* master, Ref<IGroupEntry>* out) {
  return CreateObject<RCObject2Ex<GroupEntryForSelector, GroupEntryForSelector::Setup>>(
      GroupEntryForSelector::Setup{name, activator, preset, set, master}, out);
}

// Gain names do not use the router.
bool CreateGroupNameForGain(IName2* name, int32_t number, bool collectionFlag, IGroupValueRouter*,
                            const GroupPresetSets& sets, Ref<IGroupName>* out) {
  return CreateObject<RCObject2Ex<GroupNameForGain, GroupNameForGain::Setup>>(
      GroupNameForGain::Setup{name, number, collectionFlag, &sets}, out);
}

// Synchronous names do not use the collection flag.
bool CreateSynchronousGroupName(IName2* name, int32_t number, bool, IGroupValueRouter* valueRouter,
                                const GroupPresetSets& sets, Ref<IGroupName>* out) {
  return CreateObject<RCObject2Ex<SynchronousGroupName, SynchronousGroupName::Setup>>(
      SynchronousGroupName::Setup{name, number, valueRouter, &sets}, out);
}

bool CreateGroupNameForSelector_New(IName2* name, int32_t number, bool, IGroupValueRouter* valueRouter,
                                    const GroupPresetSets& sets, Ref<IGroupName>* out) {
  // The selector name shares SynchronousGroupName's setup type.
  return CreateObject<RCObject2Ex<GroupNameForSelector_New, SynchronousGroupName::Setup>>(
      SynchronousGroupName::Setup{name, number, valueRouter, &sets}, out);
}

bool CreateGroupNameForGenerics(IName2* name, int32_t number, bool, const GroupPresetSets& sets,
                                Ref<IGroupName>* out) {
  return CreateObject<RCObject2Ex<GroupNameForGenerics, GroupNameForGenerics::Setup>>(
      GroupNameForGenerics::Setup{name, number, &sets}, out);
}

bool CreateGroupCollection(bool collectionFlag, IGroupValueRouter* valueRouter,
                           const std::map<std::string, PreparedGroup>& groups, Ref<IGroupCollection>* out) {
  return CreateObject<RCObject2<GroupCollection, GroupCollection::Setup>>(
      GroupCollection::Setup{collectionFlag, valueRouter, &groups}, out);
}

bool CreateGroupValueRouter(Ref<IGroupValueRouter>* out) {
  return CreateObject<RCObject2<GroupValueRouter>>(NullStruct{}, out);
}

// Always the same object; GroupValueRouter compares its target against it to tell whether a target
// has been set.
IGroupRoutingProtocolProcessor* GetNullGroupRoutingProtocolProcessor() { return &g_nullGroupRouting; }
