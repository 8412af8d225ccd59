#pragma once
// Test doubles around processing parameter sets: a parameter writer that
// records what a set tells it, the PPSUpdateList current while a fixture
// lives, and helpers to drive a set's parameters.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/rc_object.h"
#include "framework/step_test_support.h"
#include "framework/update_lists.h"
#include "io/param_writer.h"
#include "params/processing_parameter_set.h"
#include "params/user_accessible_parameter.h"

namespace pps_test {

class WriterRecorderBody : public RCObjectRootEx<RCObjectSingleThreadModel>,
                           public IParamWriter {
 public:
  WriterRecorderBody(std::vector<std::string>* log, std::string name)
      : log_(log), name_(std::move(name)) {}
  virtual ~WriterRecorderBody() = default;

  bool Write(const void* value, uint32_t size, int32_t flag) override {
    if (log_) log_->push_back(name_ + ".Write");
    writes.push_back({std::string(static_cast<const char*>(value), size), flag});
    return writeResult;
  }
  bool GetMergeKeyOnOff(bool, Ref<IUnknown>* key) override { return Answer("OnOff", key); }
  bool GetMergeKeyAnalog(float, Ref<IUnknown>* key) override { return Answer("Analog", key); }
  bool GetMergeKeyList(uint16_t, Ref<IUnknown>* key) override { return Answer("List", key); }

  struct Written {
    std::string bytes;
    int32_t flag;
  };
  std::vector<Written> writes;
  bool writeResult = false;
  // Handed out by the merge-key questions when set.
  Ref<IUnknown> mergeKey;

 private:
  bool Answer(const char* what, Ref<IUnknown>* key) {
    if (log_) log_->push_back(name_ + "." + what);
    if (!mergeKey) return false;
    if (key) *key = mergeKey;
    return true;
  }

  std::vector<std::string>* log_;
  std::string name_;
};
using WriterRecorder = RCObject2<WriterRecorderBody>;

inline Ref<WriterRecorder> MakeWriter(std::vector<std::string>* log = nullptr,
                                      std::string name = {}) {
  Ref<WriterRecorder> w;
  RequireStep(CreateObject<WriterRecorder>(NullStruct{}, &w, log, std::move(name)) && w);
  return w;
}

// The PPSUpdateList, current and enabled while the fixture lives: sets made
// meanwhile queue themselves in it.
class PpsList {
 public:
  PpsList() { RequireStep(CreateUpdateList<PPSUpdateList>(true, &ctrl_, &list) && list); }
  ~PpsList() { list->Clear(); }

  // Visits the queued sets once (running each Execute); how many there were.
  int32_t Pass() {
    struct Visit : IMethod<IUpdateListEntry> {
      int32_t count = 0;
      int32_t Call(IUpdateListEntry* entry) override {
        EXPECT_TRUE(entry->Execute(nullptr));
        ++count;
        return 0;
      }
    } visit;
    list->Dispatch(&visit);
    return visit.count;
  }

  Ref<ILinkList<IUpdateListEntry>> list;

 private:
  Ref<ILinkListBuildCtrl> ctrl_;
};

// A set whose last outside reference goes must leave no listener on its
// parameters: a change of any parameter it held then queues nothing.
template <class Maker>
void ExpectReleasedSetLeavesNoListener(Maker make, int32_t slots) {
  PpsList pps;
  Ref<IProcessingParameterSet> set;
  ASSERT_TRUE(make(&set));
  std::vector<Ref<IUserAccessibleParameter>> kept;
  for (int32_t slot = 0; slot < slots; ++slot) {
    Ref<IUserAccessibleParameter> uap;
    if (set->GetUap(slot, &uap)) kept.push_back(uap);
  }
  set = nullptr;
  for (const Ref<IUserAccessibleParameter>& uap : kept) uap->NotifyChanged(kUapChangeCommitted);
  EXPECT_FALSE(pps.list->HasEntries());
}

inline Ref<IUAP_Analog> AnalogAt(IProcessingParameterSet* set, int32_t slot) {
  Ref<IUserAccessibleParameter> uap;
  Ref<IUAP_Analog> typed;
  if (set->GetUap(slot, &uap)) GetUapTypedFace(uap.get(), &typed);
  return typed;
}

inline Ref<IUAP_OnOff> OnOffAt(IProcessingParameterSet* set, int32_t slot) {
  Ref<IUserAccessibleParameter> uap;
  Ref<IUAP_OnOff> typed;
  if (set->GetUap(slot, &uap)) GetUapTypedFace(uap.get(), &typed);
  return typed;
}

inline Ref<IUAP_List> ListAt(IProcessingParameterSet* set, int32_t slot) {
  Ref<IUserAccessibleParameter> uap;
  Ref<IUAP_List> typed;
  if (set->GetUap(slot, &uap)) GetUapTypedFace(uap.get(), &typed);
  return typed;
}

}  // namespace pps_test
