// One DSP's program: every procedure object placed on the DSP takes its block
// of the processing table and its work and delay memory, the table is laid
// out after the module work areas, and the input terminals get their source
// addresses.
#include <cstdint>

#include "config/trace_log.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/optimizer.h"
#include "dspbuild/proc_table_interfaces.h"
#include "dspbuild/procedure_object.h"
#include "dspbuild/terminal_interfaces.h"

namespace {

class Processor : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcessor {
 public:
  virtual ~Processor() = default;

  bool Init(IProcedureObjCollection* const& collection) { return Build(collection); }
  bool Build(IProcedureObjCollection* collection);

  bool AttachMemory(IDspMemoryAccess* access) override {
    if (!table_->AttachMemory(access)) return false;
    access_ = access;
    return true;
  }
  bool GetProcTable(Ref<IProcTable>* out) override {
    *out = table_;
    return table_ != nullptr;
  }
  // Delay memory is cleared only when work memory was: a processor without
  // work memory was never built.
  bool ClearMemory() override {
    if (!access_) return false;
    if (work_->ZeroFill(access_.get()) == 0) return false;
    return delay_->ZeroFill(access_.get()) != 0;
  }
  uint32_t GetProcessingTime() override { return processingTime_; }

 private:
  Ref<IDspMemoryAccess> access_;
  Ref<IProcTable> table_;
  Ref<IProcTableAllocator> rootAllocator_;
  Ref<IWorkMemoryAllocator> work_;
  Ref<IDelayMemoryAllocator> delay_;
  Ref<IUnknown> owner_;
  uint32_t processingTime_ = 0;
};

bool Processor::Build(IProcedureObjCollection* collection) {
  if (!collection) return false;
  if (!CreateWorkMemoryAllocator(&work_) || !CreateDelayMemoryAllocator(&delay_) ||
      !CreateProcTable(&table_, &rootAllocator_))
    return false;

  processingTime_ = 0;
  Ref<IProcedureObj> object;
  for (uint32_t index = 0; collection->GetAt(index, &object) && object; ++index) {
    if (!object->Allocate(rootAllocator_.get(), work_.get(), delay_.get())) {
      WriteLog("No memory for ProcTable/WorkMemory/DelayMemory\n");
      return false;
    }
    uint32_t time = 0, delay = 0, work = 0;
    if (object->GetResources(&time, &delay, &work)) processingTime_ += time;
  }
  // After the work areas, so that the table's banks follow them.
  if (!table_->Concretise(work_.get())) {
    WriteLog("Can't contretise Procedure table.\n");
    return false;
  }
  if (!SolveTerminalAddresses()) return false;
  collection->GetOwner(&owner_);
  return true;
}

}  // namespace

bool CreateProcessor(IProcedureObjCollection* collection, Ref<IProcessor>* out) {
  return CreateObject<RCObject2<Processor, IProcedureObjCollection*>>(collection, out);
}
