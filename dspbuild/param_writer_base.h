#pragma once
// The base of the writers a DSP-side module keeps as members, one per band,
// tap, crosspoint or channel. Such a writer lives exactly as long as its
// module, so it is not counted; it listens to one parameter set, advised
// once, and leaves that set again when it is destroyed, so the set never
// calls a writer that is gone.
//
//   class BandWriter : public ParamWriterBase2 {
//     bool Write(const void* value, uint32_t size, int32_t flag) override;
//   };
//   BandWriter writer_;  // in the module; writer_.Advise(set) in its set-up

#include <cstdint>

#include "framework/rc_object.h"
#include "io/param_writer.h"

struct IProcessingParameterSet;

class ParamWriterBase2 : public RCObjectWithoutDeleting {
 public:
  ~ParamWriterBase2() override;

  // The derived writer's write-out.
  virtual bool Write(const void* value, uint32_t size, int32_t flag) = 0;
  // Writers that can merge actions answer these; the others cannot.
  virtual bool GetMergeKeyOnOff(bool value, Ref<IUnknown>* key);
  virtual bool GetMergeKeyAnalog(float value, Ref<IUnknown>* key);
  virtual bool GetMergeKeyList(uint16_t index, Ref<IUnknown>* key);

  // Joins set's listeners. False when the set refuses; the writer then
  // keeps nothing.
  bool Advise(IProcessingParameterSet* set);

  // The face the set calls.
  IParamWriter* GetWriterFace() { return &face_; }

  // Forwards everything to the writer object it belongs to.
  class X_IParamWriter : public IParamWriter {
   public:
    explicit X_IParamWriter(ParamWriterBase2* owner) : owner_(owner) {}
    HRESULT QueryInterface(const IID& iid, void** out) override { return owner_->QueryInterface(iid, out); }
    uint32_t AddRef() override { return owner_->AddRef(); }
    uint32_t Release() override { return owner_->Release(); }
    bool Write(const void* value, uint32_t size, int32_t flag) override {
      return owner_->Write(value, size, flag);
    }
    bool GetMergeKeyOnOff(bool value, Ref<IUnknown>* key) override {
      return owner_->GetMergeKeyOnOff(value, key);
    }
    bool GetMergeKeyAnalog(float value, Ref<IUnknown>* key) override {
      return owner_->GetMergeKeyAnalog(value, key);
    }
    bool GetMergeKeyList(uint16_t index, Ref<IUnknown>* key) override {
      return owner_->GetMergeKeyList(index, key);
    }

   private:
    ParamWriterBase2* owner_;
  };

 protected:
  ParamWriterBase2() = default;

 private:
  X_IParamWriter face_{this};
  Ref<IProcessingParameterSet> set_;
};
