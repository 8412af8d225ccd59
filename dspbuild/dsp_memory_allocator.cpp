// The work and delay memory of one DSP, handed out from the bottom up and
// never returned, so that clearing a DSP clears exactly what was handed out.
#include <cinttypes>

#include "config/trace_log.h"
#include "dspbuild/dsp_memory_interfaces.h"

namespace {

// Traces the range and zeroes it; answers the bytes used. Positions are kept
// in 64 bits so that the end of the address space is a number, not zero.
uint32_t ZeroFillRange(IDspMemoryAccess* access, uint32_t base, uint64_t next) {
  if (!access) return 0;
  WriteLog("Filling ZERO to DSP memory(%08" PRIX32 " - %08" PRIX32 ")...", base,
           static_cast<uint32_t>(next - 1));
  const uint32_t used = static_cast<uint32_t>(next - base);
  if (used > 0) access->Fill(base, 0, used);
  WriteLog(" done!!\n");
  return used;
}

class WorkMemoryAllocator : public RCObjectRootEx<RCObjectSingleThreadModel>, public IWorkMemoryAllocator {
 public:
  virtual ~WorkMemoryAllocator() = default;

  bool Allocate(uint32_t size, bool align8, uint32_t* address) override {
    const uint64_t m = align8 ? 7 : 3;
    const uint64_t start = (next_ + m) & ~m;
    // In 64 bits: a huge request must fail, not wrap round to a small end.
    const uint64_t end = start + ((static_cast<uint64_t>(size) + m) & ~m);
    if (end > WorkMemoryEnd) {
      WriteLog("Not enough work memory! (%" PRIu64 "Bytes required / %" PRIu32 "Bytes available)\n", end,
               WorkMemoryEnd);
      return false;
    }
    *address = static_cast<uint32_t>(start);
    next_ = end;
    return true;
  }

  uint32_t ZeroFill(IDspMemoryAccess* access) override { return ZeroFillRange(access, WorkMemoryBase, next_); }

 private:
  uint64_t next_ = WorkMemoryBase;
};

class DelayMemoryAllocator : public RCObjectRootEx<RCObjectSingleThreadModel>, public IDelayMemoryAllocator {
 public:
  virtual ~DelayMemoryAllocator() = default;

  // Delay memory has no bound of its own here (the optimizer keeps each DSP
  // within its share), but an address must still be one the DSP can name.
  bool Allocate(int32_t size, int32_t* address) override {
    if (size < 0) return false;
    const uint64_t end = next_ + ((static_cast<uint64_t>(size) + 3) & ~uint64_t{3});
    if (end > uint64_t{0xFFFFFFFF} + 1) return false;
    *address = static_cast<int32_t>(static_cast<uint32_t>(next_));
    next_ = end;
    return true;
  }

  uint32_t ZeroFill(IDspMemoryAccess* access) override { return ZeroFillRange(access, DelayMemoryBase, next_); }

 private:
  uint64_t next_ = DelayMemoryBase;
};

}  // namespace

bool CreateWorkMemoryAllocator(Ref<IWorkMemoryAllocator>* out) {
  return CreateObject<RCObject2<WorkMemoryAllocator>>(NullStruct{}, out);
}

bool CreateDelayMemoryAllocator(Ref<IDelayMemoryAllocator>* out) {
  return CreateObject<RCObject2<DelayMemoryAllocator>>(NullStruct{}, out);
}
