/*
 * Implements IProcessingParameterSet on the single-thread counted root: each framework call
 * appends "name.call" to a log the test owns, while the parameter slots, the listener list and the
 * two refusal switches are public fields a test sets or inspects directly. Fire plays the set's
 * side by writing to the held listeners, and MakeRecordingSet creates the counted object with its
 * log and name.
 */
#pragma once
// A parameter set that records what the module framework asks of it and can
// refuse listeners; its parameters are whatever the test puts in its slots.

#include <string>
#include <vector>

#include "params/processing_parameter_set.h"

namespace param_set_doubles {

class RecordingSetBody : public RCObjectRootEx<RCObjectSingleThreadModel>,
                         public IProcessingParameterSet {
 public:
  explicit RecordingSetBody(std::vector<std::string>* log, std::string name = "set")
      : log_(log), name_(std::move(name)) {}
  virtual ~RecordingSetBody() = default;

  bool GetUap(int32_t slot, Ref<IUserAccessibleParameter>* out) override {
    // An out-of-range or empty slot answers false and leaves out untouched.
    if (slot < 0 || static_cast<size_t>(slot) >= uaps.size() || !uaps[slot]) return false;
    *out = uaps[slot];
    return true;
  }
  bool EnumUaps(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override {
    Log("EnumUaps");
    if (!enumerable) return false;
    return CreateEnumerator<IUserAccessibleParameter>(uaps.begin(), uaps.end(), out);
  }
  bool AdviseChange(IParamWriter* listener, bool add) override {
    Log(add ? "add" : "remove");
    // The call is logged before this check, so a refused add still shows in the log as "set.add".
    if (!acceptListeners) return false;
    if (add) {
      listeners.push_back(listener);
      return true;
    }
    // Only the first matching entry is dropped; removing a listener that is not held still answers
    // true.
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
      if (it->get() == listener) {
        listeners.erase(it);
        break;
      }
    }
    return true;
  }
  void QueueUpdate() override { Log("QueueUpdate"); }
  void SetFeedbackMessageAll(int32_t kind, IMessageFormatter* message) override {
    Log("SetFeedbackMessageAll " + std::to_string(kind) + (message ? " message" : " none"));
  }
  void SetCompanion(IMessageFormatter*) override { Log("SetCompanion"); }
  void NotifyAllChanged() override { Log("NotifyAllChanged"); }

  // Hands value to every listener, as a processed set does.
  bool Fire(const void* value, uint32_t size, int32_t flag) {
    bool result = false;
    // Iterates a copy so that a listener removing itself inside Write does not disturb the loop;
    // the call comes before ||, so every listener is written even after one has answered true.
    const std::vector<Ref<IParamWriter>> held = listeners;
    for (const Ref<IParamWriter>& w : held) result = w->Write(value, size, flag) || result;
    return result;
  }

  std::vector<Ref<IUserAccessibleParameter>> uaps;
  std::vector<Ref<IParamWriter>> listeners;
  bool acceptListeners = true;
  bool enumerable = true;

 private:
  void Log(const std::string& what) {
    if (log_) log_->push_back(name_ + "." + what);
  }

  std::vector<std::string>* log_;
  std::string name_;
};
using RecordingSet = RCObject2<RecordingSetBody>;

inline Ref<RecordingSet> MakeRecordingSet(std::vector<std::string>* log, std::string name = "set") {
  Ref<RecordingSet> set;
  CreateObject<RecordingSet>(NullStruct{}, &set, log, std::move(name));
  return set;
}

}  // namespace param_set_doubles
