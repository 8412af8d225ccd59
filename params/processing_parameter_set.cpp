#include "params/processing_parameter_set.h"

#include <cstring>
#include <string>

#include "control/message_formatter.h"
#include "control/message_list.h"
#include "io/param_writer.h"

ProcessingParameterSet::~ProcessingParameterSet() {
  ReleaseUaps();
  listeners_.clear();
  valueMessage_.Reset();
  titleMessage_.Reset();
}

void ProcessingParameterSet::FinalRelease(IProcessingParameterSet*) { ReleaseUaps(); }

bool ProcessingParameterSet::SetUap(int32_t slot, IUserAccessibleParameter* uap) {
  if (slot < 0 || !uap) return false;
  const auto index = static_cast<std::size_t>(slot);
  if (index >= slots_.size()) slots_.resize(index + 1);
  // A parameter that leaves its slot must stop reporting as that slot: its
  // changes would otherwise be taken for the new occupant's.
  Ref<IUserAccessibleParameter> earlier = std::move(slots_[index]);
  if (earlier && earlier.get() != uap) earlier->AdviseChange(ChangeFace(), slot, false);
  slots_[index] = uap;
  if (earlier.get() != uap) uap->AdviseChange(ChangeFace(), slot, true);
  return true;
}

void ProcessingParameterSet::ReleaseUaps() {
  // Taken out first: a parameter released here may be the last holder of
  // something that calls back into the set.
  std::vector<Ref<IUserAccessibleParameter>> slots = std::move(slots_);
  slots_.clear();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i]) slots[i]->AdviseChange(ChangeFace(), static_cast<int32_t>(i), false);
  }
}

IUserAccessibleParameter* ProcessingParameterSet::SlotAt(int32_t slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return nullptr;
  return slots_[static_cast<std::size_t>(slot)].get();
}

bool ProcessingParameterSet::GetUap(int32_t slot, Ref<IUserAccessibleParameter>* out) {
  IUserAccessibleParameter* uap = SlotAt(slot);
  if (out) *out = uap;
  return uap != nullptr;
}

bool ProcessingParameterSet::EnumUaps(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  std::vector<IUserAccessibleParameter*> present;
  for (const Ref<IUserAccessibleParameter>& uap : slots_) {
    if (uap) present.push_back(uap.get());
  }
  return CreateEnumerator<IUserAccessibleParameter>(present.begin(), present.end(), out);
}

bool ProcessingParameterSet::AdviseChange(IParamWriter* listener, bool add) {
  if (!listener) return true;
  if (add) {
    listeners_.emplace_back(listener);
    return true;
  }
  // Released only on the way out: the writer may be what keeps this set
  // alive.
  Ref<IParamWriter> removed;
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->get() == listener) {
      removed = std::move(*it);
      listeners_.erase(it);
      break;
    }
  }
  return true;
}

void ProcessingParameterSet::QueueUpdate() { PPSUpdateEntry::Enlist(); }

void ProcessingParameterSet::SetFeedbackMessageAll(int32_t kind, IMessageFormatter* message) {
  const std::vector<Ref<IUserAccessibleParameter>> slots = slots_;
  for (const Ref<IUserAccessibleParameter>& uap : slots) {
    if (uap) uap->SetFeedbackMessage(kind, message);
  }
}

void ProcessingParameterSet::SetCompanion(IMessageFormatter*) {}

void ProcessingParameterSet::NotifyAllChanged() {
  // A copy: the sets that couple their parameters change them from inside
  // the notification.
  const std::vector<Ref<IUserAccessibleParameter>> slots = slots_;
  for (const Ref<IUserAccessibleParameter>& uap : slots) {
    if (uap) uap->NotifyChanged(kUapChangeCommitted);
  }
}

bool ProcessingParameterSet::OnChanged(int32_t, int32_t flags) {
  pendingFlags_ |= flags;
  QueueUpdate();
  return true;
}

bool ProcessingParameterSet::OnExecute(int32_t) { return true; }

// Writers may come and go while they are asked; each pass walks a copy that
// holds every writer it calls.
template <class F>
bool ProcessingParameterSet::AskListeners(F&& ask) {
  const std::vector<Ref<IParamWriter>> listeners = listeners_;
  for (const Ref<IParamWriter>& listener : listeners) {
    if (ask(listener.get())) return true;
  }
  return false;
}

bool ProcessingParameterSet::QueryMergeKeyOnOff(int32_t, bool value, Ref<IUnknown>* key) {
  return AskListeners([&](IParamWriter* w) { return w->GetMergeKeyOnOff(value, key); });
}

bool ProcessingParameterSet::QueryMergeKeyAnalog(int32_t, float value, Ref<IUnknown>* key) {
  return AskListeners([&](IParamWriter* w) { return w->GetMergeKeyAnalog(value, key); });
}

bool ProcessingParameterSet::QueryMergeKeyList(int32_t, uint16_t index, Ref<IUnknown>* key) {
  return AskListeners([&](IParamWriter* w) { return w->GetMergeKeyList(index, key); });
}

bool ProcessingParameterSet::QueryObject(int32_t, Ref<IUnknown>*) { return false; }

bool ProcessingParameterSet::GetEntry(Ref<IUpdateListEntry>* payload) {
  if (payload) *payload = static_cast<IUpdateListEntry*>(this);
  return true;
}

bool ProcessingParameterSet::Execute(bool*) { return true; }

bool ProcessingParameterSet::WriteToListeners(const void* value, uint32_t size, int32_t flag) {
  if (listeners_.empty()) return true;
  bool result = false;
  AskListeners([&](IParamWriter* w) {
    result = w->Write(value, size, flag) || result;
    return false;
  });
  return result;
}

// The shared name lists.

const char* const FilterBandType[kFilterBandTypeCount] = {
    "B\nBand\nPEQ", "HS\nHighShelf", "LS\nLowShelf", "HC\nLowPass",
    "LC\nHighPass", "N\nNotch",      "AS\nSA",
};

namespace {

constexpr const char* kCrossoverTypeNames[] = {
    "But6",  "But12", "But18", "But24", "But36", "But48", "Bes12", "Bes18",
    "Bes24", "Bes36", "Bes48", "Lin12", "Lin24", "Lin36", "Lin48",
};

Ref<IMessageList> g_crossoverTypeNames;
Ref<IMessageList> g_filterTypeNames;

// The display part of an alias string: what follows its first line feed, or
// the whole text when it has none.
const char* SkipFirstAlias(const char* alias) {
  const char* lf = std::strchr(alias, '\n');
  return lf ? lf + 1 : alias;
}

}  // namespace

IMessageList* GetCrossoverTypeNames() {
  if (!g_crossoverTypeNames) {
    CreateMessageList(kCrossoverTypeNames, static_cast<int32_t>(std::size(kCrossoverTypeNames)),
                      &g_crossoverTypeNames);
  }
  return g_crossoverTypeNames.get();
}

IMessageList* GetFilterTypeNames() {
  if (!g_filterTypeNames) {
    const char* names[kFilterBandTypeCount];
    for (int32_t i = 0; i < kFilterBandTypeCount; ++i) names[i] = SkipFirstAlias(FilterBandType[i]);
    CreateMessageList(names, kFilterBandTypeCount, &g_filterTypeNames);
  }
  return g_filterTypeNames.get();
}

void ReleaseProcessingPSNameLists() {
  g_crossoverTypeNames.Reset();
  g_filterTypeNames.Reset();
}
