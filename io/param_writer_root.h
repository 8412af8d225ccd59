#pragma once
// Typed writer faces: one DSP-side object listens to several parameter sets
// at once by deriving one ParamWriterRoot<T> per parameter kind. Each root
// gives the object an IParamWriterEx<T> face; a set calls Write on the face
// it was advised with and the call arrives in the owner's WriteTyped override
// for that kind, told apart by the static type of the (always null) tag.
//
//   class QModule : public QuantizeModule,
//                   public ParamWriterRoot<PW_Gain>,
//                   public ParamWriterRoot<PW_Polarity> {
//     bool WriteTyped(PW_Gain*, const void* value, uint32_t size, int32_t flag) override;
//     bool WriteTyped(PW_Polarity*, const void* value, uint32_t size, int32_t flag) override;
//   };
//   ...
//   AdviseParameterSet(gainSet, static_cast<ParamWriterRoot<PW_Gain>*>(this));
//
// The faces have no count of their own: AddRef and Release go to the owner's
// InternalAddRef / InternalRelease, which the owner's creatable wrapper
// (RCObject2Ex) supplies, so the last reference through any face frees the
// owner.

#include <cstdint>

#include "io/param_writer.h"

template <class T>
struct IParamWriterEx : IParamWriter {
 protected:
  ~IParamWriterEx() = default;
};

template <class T>
class ParamWriterRoot : public IParamWriterEx<T> {
 public:
  virtual ~ParamWriterRoot() = default;

  // The owning object's count.
  virtual int32_t InternalAddRef() = 0;
  virtual int32_t InternalRelease() = 0;
  // The owner's write-out of kind T; the tag is always null.
  virtual bool WriteTyped(T* tag, const void* value, uint32_t size, int32_t flag) = 0;

  // A writer face leads nowhere else.
  HRESULT QueryInterface(const IID&, void**) final { return E_NOINTERFACE; }
  uint32_t AddRef() final { return static_cast<uint32_t>(InternalAddRef()); }
  uint32_t Release() final { return static_cast<uint32_t>(InternalRelease()); }

  bool Write(const void* value, uint32_t size, int32_t flag) final {
    return WriteTyped(static_cast<T*>(nullptr), value, size, flag);
  }
  // No typed writer merges actions.
  bool GetMergeKeyOnOff(bool, Ref<IUnknown>*) final { return false; }
  bool GetMergeKeyAnalog(float, Ref<IUnknown>*) final { return false; }
  bool GetMergeKeyList(uint16_t, Ref<IUnknown>*) final { return false; }

  // The face to advise a parameter set with.
  IParamWriter* GetWriterFace() { return static_cast<IParamWriterEx<T>*>(this); }
};

// The parameter kinds shared by several families. Kinds of one family only
// are declared in that family's namespace.
struct PW_Attack {};
struct PW_AttackTime {};
struct PW_Bypass {};
struct PW_CompBypass {};
struct PW_CompThreshold {};
struct PW_Decay {};
struct PW_DecayTime {};
struct PW_DetectMode {};
struct PW_DuckDepth {};
struct PW_DuckerAttack {};
struct PW_DuckerBypass {};
struct PW_DuckerThreshold {};
struct PW_Freq {};
struct PW_Gain {};
struct PW_GateAttack {};
struct PW_GateBypass {};
struct PW_GateDepth {};
struct PW_GateThreshold {};
struct PW_Hold {};
struct PW_HoldTime {};
struct PW_Hysterysis {};  // so spelled by the families that carry it
struct PW_Mute {};
struct PW_Nom {};
struct PW_NominalCtrl {};
struct PW_NominalStep {};
struct PW_OutputLevel {};
struct PW_Phantom {};
struct PW_Polarity {};
struct PW_Priority {};
struct PW_PushToTalk {};
struct PW_Range {};
struct PW_Ratio {};
struct PW_Release {};
struct PW_RmsAverage {};
struct PW_Selector {};
struct PW_Threshold {};
struct PW_Trigger {};
