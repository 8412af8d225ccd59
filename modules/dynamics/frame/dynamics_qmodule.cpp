/*
 * Implements the shared DynamicsQModule steps: Init keeps the design module's parameters,
 * SetParamWriter splits its two writers by the family's AreaArgument, and later writes go through
 * the kept area writer or the design module's side-chain selector.
 */
#include "modules/dynamics/frame/dynamics_qmodule.h"

#include "dspbuild/proc_table_interfaces.h"

bool DynamicsQModule::Init(const Setup& setup) {
  if (!setup.params || !QuantizeModule::Init(NullStruct{})) return false;
  params_ = setup.params;
  return true;
}

bool DynamicsQModule::SetParamWriter(IProcTableWriter* first, IProcTableWriter* second) {
  // With kSecond the roles swap: area_ takes second and other_ takes first.
  const bool areaFirst = areaArgument_ == AreaArgument::kFirst;
  area_ = areaFirst ? first : second;
  other_ = areaFirst ? second : first;
  return true;
}

bool DynamicsQModule::AdviseFaces(std::initializer_list<Advice> advice) {
  for (const Advice& a : advice) {
    IProcessingParameterSet* set = params_ ? params_->ParameterSetAt(a.set) : nullptr;
    if (!set || !AdviseParameterSet(set, a.face)) return false;
  }
  return true;
}

bool DynamicsQModule::WriteAreaWord(int32_t offset, const void* word) {
  if (area_) area_->Write(offset, word, 4);
  return true;
}

bool DynamicsQModule::RouteSideChain(uint32_t index) {
  constexpr uint32_t kSideChainFirstIndex = 3;  // S
  // Example: index 2 (M) writes 0, while index 4 writes 1.
  const uint32_t route = index >= kSideChainFirstIndex ? 1 : 0;
  if (IParamWriter* selector = params_ ? params_->SideChainWriter() : nullptr) selector->Write(&route, 4, 0);
  return true;
}
