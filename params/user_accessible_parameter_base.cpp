/*
 * Implements what every parameter kind shares, plus the default value parsers and the null name,
 * which live in static storage that is never destroyed. A change reaches NotifyChanged, which
 * tells each change listener, adds the flags to the gathered set and enlists the parameter in the
 * feedback list. Changes not from source 1 are also enlisted in the creator list, and in the
 * serial list when the name is flagged for kind 1. Execute(bool*) runs the feedback pass, which
 * fires value feedback and queued messages and then clears what was gathered. Execute with a
 * rendering buffer writes the parameter's text.
 */
#include "params/user_accessible_parameter_base.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "config/keyword_match.h"
#include "control/feedback_value.h"
#include "params/custom_param_parsers.h"

namespace {

// The null name: a static object whose count never frees it.
class DummyName2 : public RCObjectRootEx<RCObjectSingleThreadModel>, public IName2 {
 public:
  virtual ~DummyName2() = default;
  uint8_t GetFlag(uint32_t) override { return 0; }
  int32_t GetName(uint32_t, char*, int32_t) override { return 0; }
};

// Static service objects are placed in storage that is never destroyed:
// parameters released late at program exit may still call them.
template <class T>
T* Immortal() {
  // The object is built once, on first call, by placement new and never destructed, so the pointer
  // stays usable after static destructors have run.
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* const object = new (storage) T();
  return object;
}

// The default parsers are not counted at all: queries fail with E_FAIL and
// AddRef and Release answer 0.
template <class Base>
class StaticParser : public Base {
 public:
  HRESULT QueryInterface(const IID&, void**) override { return E_FAIL; }
  uint32_t AddRef() override { return 0; }
  uint32_t Release() override { return 0; }
};

class DefaultAnalogParamParser : public StaticParser<CPPAnalog_Base> {
 public:
  int32_t Format(float value, char* buf, int32_t len) override {
    // Buffers under 20 bytes are refused even when the text would fit. The result has no NUL:
    // 12.34 writes "12.3" and returns 4.
    if (!buf || len < 20) return 0;
    char text[64];
    int n = std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    // Large magnitudes print every integer digit (1e30 gives more than 30 characters), so the
    // length is checked against both the caller's buffer and the local one; 0 means nothing was
    // written.
    if (n <= 0 || n > len || n >= static_cast<int>(sizeof text)) return 0;
    std::memcpy(buf, text, static_cast<std::size_t>(n));
    return n;
  }
  // Whatever atof makes of the text, also of none.
  bool Parse(const char* text, int32_t, float* out) override {
    if (!out) return false;
    *out = text ? static_cast<float>(std::atof(text)) : 0.0f;
    return true;
  }
};

class DefaultOnOffParamParser : public StaticParser<CPPOnOff_Base> {
 public:
  int32_t Format(bool on, char* buf, int32_t len) override {
    if (!buf || len < 1) return 0;
    // One character and no NUL; these letters are the first forms of the on and off groups the
    // parser accepts.
    buf[0] = on ? 'O' : 'F';
    return 1;
  }
  bool Parse(const char* text, int32_t len, int32_t* code) override {
    static const char* const kCodes[] = {"O\nON\nOn\n1", "F\nOFF\nOff\n0", "T\nTOGGLE\nToggle\n2"};
    if (!text || !code) return false;
    // The longest form is six characters; a longer word matches nothing.
    char word[16];
    // A negative len means the text is NUL-terminated; otherwise an earlier NUL still ends the
    // word.
    std::size_t n = len < 0 ? std::strlen(text) : static_cast<std::size_t>(len);
    n = strnlen(text, n);
    if (n >= sizeof word) return false;
    std::memcpy(word, text, n);
    word[n] = '\0';
    // A non-negative result is taken as the code, so the order of kCodes fixes 0 on, 1 off and 2
    // toggle.
    int32_t found = FindKeyword(kCodes, 3, word);
    if (found < 0) return false;
    *code = found;
    return true;
  }
};

class DefaultListParamParser : public StaticParser<CPPList_Base> {
 public:
  int32_t Format(int32_t value, char* buf, int32_t len) override {
    if (!buf || len < 10) return 0;
    char text[16];
    int n = std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    if (n <= 0 || n > len) return 0;
    std::memcpy(buf, text, static_cast<std::size_t>(n));
    return n;
  }
  // Digits only; the empty text is 0. Numbers beyond the 16-bit range stay
  // at 65535 rather than wrapping to an unrelated index.
  bool Parse(const char* text, int32_t len, int32_t* value) override {
    if (!text || !value) return false;
    std::size_t n = len < 0 ? std::strlen(text) : strnlen(text, static_cast<std::size_t>(len));
    uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      v = v * 10 + static_cast<uint32_t>(text[i] - '0');
      // Clamping after each digit also keeps v from overflowing: "70000" reaches 70000 at its
      // fifth digit and stays at 65535 for any further digits.
      if (v > 0xFFFF) v = 0xFFFF;
    }
    *value = static_cast<int32_t>(v);
    return true;
  }
};

}  // namespace

IName2* GetDummyName2() { return Immortal<RCObject2WithoutDeleting<DummyName2>>(); }
ICPPAnalog* GetDefaultAnalogParamParser() { return Immortal<DefaultAnalogParamParser>(); }
ICPPOnOff* GetDefaultOnOffParamParser() { return Immortal<DefaultOnOffParamParser>(); }
ICPPList* GetDefaultListParamParser() { return Immortal<DefaultListParamParser>(); }

// Every parameter starts with the static null name, so name_ is non-null until a kind sets another
// name.
UserAccessibleParameter::UserAccessibleParameter(int32_t createFlags)
    : createFlags_(createFlags), name_(GetDummyName2()) {}

UserAccessibleParameter::UserAccessibleParameter(const UserAccessibleParameter& other)
    : accumulated_(other.accumulated_),
      pendingMessages_{other.pendingMessages_[0], other.pendingMessages_[1]},
      createFlags_(other.createFlags_),
      name_(other.name_),
      pendingFlag_(other.pendingFlag_) {}

UserAccessibleParameter::~UserAccessibleParameter() = default;

void UserAccessibleParameter::FinalRelease(UapCreatorEntry*) {
  accumulated_ = 0;
  pendingMessages_[0] = nullptr;
  pendingMessages_[1] = nullptr;
}

// Example: a committed set from source 3 gives 0x1|0x200|0x100|0x800 = 0xB01. A pending set from
// source 1 whose pending value equals the committed one gives 0x2|0x100|0x4 = 0x106.
int32_t UserAccessibleParameter::ComputeChangeFlags(int32_t source, bool pending) {
  int32_t f = pending ? kUapChangePending : kUapChangeCommitted;
  if (source != 1) f |= kUapChangeNotFromSource1;
  f |= kUapChangeComputed;
  if (pending && IsPendingEqualCommitted()) f |= kUapChangePendingEqualsCommitted;
  if (source == 3) f |= kUapChangeFromSource3;
  return f;
}

bool UserAccessibleParameter::AdviseChange(IChangeNotification* listener, int32_t cookie,
                                           bool add) {
  if (!listener) return true;
  if (add) {
    // Duplicates are not checked; two equal adds need two removes, since removal takes only the
    // first equal pair.
    changeListeners_.push_back({Ref<IChangeNotification>(listener), cookie});
    return true;
  }
  // Released only on the way out: the listener may hold the last reference
  // to this parameter.
  Ref<IChangeNotification> removed;
  for (auto it = changeListeners_.begin(); it != changeListeners_.end(); ++it) {
    if (it->listener.get() == listener && it->cookie == cookie) {
      removed = std::move(it->listener);
      changeListeners_.erase(it);
      break;
    }
  }
  // The gathered flags and messages are dropped on every removal call, even when no pair matched.
  accumulated_ = 0;
  pendingMessages_[0] = nullptr;
  pendingMessages_[1] = nullptr;
  return true;
}

bool UserAccessibleParameter::AdviseFeedback(IFeedbackToAction* listener, bool add) {
  if (!listener) return true;
  if (add) {
    feedbackListeners_.emplace_back(listener);
    return true;
  }
  Ref<IFeedbackToAction> removed;
  for (auto it = feedbackListeners_.begin(); it != feedbackListeners_.end(); ++it) {
    if (it->get() == listener) {
      removed = std::move(*it);
      feedbackListeners_.erase(it);
      break;
    }
  }
  return true;
}

bool UserAccessibleParameter::SetFeedbackMessage(int32_t kind, IMessageFormatter* message) {
  // A message is only sent at the next feedback pass, so the parameter is enlisted here. A kind
  // other than 0 or 1 still enlists it but stores nothing.
  if (createFlags_ & kUapCreateMarkChanges) accumulated_ |= kUapChangeMarked;
  UapFeedbackEntry::Enlist();
  if (kind == 0 || kind == 1) pendingMessages_[kind] = message;
  return true;
}

bool UserAccessibleParameter::WriteText(bool valueOnly, IRenderingScheme* buffer) {
  // A null name counts as success, with nothing written or committed.
  if (!name_) return true;
  if (!buffer) return false;
  char* p = nullptr;
  int32_t avail = buffer->GetWriteArea(&p);
  if (avail <= 0 || !p) return false;
  int32_t length = 0;
  if (!valueOnly) {
    int32_t kind = buffer->GetKind();
    bool flagged = name_->GetFlag(static_cast<uint32_t>(kind)) != 0;
    if (!buffer->IsSpecial() && !flagged) return false;
    // Some names answer 0 both for an empty text and for one that does not
    // fit; a name that has a text for this kind but wrote nothing did not
    // fit, and must not render as a bare "=value;".
    constexpr char kUnwritten = '\x01';
    p[0] = kUnwritten;
    int32_t n = name_->GetName(static_cast<uint32_t>(kind), p, avail);
    if (n < 0) return false;
    if (n == 0 && flagged && p[0] == kUnwritten) return false;
    // Example: avail 10 and name "gain" give n = 4, '=' at 4 and length 5. A three-character value
    // brings length to 8, ';' goes at 8 and 9 bytes are committed.
    if (n + 1 > avail) return false;
    p[n] = '=';
    length = n + 1;
  }
  // FormatValue returns 0 when the value does not fit, so the value part may be empty.
  length += FormatValue(p + length, avail - length);
  if (!valueOnly) {
    if (length >= avail) return false;
    p[length++] = ';';
  }
  return buffer->Commit(length);
}

bool UserAccessibleParameter::ExecuteFlags(int32_t flags) {
  // Only the committed bit is gathered, so the next feedback pass fires value feedback. The
  // pending bits instead go, with the full flags, to each change listener's OnExecute.
  if (flags & kUapChangeCommitted) {
    accumulated_ |= kUapChangeCommitted;
    UapFeedbackEntry::Enlist();
  }
  if (flags & (kUapChangePending | kUapChangePendingEqualsCommitted)) {
    FindInChangeListeners([flags](IChangeNotification* listener, int32_t) {
      listener->OnExecute(flags);
      return false;
    });
  }
  return true;
}

void UserAccessibleParameter::NotifyChanged(int32_t flags) {
  // Listeners hear of the change before the flags are gathered and the parameter is queued.
  // Creation's 0x701 carries 0x200 and so reaches the creator list; a committed set from source 1
  // (0x101) is queued for feedback only.
  if (createFlags_ & kUapCreateMarkChanges) flags |= kUapChangeMarked;
  FindInChangeListeners([flags](IChangeNotification* listener, int32_t cookie) {
    listener->OnChanged(cookie, flags);
    return false;
  });
  accumulated_ |= flags;
  UapFeedbackEntry::Enlist();
  if (!(flags & kUapChangeNotFromSource1)) return;
  UapCreatorEntry::Enlist();
  if (name_ && name_->GetFlag(1)) UapSerialEntry::Enlist();
}

bool UserAccessibleParameter::GetSerialEntry(Ref<IUpdateListEntry2>* out) {
  if (out) *out = static_cast<IUpdateListEntry2*>(this);
  return true;
}

bool UserAccessibleParameter::QueryListenerObject(Ref<IUnknown>* out) {
  // Stops at the first listener that answers true; false when there are no listeners or none
  // answers.
  return FindInChangeListeners([out](IChangeNotification* listener, int32_t cookie) {
    return listener->QueryObject(cookie, out);
  });
}

bool UserAccessibleParameter::GetEntry(Ref<IUpdateListEntry>* payload) {
  if (payload) *payload = static_cast<IUpdateListEntry*>(this);
  return true;
}

bool UserAccessibleParameter::GetEntry(Ref<IUpdateListEntry2>* payload) {
  if (payload) *payload = static_cast<IUpdateListEntry2*>(this);
  return true;
}

bool UserAccessibleParameter::Execute(bool*) {
  FeedbackPass();
  return true;
}

// The full "name=value;" form, which the creator and serial lists render.
bool UserAccessibleParameter::Execute(IRenderingScheme* buffer) { return WriteText(false, buffer); }

void UserAccessibleParameter::FeedbackPass() {
  const int32_t flags = accumulated_;
  // A pass holding only message or mark bits sends no value feedback.
  if (flags & (kUapChangeCommitted | kUapChangePending)) FireFeedback(flags);
  if (pendingMessages_[0] || pendingMessages_[1]) {
    // Held here: a listener may set new messages while it is called.
    Ref<IMessageFormatter> messages[2] = {pendingMessages_[0], pendingMessages_[1]};
    ForEachFeedbackListener([&](IFeedbackToAction* listener) {
      for (int32_t kind = 0; kind < 2; ++kind) {
        if (!messages[kind]) continue;
        Ref<IFeedbackMessage> message;
        // A message that cannot be built is skipped for that listener and kind only.
        if (!CreateFeedbackMessage(kind, messages[kind].get(), flags, &message)) continue;
        listener->OnFeedbackMessage(message.get());
      }
    });
    pendingMessages_[0] = nullptr;
    pendingMessages_[1] = nullptr;
  }
  accumulated_ = 0;
}

namespace {

// The typed face GetTypedInterface hands out is the face of its kind.
template <class I>
bool TypedFace(IUserAccessibleParameter* uap, int32_t kind, Ref<I>* out) {
  if (!uap) return false;
  Ref<IUnknown> face;
  // Only exactly S_OK with a non-null face counts. The cast relies on the face handed out for a
  // kind being that kind's interface.
  if (uap->GetTypedInterface(kind, &face) != S_OK || !face) return false;
  if (out) *out = static_cast<I*>(face.get());
  return true;
}

}  // namespace

bool GetUapTypedFace(IUserAccessibleParameter* uap, Ref<IUAP_Analog>* out) {
  return TypedFace(uap, kUapKindAnalog, out);
}
bool GetUapTypedFace(IUserAccessibleParameter* uap, Ref<IUAP_OnOff>* out) {
  return TypedFace(uap, kUapKindOnOff, out);
}
bool GetUapTypedFace(IUserAccessibleParameter* uap, Ref<IUAP_List>* out) {
  return TypedFace(uap, kUapKindList, out);
}
