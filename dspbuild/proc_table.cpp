// The processing table of one DSP. Every chunk exists in two banks so that the
// DSP can run one while the host prepares the other; a swap sends the
// prepared bank (after the first two swaps only the words that changed) and
// points the DSP at it.
#include "dspbuild/proc_table.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "config/trace_log.h"
#include "dspbuild/dsp_memory_interfaces.h"
#include "dspbuild/meter_info.h"

namespace {

// Both image and shadow are filled with this byte when a bank grows, so bytes grown but never
// written compare equal.
constexpr uint8_t kUnwrittenByte = 0xC5;

// [offset, offset + size) lies within [0, limit); in 64 bits so no sum wraps.
bool Within(int64_t offset, int64_t size, int64_t limit) {
  // For example, offset 60 and size 4 fit a limit of 64, while offset 62 and size 4 do not.
  return offset >= 0 && size >= 0 && offset + size <= limit;
}

// base + offset, refused when it leaves the 32-bit range.
bool Shift(int32_t base, int32_t offset, int32_t* out) {
  // For example, base 0x7FFFFFF0 plus offset 0x20 exceeds INT32_MAX and is refused instead of
  // wrapping.
  const int64_t moved = int64_t{base} + offset;
  if (moved < std::numeric_limits<int32_t>::min() || moved > std::numeric_limits<int32_t>::max()) return false;
  *out = static_cast<int32_t>(moved);
  return true;
}

// A refused read leaves no stale bytes behind for the caller to use.
void Clear(void* buffer, int32_t size) {
  // Null buffers and sizes of zero or below are left untouched.
  if (buffer && size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
}

// Holds the root chunk and the DSP memory access. The table's words live in the chunks, while
// ActiveTableWord and RunningTableWord are read and written directly through access_.
class ProcTable : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTable {
 public:
  struct SetupParam {};
  class Chunk;
  class Builder;
  class Writer;
  class MeterInfoProxy;

  virtual ~ProcTable() = default;

  bool Init(const SetupParam&);
  bool GetRootAllocator(Ref<IProcTableAllocator>* out);

  bool AttachMemory(IDspMemoryAccess* access) override;
  bool Concretise(IWorkMemoryAllocator* work) override;
  bool SwitchToNullTable() override;
  bool Swap() override;

 private:
  // Fails until AttachMemory has set access_; callers check access_ first.
  bool ReadWord(uint32_t address, uint32_t* word) { return access_->Read(address, word, 4); }

  Ref<Chunk> root_;
  Ref<IDspMemoryAccess> access_;
};

// Offsets are bytes from the chunk's start. Every write through this face goes to both banks, so
// they differ only in words that hold bank addresses.
class ProcTable::Chunk : public RCObjectRootEx<RCObjectSingleThreadModel>,
                         public InterfaceImpl<IProcTableChunk, IProcTableWriter, IProcTableAddress> {
 public:
  struct Body {
    class Bank;
  };
  class Allocator;
  class Address;

  virtual ~Chunk();

  bool Init(const NullStruct&);
  bool GetAllocator(Ref<IProcTableAllocator>* out);

  // IProcTableChunk
  int32_t GetSize() override { return size_; }
  bool Grow(int32_t bytes) override;
  bool GetWriter(Ref<IProcTableWriter>* out) override;
  bool CreateChild(int32_t offset, Ref<IProcTableAllocator>* out) override;
  bool CreateAddress(int32_t offset, Ref<IProcTableAddress>* out) override;
  bool Concretise(IWorkMemoryAllocator* work) override;
  bool Swap(uint32_t* address) override;
  bool AttachMemory(IDspMemoryAccess* access) override;

  // IProcTableWriter over the whole chunk
  int32_t Write(int32_t offset, const void* data, int32_t size) override;
  int32_t WriteForced(int32_t offset, const void* data, int32_t size) override;
  int32_t WriteAddress(int32_t offset, int32_t relative) override;
  void Read(int32_t offset, void* buffer, int32_t size) override;
  bool ReadLive(int32_t offset, void* buffer, int32_t size) override;

  // IProcTableAddress: a chunk names no signal of its own.
  bool GetAddress(int32_t*) override { return false; }

 private:
  // Children (recursively) before their parent, each at its own 8-byte
  // aligned place; the parent's bank keeps each child bank's address.
  bool LayOut(int index, IWorkMemoryAllocator* work);
  bool Fits(int32_t offset, int32_t size) const { return Within(offset, size, size_); }

  Ref<Allocator> allocator_;
  // Each pair is the offset in this chunk where the child's bank address is written, and the child
  // itself; LayOut places the children in this order.
  std::vector<std::pair<int32_t, Ref<Chunk>>> children_;
  Ref<IProcTableBank> banks_[2];
  int32_t size_ = 0;
  // Index of edit_ in banks_; Swap toggles it between 0 and 1.
  int editIndex_ = 0;
  // The bank Read reads from; it starts as banks_[0].
  IProcTableBank* edit_ = nullptr;
  // Null until the first Swap, so ReadLive fails before then.
  IProcTableBank* live_ = nullptr;
  // Once laid out the banks have their DSP addresses: the chunk can no
  // longer grow, nor gain children that would never be placed.
  bool laidOut_ = false;
  // Set before the banks are laid out, so a failed layout can't be attempted a second time.
  bool concretised_ = false;
};

// image_ is the host copy of one bank, and shadow_ holds the bytes last sent to the DSP; Update
// compares the two.
class ProcTable::Chunk::Body::Bank : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTableBank {
 public:
  virtual ~Bank() = default;

  // Returns the new size, or 0 on refusal. An empty bank grown by 0 also returns 0, which
  // Chunk::Grow reads as a refusal; Allocator::Allocate therefore skips Grow for size 0.
  int32_t Grow(int32_t bytes) override {
    if (bytes < 0 || int64_t{bytes} + static_cast<int64_t>(image_.size()) > std::numeric_limits<int32_t>::max())
      return 0;
    image_.resize(image_.size() + static_cast<size_t>(bytes), kUnwrittenByte);
    shadow_.resize(image_.size(), kUnwrittenByte);
    return static_cast<int32_t>(image_.size());
  }
  bool SetBaseAddress(uint32_t address) override {
    base_ = address;
    return true;
  }
  uint32_t GetBaseAddress() override { return base_; }

  // Changes only image_, so Update sees the difference from shadow_ and sends it.
  int32_t Write(int32_t offset, const void* data, int32_t size) override {
    if (!Fits(offset, size, data)) return 0;
    std::memcpy(image_.data() + offset, data, static_cast<size_t>(size));
    return size;
  }
  // Each shadow byte becomes the complement of the new byte (0x12 gives 0xED), so the word always
  // differs and Update resends it even when its value matches what the DSP already holds.
  int32_t WriteForced(int32_t offset, const void* data, int32_t size) override {
    if (!Fits(offset, size, data)) return 0;
    std::memcpy(image_.data() + offset, data, static_cast<size_t>(size));
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < size; ++i) shadow_[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(~bytes[i]);
    return size;
  }
  void Read(int32_t offset, void* buffer, int32_t size) override {
    // An out-of-range read zeroes the buffer instead of leaving it as it was.
    if (!Fits(offset, size, buffer)) return Clear(buffer, size);
    std::memcpy(buffer, image_.data() + offset, static_cast<size_t>(size));
  }
  bool ReadLive(int32_t offset, void* buffer, int32_t size) override {
    if (!access_ || !Fits(offset, size, buffer)) return false;
    // Reads the DSP's memory at base_ + offset, not image_, so it reflects only what has been
    // sent.
    return access_->Read(base_ + static_cast<uint32_t>(offset), buffer, static_cast<uint32_t>(size));
  }
  bool AttachMemory(IDspMemoryAccess* access) override {
    access_ = access;
    return true;
  }

  bool Update() override {
    if (!access_) return false;
    const size_t size = image_.size();
    // The first update sends the whole image, whatever shadow_ holds.
    if (firstUpdate_) {
      access_->Write(base_, image_.data(), static_cast<uint32_t>(size));
      WriteLog("Update address %08" PRIX32 " - %08" PRIX32 "\n", base_,
               base_ + static_cast<uint32_t>(size) - 1);
      shadow_ = image_;
      firstUpdate_ = false;
      return true;
    }
    // One write per run of changed words; a short last word counts as one.
    size_t at = 0;
    while (at < size) {
      if (WordUnchanged(at)) {
        at += 4;
        continue;
      }
      const size_t start = at;
      while (at < size && !WordUnchanged(at)) at += 4;
      const size_t end = std::min(at, size);
      std::memcpy(shadow_.data() + start, image_.data() + start, end - start);
      access_->Write(base_ + static_cast<uint32_t>(start), shadow_.data() + start, static_cast<uint32_t>(end - start));
    }
    return true;
  }

 private:
  // A null buffer is accepted only when nothing is to be copied.
  bool Fits(int32_t offset, int32_t size, const void* buffer) const {
    return Within(offset, size, static_cast<int64_t>(image_.size())) && (buffer || size == 0);
  }
  bool WordUnchanged(size_t at) const {
    // Compares fewer than 4 bytes at the tail, when the image size is not a multiple of 4.
    return std::memcmp(image_.data() + at, shadow_.data() + at, std::min<size_t>(4, image_.size() - at)) == 0;
  }

  bool firstUpdate_ = true;
  std::vector<uint8_t> image_;
  std::vector<uint8_t> shadow_;
  uint32_t base_ = 0;
  Ref<IDspMemoryAccess> access_;
};

// The chunk is held plainly: the chunk keeps its allocator and detaches it
// when it goes.
class ProcTable::Chunk::Allocator : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTableAllocator {
 public:
  explicit Allocator(Chunk* chunk) : chunk_(chunk) {}
  virtual ~Allocator() = default;

  bool Allocate(int32_t size, Ref<IProcTableBuilder>* out) override;
  bool Detach() override {
    chunk_ = nullptr;
    return true;
  }

 private:
  // Plain pointer set to null by Detach, after which Allocate fails.
  Chunk* chunk_;
};

class ProcTable::Chunk::Address : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTableAddress {
 public:
  // The reference to the chunk keeps it alive while the address exists; GetAddress returns the
  // stored chunk offset, not a DSP address.
  Address(IProcTableChunk* chunk, int32_t offset) : chunk_(chunk), offset_(offset) {}
  virtual ~Address() = default;

  bool GetAddress(int32_t* out) override {
    *out = offset_;
    return true;
  }

 private:
  Ref<IProcTableChunk> chunk_;
  int32_t offset_;
};

// A block of a chunk; offsets relative to the block's start.
class ProcTable::Builder : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTableBuilder {
 public:
  Builder(IProcTableChunk* chunk, int32_t start, int32_t size) : chunk_(chunk), start_(start), size_(size) {}
  virtual ~Builder() = default;

  bool GetWriter(int32_t offset, int32_t size, Ref<IProcTableWriter>* out) override;
  // Offsets compose: a builder starting at 16 asked for offset 8 makes a sub-builder starting at
  // 24 in the chunk.
  bool GetSubBuilder(int32_t offset, int32_t size, Ref<IProcTableBuilder>* out) override {
    int32_t start = 0;
    if (!Shift(start_, offset, &start)) return false;
    return CreateObject<RCObject2<Builder>>(NullStruct{}, out, chunk_.get(), start, size);
  }
  bool CreateMeterInfo(int32_t type, int32_t offset, int32_t size, Ref<IMeterInfo>* out) override;
  bool CreateAddress(int32_t offset, Ref<IProcTableAddress>* out) override {
    int32_t at = 0;
    return Shift(start_, offset, &at) && chunk_->CreateAddress(at, out);
  }
  bool CreateChild(int32_t offset, Ref<IProcTableAllocator>* out) override {
    int32_t at = 0;
    return Shift(start_, offset, &at) && chunk_->CreateChild(at, out);
  }

 private:
  Ref<IProcTableChunk> chunk_;
  int32_t start_;
  int32_t size_;
};

// The chunk's writer face moved by a base.
class ProcTable::Writer : public RCObjectRootEx<RCObjectSingleThreadModel>, public IProcTableWriter {
 public:
  Writer(IProcTableWriter* target, int32_t base, int32_t size) : target_(target), base_(base), size_(size) {}
  virtual ~Writer() = default;

  // Moves only the offset; the range check is left to the target writer.
  int32_t Write(int32_t offset, const void* data, int32_t size) override {
    int32_t at = 0;
    return Shift(base_, offset, &at) ? target_->Write(at, data, size) : 0;
  }
  int32_t WriteForced(int32_t offset, const void* data, int32_t size) override {
    int32_t at = 0;
    return Shift(base_, offset, &at) ? target_->WriteForced(at, data, size) : 0;
  }
  int32_t WriteAddress(int32_t offset, int32_t relative) override {
    int32_t at = 0;
    return Shift(base_, offset, &at) ? target_->WriteAddress(at, relative) : 0;
  }
  void Read(int32_t offset, void* buffer, int32_t size) override {
    int32_t at = 0;
    if (!Shift(base_, offset, &at)) return Clear(buffer, size);
    target_->Read(at, buffer, size);
  }
  bool ReadLive(int32_t offset, void* buffer, int32_t size) override {
    int32_t at = 0;
    return Shift(base_, offset, &at) && target_->ReadLive(at, buffer, size);
  }

 private:
  Ref<IProcTableWriter> target_;
  int32_t base_;
  int32_t size_;
};

// The live meter words of one block.
class ProcTable::MeterInfoProxy : public RCObjectRootEx<RCObjectSingleThreadModel>, public IMeterInfo {
 public:
  // words counts whole 4-byte words of the block, so a 6-byte block gives 1.
  MeterInfoProxy(uint8_t type, int32_t words, IProcTableWriter* writer) : type_(type), words_(words), writer_(writer) {}
  virtual ~MeterInfoProxy() = default;

  int32_t GetWordCount() override { return words_; }
  uint8_t GetType() override { return type_; }
  int32_t ReadWords(void* buffer) override {
    if (words_ <= 0) return 0;
    // Reads the live bank through the DSP; it yields 0 before the first swap or when the read
    // fails.
    return writer_->ReadLive(0, buffer, 4 * words_) ? words_ : 0;
  }

 private:
  uint8_t type_;
  int32_t words_;
  Ref<IProcTableWriter> writer_;
};

// --- Chunk -------------------------------------------------------------------

ProcTable::Chunk::~Chunk() {
  // Stops an allocator that outlives this chunk from touching it.
  if (allocator_) allocator_->Detach();
}

// Both banks must exist before any Grow or Write, since these go to every bank.
bool ProcTable::Chunk::Init(const NullStruct&) {
  for (Ref<IProcTableBank>& bank : banks_) {
    if (!CreateObject<RCObject2<Body::Bank>>(NullStruct{}, &bank)) return false;
  }
  edit_ = banks_[0].get();
  return true;
}

bool ProcTable::Chunk::GetAllocator(Ref<IProcTableAllocator>* out) {
  // Created on first request; every later call hands back the same allocator.
  if (!allocator_ && !CreateObject<RCObject2<Allocator>>(NullStruct{}, &allocator_, this)) return false;
  *out = allocator_;
  return true;
}

bool ProcTable::Chunk::Grow(int32_t bytes) {
  // Refused once laid out, since the banks already hold their DSP memory; size_ changes only after
  // both banks have grown.
  if (laidOut_ || bytes < 0 || int64_t{size_} + bytes > std::numeric_limits<int32_t>::max()) return false;
  for (Ref<IProcTableBank>& bank : banks_) {
    if (bank->Grow(bytes) == 0) return false;
  }
  size_ += bytes;
  return true;
}

bool ProcTable::Chunk::GetWriter(Ref<IProcTableWriter>* out) {
  *out = static_cast<IProcTableWriter*>(this);
  return true;
}

bool ProcTable::Chunk::CreateChild(int32_t offset, Ref<IProcTableAllocator>* out) {
  // The child's base address goes into the word at offset.
  if (laidOut_ || !Fits(offset, 4)) return false;
  Ref<Chunk> child;
  if (!CreateObject<RCObject2Ex<Chunk>>(NullStruct{}, &child)) return false;
  Ref<IProcTableAllocator> allocator;
  if (!child->GetAllocator(&allocator)) return false;
  children_.emplace_back(offset, std::move(child));
  *out = std::move(allocator);
  return true;
}

bool ProcTable::Chunk::CreateAddress(int32_t offset, Ref<IProcTableAddress>* out) {
  // Needs a full 4-byte word at offset.
  if (!Fits(offset, 4)) return false;
  return CreateObject<RCObject2<Address>>(NullStruct{}, out, static_cast<IProcTableChunk*>(this), offset);
}

bool ProcTable::Chunk::Concretise(IWorkMemoryAllocator* work) {
  // A second layout would append a second end word and move the banks.
  if (concretised_ || !work) return false;
  Ref<IProcTableAllocator> allocator;
  Ref<IProcTableBuilder> end;
  Ref<IProcTableWriter> writer;
  // The end word is appended at the chunk's current end: a 64-byte chunk grows to 68 with the end
  // word at 64. LayOut does not add end words to children.
  if (!GetAllocator(&allocator) || !allocator->Allocate(4, &end) || !end->GetWriter(0, 4, &writer)) return false;
  const uint32_t endWord = ProcTableEndWord;
  if (writer->Write(0, &endWord, 4) != 4) return false;
  concretised_ = true;
  // Bank 0 is laid out in full, children included, before bank 1.
  for (int index = 0; index < 2; ++index) {
    if (!LayOut(index, work)) return false;
    WriteLog("  procedure table address(BANK%d) : %08" PRIX32 "\n", index + 1, banks_[index]->GetBaseAddress());
  }
  return true;
}

// Recursing first means each child's bank address is known before it is written into this chunk.
bool ProcTable::Chunk::LayOut(int index, IWorkMemoryAllocator* work) {
  for (auto& [offset, child] : children_) {
    if (!child->LayOut(index, work)) return false;
    const uint32_t base = child->banks_[index]->GetBaseAddress();
    // Written straight into one bank rather than through Chunk::Write: bank 0 gets the child's
    // bank-0 address and bank 1 gets its bank-1 address.
    banks_[index]->Write(offset, &base, 4);
  }
  uint32_t address = 0;
  // Sets laidOut_ only after bank 0 succeeds, and from then on Grow and CreateChild are refused.
  if (!work->Allocate(static_cast<uint32_t>(size_), true, &address)) return false;
  banks_[index]->SetBaseAddress(address);
  laidOut_ = true;
  return true;
}

bool ProcTable::Chunk::Swap(uint32_t* address) {
  // A bank without its DSP address would be written at address 0.
  if (!laidOut_) return false;
  // Children are sent before the parent that points at them; their addresses are already in the
  // parent's banks, so childAddress is discarded.
  for (auto& [offset, child] : children_) {
    uint32_t childAddress = 0;
    if (!child->Swap(&childAddress)) return false;
  }
  // The bank edited so far goes live and the other becomes the edit bank: swaps send bank 0, then
  // bank 1, then bank 0 again, and so on.
  live_ = edit_;
  editIndex_ ^= 1;
  edit_ = banks_[editIndex_].get();
  if (!live_->Update()) return false;
  *address = live_->GetBaseAddress();
  return true;
}

bool ProcTable::Chunk::AttachMemory(IDspMemoryAccess* access) {
  // Children first, then both banks, so every bank in the tree can reach the DSP.
  for (auto& [offset, child] : children_) child->AttachMemory(access);
  for (Ref<IProcTableBank>& bank : banks_) bank->AttachMemory(access);
  return true;
}

// The same bytes go to both banks, so the edit bank and the live bank share every word written
// this way.
int32_t ProcTable::Chunk::Write(int32_t offset, const void* data, int32_t size) {
  if (!Fits(offset, size)) return 0;
  for (Ref<IProcTableBank>& bank : banks_) {
    if (bank->Write(offset, data, size) != size) return 0;
  }
  return size;
}

int32_t ProcTable::Chunk::WriteForced(int32_t offset, const void* data, int32_t size) {
  if (!Fits(offset, size)) return 0;
  for (Ref<IProcTableBank>& bank : banks_) {
    if (bank->WriteForced(offset, data, size) != size) return 0;
  }
  return size;
}

// Each bank gets relative plus its own base: relative 0x20 with bases 0x1000 and 0x2000 writes
// 0x1020 and 0x2020. Before layout both bases are 0.
int32_t ProcTable::Chunk::WriteAddress(int32_t offset, int32_t relative) {
  if (!Fits(offset, 4)) return 0;
  for (Ref<IProcTableBank>& bank : banks_) {
    const uint32_t address = static_cast<uint32_t>(relative) + bank->GetBaseAddress();
    bank->Write(offset, &address, 4);
  }
  return 4;
}

void ProcTable::Chunk::Read(int32_t offset, void* buffer, int32_t size) {
  // Reads the edit bank, which holds the latest writes whichever bank is live.
  if (!Fits(offset, size)) return Clear(buffer, size);
  edit_->Read(offset, buffer, size);
}

bool ProcTable::Chunk::ReadLive(int32_t offset, void* buffer, int32_t size) {
  if (!live_ || !Fits(offset, size)) return false;
  return live_->ReadLive(offset, buffer, size);
}

// --- Allocator, Builder --------------------------------------------------------

bool ProcTable::Chunk::Allocator::Allocate(int32_t size, Ref<IProcTableBuilder>* out) {
  // The block begins at the chunk's current end: a 64-byte chunk asked for 24 gives a builder over
  // [64, 88). Size 0 gives a builder at the end without growing the chunk.
  if (!chunk_ || size < 0) return false;
  const int32_t start = chunk_->GetSize();
  if (size != 0 && !chunk_->Grow(size)) return false;
  return CreateObject<RCObject2<Builder>>(NullStruct{}, out, static_cast<IProcTableChunk*>(chunk_), start, size);
}

// The writer is based at start_ + offset over the chunk's whole-chunk face; its size is only
// recorded.
bool ProcTable::Builder::GetWriter(int32_t offset, int32_t size, Ref<IProcTableWriter>* out) {
  int32_t base = 0;
  Ref<IProcTableWriter> face;
  if (!Shift(start_, offset, &base) || !chunk_->GetWriter(&face)) return false;
  return CreateObject<RCObject2<Writer>>(NullStruct{}, out, face.get(), base, size);
}

// The type is cut to 8 bits, and the size is turned into whole words by MeterInfoProxy.
bool ProcTable::Builder::CreateMeterInfo(int32_t type, int32_t offset, int32_t size, Ref<IMeterInfo>* out) {
  Ref<IProcTableWriter> writer;
  if (size < 0 || !GetWriter(offset, size, &writer)) return false;
  return CreateObject<RCObject2<MeterInfoProxy>>(NullStruct{}, out, static_cast<uint8_t>(type), size / 4,
                                                 writer.get());
}

// --- ProcTable -----------------------------------------------------------------

bool ProcTable::Init(const SetupParam&) { return CreateObject<RCObject2Ex<Chunk>>(NullStruct{}, &root_); }

// The root allocator is where the table's first blocks are laid out; later ones append after them.
bool ProcTable::GetRootAllocator(Ref<IProcTableAllocator>* out) { return root_->GetAllocator(out); }

bool ProcTable::AttachMemory(IDspMemoryAccess* access) {
  access_ = access;
  // The table keeps access_ for its own control words, and the chunk tree gets the same access.
  return root_->AttachMemory(access);
}

bool ProcTable::Concretise(IWorkMemoryAllocator* work) { return root_->Concretise(work); }

// Only a missing access or a failed read gives false. If the DSP has not followed after one 1 ms
// wait, this is logged and true is still returned.
bool ProcTable::SwitchToNullTable() {
  if (!access_) return false;
  const uint32_t null = NullTableAddress;
  access_->Write(ActiveTableWord, &null, 4);
  uint32_t running = 0;
  if (!ReadWord(RunningTableWord, &running)) return false;
  if (running == null) return true;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!ReadWord(RunningTableWord, &running)) return false;
  if (running != null) WriteLog("Can't switch to NULL dsp procedure table. DSPs may halt.\n");
  return true;
}

bool ProcTable::Swap() {
  if (!access_) return false;
  uint32_t active = 0, running = 0;
  if (!ReadWord(ActiveTableWord, &active) || !ReadWord(RunningTableWord, &running)) return false;
  // The DSP has not yet taken up the previous switch: the bank it will run
  // next must not be touched.
  if (active != running) {
    WriteLog("Swap skip (%08" PRIX32 " : %08" PRIX32 ")\n", active, running);
    return false;
  }
  uint32_t address = 0;
  // Sends the banks first and only then points ActiveTableWord at the root's newly live bank.
  if (!root_->Swap(&address)) return false;
  access_->Write(ActiveTableWord, &address, 4);
  return true;
}

}  // namespace

// Neither out parameter is set unless both the table and its root allocator were made.
bool CreateProcTable(Ref<IProcTable>* table, Ref<IProcTableAllocator>* rootAllocator) {
  Ref<IProcTable> made;
  if (!CreateObject<RCObject2<ProcTable, ProcTable::SetupParam>>(ProcTable::SetupParam{}, &made)) return false;
  Ref<IProcTableAllocator> allocator;
  if (!static_cast<ProcTable*>(made.get())->GetRootAllocator(&allocator)) return false;
  *table = std::move(made);
  *rootAllocator = std::move(allocator);
  return true;
}
