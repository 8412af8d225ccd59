#pragma once
// The parameter side of a speaker equaliser: set 0 is the preset choice,
// which hands its writers the address of the chosen preset's block. The
// DSP modules of a two-way or bass-array layout each take a part of that
// block; they listen to proxies of set 0, and a writer proxy, bound to set 0
// when the first DSP module listens to one of its proxies, cuts the block
// and hands each proxy's listener its part.

#include <cstdint>

#include "dspbuild/param_and_meter.h"
#include "dspbuild/param_writer_base.h"
#include "params/eq_setup_interfaces.h"

namespace SpeakerEQ {

class ParamAndMeter;

// A set that holds nothing of its own: one listener, to which a writer
// proxy hands a part of the preset block. Counted with its ParamAndMeter.
class PPSProxy : public IProcessingParameterSet {
 public:
  // Which writer proxy the first listener binds.
  enum Binding : int32_t { kTwoWay = 0, kBassArray = 1 };

  PPSProxy(ParamAndMeter* owner, Binding binding) : owner_(owner), binding_(binding) {}
  virtual ~PPSProxy() = default;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  bool GetUap(int32_t, Ref<IUserAccessibleParameter>*) override { return false; }
  bool EnumUaps(Ref<IEnumXXX<IUserAccessibleParameter>>*) override { return false; }
  // Binds the writer proxy first; add keeps listener, otherwise the listener
  // kept goes when it is that one.
  bool AdviseChange(IParamWriter* listener, bool add) override;
  void QueueUpdate() override {}
  void SetFeedbackMessageAll(int32_t, IMessageFormatter*) override {}
  void SetCompanion(IMessageFormatter*) override {}
  void NotifyAllChanged() override {}

  // Hands the part to the listener; without one nothing is written and the
  // answer is false.
  bool Deliver(const uint8_t* part, uint32_t size);
  bool HasListener() const { return static_cast<bool>(listener_); }

 private:
  ParamAndMeter* owner_;
  Binding binding_;
  Ref<IParamWriter> listener_;
};

class ParamAndMeter : public ParamAndMeterBase {
 public:
  ParamAndMeter(int32_t layout, ISpeakerEQParamSet* registry);
  bool Init(const NullStruct&);

  // The list behind a face made by CreateParamAndMeter; null for any other
  // object.
  static ParamAndMeter* From(IUnknown* object);

  // (layout << 16) + 16.
  int32_t GetGroupingType() override;

  // The entry of the layout's group named text.
  bool FindPreset(const char* text, int32_t* index);

  int32_t GetLayout() const { return layout_; }
  ISpeakerEQParamSet* GetRegistry() const { return registry_.get(); }

  IProcessingParameterSet* TwoWayPEQ() { return &twoWayPEQ_; }
  IProcessingParameterSet* TwoWayCrossover(int32_t band) { return band == 1 ? &crossover1_ : &crossover2_; }
  IProcessingParameterSet* BassArrayPEQ() { return &bassArrayPEQ_; }
  IProcessingParameterSet* BassArrayDelay() { return &bassArrayDelay_; }
  // The bass array's outputs (2 or 4), which decide the delay part's size.
  void SetBassArrayOutputs(int32_t outputs) { bassArrayWriter_.outputs = outputs; }

  // Binds the writer proxy of binding to set 0 unless it already is.
  bool BindWriterProxy(PPSProxy::Binding binding);

  // The cuts of a preset block at block of size bytes, each to its proxy's
  // listener; every part is handed out, and the answer is true only when
  // every listener took its part. A block too short for the layout is
  // refused whole.
  bool DistributeTwoWay(const uint8_t* block, uint32_t size);
  bool DistributeBassArray(const uint8_t* block, uint32_t size);

  HRESULT InternalQueryInterface(const IID& iid, void** out);

  virtual ~ParamAndMeter() = default;

 private:
  class X_IParamWriterProxy_2Way : public ParamWriterBase2 {
   public:
    bool Write(const void* value, uint32_t size, int32_t) override {
      return owner && owner->DistributeTwoWay(static_cast<const uint8_t*>(value), size);
    }
    ParamAndMeter* owner = nullptr;
  };
  class X_IParamWriterProxy_nBaseArray : public ParamWriterBase2 {
   public:
    bool Write(const void* value, uint32_t size, int32_t) override {
      return owner && owner->DistributeBassArray(static_cast<const uint8_t*>(value), size);
    }
    int32_t outputs = 0;
    ParamAndMeter* owner = nullptr;
  };

  int32_t layout_;
  PPSProxy twoWayPEQ_{this, PPSProxy::kTwoWay};
  PPSProxy crossover1_{this, PPSProxy::kTwoWay};
  PPSProxy crossover2_{this, PPSProxy::kTwoWay};
  X_IParamWriterProxy_2Way twoWayWriter_;
  PPSProxy bassArrayPEQ_{this, PPSProxy::kBassArray};
  PPSProxy bassArrayDelay_{this, PPSProxy::kBassArray};
  X_IParamWriterProxy_nBaseArray bassArrayWriter_;
  Ref<ISpeakerEQParamSet> registry_;
};

}  // namespace SpeakerEQ
