/*
 * Implements RecordingDspMemory: a sparse byte store of 4096-byte pages held in a map, where a
 * page is created zeroed on first write and untouched bytes read as 0. Read, Write and Fill each
 * append a Call to calls_ before checking anything, so refused requests are recorded too. Word,
 * Bytes and SetWord act on the same pages without recording. Ranges running past 2^32 are refused,
 * and reads overlapping any FailReads range fail.
 */
#include "dspbuild/dsp_memory_test_doubles.h"

#include <algorithm>
#include <cstring>

#include "dspbuild/proc_table_interfaces.h"

namespace dsp_memory_doubles {

namespace {

// Keeps the calls of one kind, in the order they were made.
std::vector<RecordingDspMemory::Call> Only(const std::vector<RecordingDspMemory::Call>& calls,
                                           RecordingDspMemory::Op op) {
  std::vector<RecordingDspMemory::Call> out;
  for (const auto& call : calls) {
    if (call.op == op) out.push_back(call);
  }
  return out;
}

}  // namespace

Ref<RecordingDspMemory> RecordingDspMemory::Create() {
  Ref<RecordingDspMemory> out;
  CreateObject<RCObject2<RecordingDspMemory>>(NullStruct{}, &out);
  return out;
}

uint8_t RecordingDspMemory::ByteAt(uint32_t address) const {
  // A missing page reads as 0 without being created, so reading never grows the map.
  auto page = pages_.find(address / kPageSize);
  return page == pages_.end() ? 0 : page->second[address % kPageSize];
}

void RecordingDspMemory::SetByte(uint32_t address, uint8_t value) {
  // A newly added page is zeroed, so its other bytes still read 0 as before.
  auto [page, added] = pages_.try_emplace(address / kPageSize);
  if (added) page->second.fill(0);
  page->second[address % kPageSize] = value;
}

void RecordingDspMemory::Store(uint32_t address, const uint8_t* data, uint32_t size) {
  for (uint32_t i = 0; i < size; ++i) SetByte(address + i, data[i]);
}

bool RecordingDspMemory::Read(uint32_t address, void* buffer, uint32_t size) {
  calls_.push_back({Op::kRead, address, size, {}, 0});
  // Measured in 64 bits, a read of 4 at 0xFFFFFFFC ends exactly at 2^32 and is allowed.
  const uint64_t begin = address, end = begin + size;
  if (end > uint64_t{1} << 32) return false;
  // This is a half-open overlap test. With [0x100, 0x104) failing, a read of 4 at 0x102 fails,
  // while one at 0x104 succeeds. A failed read leaves the buffer untouched.
  for (const auto& [failBegin, failEnd] : failingReads_) {
    if (begin < failEnd && failBegin < end) return false;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < size; ++i) out[i] = ByteAt(address + i);
  return true;
}

bool RecordingDspMemory::Write(uint32_t address, const void* data, uint32_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  calls_.push_back({Op::kWrite, address, size, std::vector<uint8_t>(bytes, bytes + size), 0});
  if (uint64_t{address} + size > uint64_t{1} << 32) return false;
  Store(address, bytes, size);
  // The copy happens only when the write covers all four bytes of the active-table word. For
  // example, 8 bytes written at ActiveTableWord - 4 qualify, but 2 bytes at ActiveTableWord do
  // not.
  if (follow_ && address <= ActiveTableWord && uint64_t{address} + size >= uint64_t{ActiveTableWord} + 4) {
    SetWord(RunningTableWord, Word(ActiveTableWord));
  }
  return true;
}

bool RecordingDspMemory::Fill(uint32_t address, uint8_t value, uint32_t size) {
  calls_.push_back({Op::kFill, address, size, {}, value});
  if (uint64_t{address} + size > uint64_t{1} << 32) return false;
  // Page by page: a DSP's delay memory runs to megabytes.
  uint64_t at = address;
  const uint64_t end = at + size;
  // Only the pages the range touches are created, each filled with memset.
  while (at < end) {
    auto [page, added] = pages_.try_emplace(static_cast<uint32_t>(at / kPageSize));
    if (added) page->second.fill(0);
    const uint64_t offset = at % kPageSize;
    // For example, at 0x1FFE with 10 bytes left, the offset is 4094, so 2 bytes go to this page
    // and the remaining 8 to the next.
    const uint64_t count = std::min<uint64_t>(kPageSize - offset, end - at);
    std::memset(page->second.data() + offset, value, static_cast<size_t>(count));
    at += count;
  }
  return true;
}

uint32_t RecordingDspMemory::Word(uint32_t address) const {
  uint8_t bytes[4];
  for (uint32_t i = 0; i < 4; ++i) bytes[i] = ByteAt(address + i);
  uint32_t word = 0;
  // The bytes are assembled in host order, matching SetWord, so Word(a) after SetWord(a, v) gives
  // v.
  std::memcpy(&word, bytes, 4);
  return word;
}

std::vector<uint8_t> RecordingDspMemory::Bytes(uint32_t address, uint32_t size) const {
  std::vector<uint8_t> out(size);
  for (uint32_t i = 0; i < size; ++i) out[i] = ByteAt(address + i);
  return out;
}

void RecordingDspMemory::SetWord(uint32_t address, uint32_t value) {
  uint8_t bytes[4];
  std::memcpy(bytes, &value, 4);
  Store(address, bytes, 4);
}

void RecordingDspMemory::FailReads(uint32_t address, uint32_t size) {
  // The end is kept in 64 bits so that a range reaching the top of the address space can be
  // stated.
  failingReads_.emplace_back(address, uint64_t{address} + size);
}

std::vector<RecordingDspMemory::Call> RecordingDspMemory::Writes() const { return Only(calls_, Op::kWrite); }
std::vector<RecordingDspMemory::Call> RecordingDspMemory::Fills() const { return Only(calls_, Op::kFill); }

}  // namespace dsp_memory_doubles
