#pragma once
// Test support for everything that reaches DSP memory (the processing table,
// the processors, the module families' blocks and meters): a DSP memory held
// in host memory that records every request made of it.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "dspbuild/dsp_memory_interfaces.h"

namespace dsp_memory_doubles {

class RecordingDspMemory : public RCObjectRootEx<RCObjectSingleThreadModel>, public IDspMemoryAccess {
 public:
  enum class Op { kRead, kWrite, kFill };
  struct Call {
    Op op;
    uint32_t address;
    uint32_t size;
    std::vector<uint8_t> data;  // what a write carried
    uint8_t value = 0;          // what a fill set
  };

  // A fresh memory, every byte 0, taking every table switch up at once.
  static Ref<RecordingDspMemory> Create();

  bool Read(uint32_t address, void* buffer, uint32_t size) override;
  bool Write(uint32_t address, const void* data, uint32_t size) override;
  bool Fill(uint32_t address, uint8_t value, uint32_t size) override;

  // The memory as it stands, in the host's byte order; not recorded.
  uint32_t Word(uint32_t address) const;
  std::vector<uint8_t> Bytes(uint32_t address, uint32_t size) const;
  void SetWord(uint32_t address, uint32_t value);

  // Reads that touch [address, address + size) fail from now on.
  void FailReads(uint32_t address, uint32_t size = 4);
  // When set (the default), a write to the active-table word is copied to
  // the running-table word, as a DSP does once it takes the switch up.
  void FollowSwitches(bool follow) { follow_ = follow; }

  const std::vector<Call>& Calls() const { return calls_; }
  std::vector<Call> Writes() const;
  std::vector<Call> Fills() const;
  void ClearCalls() { calls_.clear(); }

  virtual ~RecordingDspMemory() = default;

 private:
  static constexpr uint32_t kPageSize = 4096;
  using Page = std::array<uint8_t, kPageSize>;

  uint8_t ByteAt(uint32_t address) const;
  void SetByte(uint32_t address, uint8_t value);
  void Store(uint32_t address, const uint8_t* data, uint32_t size);

  std::map<uint32_t, Page> pages_;
  std::vector<std::pair<uint64_t, uint64_t>> failingReads_;  // [begin, end)
  std::vector<Call> calls_;
  bool follow_ = true;
};

}  // namespace dsp_memory_doubles
