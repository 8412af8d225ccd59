#pragma once
// The builder and procedure object of a dynamics family, over its traits F
// (see dynamics_frame.h): the builder takes modules of one QModuleType while
// a procedure variant of their form holds them all; the procedure object
// reports the variant's figures and writes its DynamicsBlock.

#include <cstdint>
#include <span>
#include <type_traits>

#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/module_interfaces.h"
#include "dspbuild/proc_obj_builder.h"
#include "dspbuild/procedure_object.h"
#include "modules/dynamics/frame/dynamics_block.h"
#include "modules/dynamics/frame/procedure_variant.h"

template <class F>
using VariantRowOf = std::remove_cvref_t<decltype(F::kVariants[0])>;

// 0 the mono routine, 1 the stereo one.
template <class F>
int32_t VariantKeyOf(int32_t type) {
  return type == F::kMonoType ? 0 : 1;
}

template <class F>
class DynamicsProcedureObject : public ProcedureObjectRoot {
 public:
  using Variant = VariantRowOf<F>;

  explicit DynamicsProcedureObject(const Variant* variant) : variant_(variant) {}

  const char* GetName() override { return F::kProcedureName; }
  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override {
    *time = variant_->time;
    *delay = 0;
    *work = variant_->work;
    return true;
  }
  // A family whose rows carry their own allocation supplies
  // F::AllocateVariant(row, members, table, work).
  bool Allocate(IProcTableAllocator* table, IWorkMemoryAllocator* work, IDelayMemoryAllocator*) override {
    if constexpr (requires { F::AllocateVariant(*variant_, std::span<const Ref<IQuantizedModule>>(m_members), table, work); }) {
      return F::AllocateVariant(*variant_, std::span<const Ref<IQuantizedModule>>(m_members), table, work);
    }
    const DynamicsBlock& layout = variant_->key == 0 ? F::kMonoBlock : F::kStereoBlock;
    return AllocateDynamicsBlock(m_members, variant_->capacity, variant_->routine, layout, table, work);
  }

  const Variant* GetVariant() const { return variant_; }

  virtual ~DynamicsProcedureObject() = default;

 private:
  const Variant* variant_;
};

template <class F>
class DynamicsProcObjBuilder : public ProcObjBuilder_Normal {
 public:
  using Variant = VariantRowOf<F>;

  // A module of another type than the first, or one more than the largest
  // variant holds, is refused.
  bool AddModule(IQuantizedModule* module) override {
    if (!module) return false;
    const int32_t type = module->GetType();
    if (!m_modules.empty() && type != type_) return false;
    const Variant* found = FindProcedureVariant(std::span<const Variant>(F::kVariants), VariantKeyOf<F>(type),
                                                static_cast<int32_t>(m_modules.size()) + 1);
    if (!found || !ProcObjBuilder_Normal::AddModule(module)) return false;
    type_ = type;
    variant_ = found;
    return true;
  }

  bool GetResources(uint32_t* time, uint32_t* delay, uint32_t* work) override {
    *time = variant_ ? variant_->time : 0;
    *delay = 0;
    *work = variant_ ? variant_->work : 0;
    return true;
  }

  bool Build(Ref<IProcedureObj>* out) override {
    if (m_modules.empty()) return false;
    const Variant* variant =
        FindProcedureVariant(std::span<const Variant>(F::kVariants), VariantKeyOf<F>(m_modules.front()->GetType()),
                             static_cast<int32_t>(m_modules.size()));
    if (!variant) return false;
    Ref<IProcedureObj> made;
    if (!CreateObject<RCObject2<DynamicsProcedureObject<F>>>(NullStruct{}, &made, variant)) return false;
    auto* object = static_cast<DynamicsProcedureObject<F>*>(made.get());
    for (const Ref<IQuantizedModule>& member : m_modules) {
      if (!object->AddModule(member.get())) return false;
    }
    *out = std::move(made);
    return true;
  }

  virtual ~DynamicsProcObjBuilder() = default;

 private:
  int32_t type_ = 0;
  const Variant* variant_ = nullptr;
};

template <class F>
bool CreateDynamicsProcObjBuilder(Ref<IProcObjBuilder>* out) {
  return CreateObject<RCObject2<DynamicsProcObjBuilder<F>>>(NullStruct{}, out);
}
