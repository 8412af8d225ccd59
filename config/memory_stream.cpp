/*
 * A write-only stream over memory it does not own, kept as three pointers: start, write position
 * and end. Write copies at the position and advances it. GetSize measures from start to the
 * position, and Rewind moves back to start. Clone makes an independent stream with the same three
 * pointers, so the clone and the original write into the same memory while each keeps its own
 * position.
 */
#include "config/memory_stream.h"

#include <cstring>

namespace {

struct StreamRange {
  char* start;
  char* position;
  char* end;
};

class MemoryMappedSequentialStream : public RCObjectRootEx<RCObjectSingleThreadModel>,
                                     public ISequentialStreamX {
 public:
  explicit MemoryMappedSequentialStream(const StreamRange& range)
      : start_(range.start), position_(range.position), end_(range.end) {}
  virtual ~MemoryMappedSequentialStream() = default;

  bool Clone(Ref<ISequentialStreamX>* out) override;
  bool Rewind() override {
    position_ = start_;
    return true;
  }
  bool Read(void*, uint32_t, uint32_t*) override { return false; }
  bool Write(const void* data, uint32_t n, uint32_t* written) override {
    // The room left is widened to 64 bits before it is compared with n. Null data is refused only
    // when there are bytes to copy, so a zero-length write with null data succeeds.
    if (static_cast<uint64_t>(end_ - position_) < n || (!data && n > 0)) return false;
    if (n > 0) std::memcpy(position_, data, n);
    position_ += n;
    if (written) *written = n;
    return true;
  }
  // The distance from start to the position is narrowed to 32 bits.
  uint32_t GetSize() override { return static_cast<uint32_t>(position_ - start_); }
  bool Flush() override { return true; }

 private:
  char* start_;
  char* position_;
  char* end_;
};

bool CreateStream(const StreamRange& range, Ref<ISequentialStreamX>* out) {
  return CreateObject<RCObject2<MemoryMappedSequentialStream>>(NullStruct{}, out, range);
}

// The clone starts at the current position, not at start.
bool MemoryMappedSequentialStream::Clone(Ref<ISequentialStreamX>* out) {
  return CreateStream({start_, position_, end_}, out);
}

}  // namespace

bool CreateMemoryStream(char* memory, uint32_t size, Ref<ISequentialStreamX>* out) {
  // Null memory is accepted only with size 0, which gives a stream where every non-empty write
  // fails.
  if (!memory && size > 0) return false;
  return CreateStream({memory, memory, memory + size}, out);
}
