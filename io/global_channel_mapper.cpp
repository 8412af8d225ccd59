/*
 * Hands out contiguous blocks of global channel numbers from two counters, one per direction. Each
 * grant advances its counter by the count, and a refused request leaves both counters unchanged.
 */
#include "io/global_channel_mapper.h"

namespace {

class GlobalChannelMapper : public RCObjectRootEx<RCObjectSingleThreadModel>,
                            public InterfaceImpl<IGlobalChannelMapper> {
 public:
  int32_t Allocate(int32_t direction, int32_t count) override {
    int32_t& used = direction == 0 ? inputsUsed_ : outputsUsed_;
    // Written as a difference so that no count can overflow the sum.
    if (count < 0 || count > kGlobalChannelsPerDirection - used) return -1;
    // With 56 inputs used, asking for 8 answers 56 and leaves 64 used.
    int32_t first = used;
    used += count;
    return first;
  }

 private:
  int32_t inputsUsed_ = 0;
  int32_t outputsUsed_ = 0;
};

}  // namespace

bool CreateGlobalChannelMapper(Ref<IGlobalChannelMapper>* out) {
  return CreateObject<RCObject2Ex<GlobalChannelMapper>>(NullStruct{}, out);
}
