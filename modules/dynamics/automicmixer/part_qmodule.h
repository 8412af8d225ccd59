#pragma once
// The common side of the mixer's two DSP parts: the mixer's parameters, one
// writer per channel advised to that channel's sets, and the channel areas
// handed to those writers in channel order when the part's block is
// allocated. W is the writers' setup face.

#include <cstdint>
#include <initializer_list>
#include <new>
#include <vector>

#include "dspbuild/quantize_module.h"
#include "modules/dynamics/automicmixer/param_and_meter.h"

namespace AutoMicMixerS {

template <class W>
class PartQModule : public QuantizeModule {
 public:
  using QuantizeModule::QuantizeModule;

  ParamAndMeter* Params() const { return params_.get(); }
  // Input i at 4i of inputs and output i at 4i of outputs, in the order the
  // terminals were made: each part's block holds them in that order.
  bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                          IProcTableBuilder* outputs) override {
    return BindTerminalWords(memory, inputs, outputs);
  }

  virtual ~PartQModule() = default;

 protected:
  struct Advice {
    int32_t set;  // k of the channel's sets
    IParamWriter* face;
  };

  // The terminal lists and the held parameters.
  bool InitPart(ParamAndMeter* params) {
    if (!params || !QuantizeModule::Init(NullStruct{})) return false;
    params_ = params;
    return true;
  }
  // Joins each face to its set of channel, in the order given, and keeps
  // the writer as channel's.
  bool AddWriter(int32_t channel, Ref<W> writer, std::initializer_list<Advice> advice) {
    for (const Advice& a : advice) {
      if (!AdviseParameterSet(params_->ChannelSet(channel, a.set), a.face)) return false;
    }
    try {
      writers_.push_back(std::move(writer));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  // Channel's writer; null out of range.
  W* WriterFace(int32_t channel) const {
    if (channel < 0 || static_cast<size_t>(channel) >= writers_.size()) return nullptr;
    return writers_[static_cast<size_t>(channel)].get();
  }
  // The writer the next channel area goes to, with its channel, the count
  // moved on; null once every channel has its area.
  W* TakeNextWriter(int32_t* channel) {
    W* writer = WriterFace(nextChannel_);
    if (!writer) return nullptr;
    *channel = nextChannel_++;
    return writer;
  }

  Ref<ParamAndMeter> params_;
  std::vector<Ref<W>> writers_;

 private:
  int32_t nextChannel_ = 0;
};

}  // namespace AutoMicMixerS
