/*
 * One template serves both the preset and the parameter-set reminder, which declare the same two
 * operations, each holding a single number that starts at -1.
 */
#include "config/preset_reminder.h"

namespace {

template <class I>
class Reminder : public RCObjectRootEx<RCObjectSingleThreadModel>, public I {
 public:
  int32_t Exchange(int32_t number) override {
    // Storing 5 and then 7 answers -1 and then 5.
    int32_t before = number_;
    number_ = number;
    return before;
  }
  int32_t Get() override { return number_; }

  virtual ~Reminder() = default;

 private:
  int32_t number_ = -1;
};

using PresetReminder = Reminder<IPresetReminder>;
using ParamsetReminder = Reminder<IParamsetReminder>;

}  // namespace

bool CreatePresetReminder(int32_t setup, Ref<IPresetReminder>* out) {
  return CreateObject<RCObject2<PresetReminder>>(setup, out);
}

bool CreateParamsetReminder(int32_t setup, Ref<IParamsetReminder>* out) {
  return CreateObject<RCObject2<ParamsetReminder>>(setup, out);
}
