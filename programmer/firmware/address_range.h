#pragma once
// Address bookkeeping for firmware images: addresses that may run off either
// end of the 32-bit space, inclusive ranges of them, a list that keeps ranges
// merged, and the byte section an image is assembled from.

#include <cstddef>
#include <cstdint>
#include <vector>

// An address that may be minus or plus infinity. Finite values compare
// unsigned; the value of an infinite address plays no part.
struct ExtendedAddress {
  static constexpr int32_t kMinusInfinity = -1;
  static constexpr int32_t kFinite = 0;
  static constexpr int32_t kPlusInfinity = 1;

  uint32_t value = 0;
  int32_t kind = kFinite;

  ExtendedAddress() = default;
  ExtendedAddress(uint32_t v) : value(v) {}
  static ExtendedAddress MinusInfinity() { return {0, kMinusInfinity}; }
  static ExtendedAddress PlusInfinity() { return {0, kPlusInfinity}; }

  // n is read as signed: a negative n moves the other way. A finite address
  // that passes either end of the 32-bit space becomes infinite.
  void Add(uint32_t n);
  void Sub(uint32_t n);

  bool Less(const ExtendedAddress& o) const;
  bool Equal(const ExtendedAddress& o) const;
  bool Greater(const ExtendedAddress& o) const { return o.Less(*this); }
  bool LessOrEqual(const ExtendedAddress& o) const { return !Greater(o); }
  bool GreaterOrEqual(const ExtendedAddress& o) const { return !Less(o); }

 private:
  ExtendedAddress(uint32_t v, int32_t k) : value(v), kind(k) {}
  void AddUnsigned(uint32_t n);
  void SubUnsigned(uint32_t n);
};

// Both ends inclusive.
struct AddressRange {
  uint32_t mark = 0;
  ExtendedAddress first;
  ExtendedAddress last;

  AddressRange() = default;
  AddressRange(ExtendedAddress f, ExtendedAddress l) : first(f), last(l) {}
  void Normalize();
};

// Ascending, no two ranges overlapping or touching.
class AddressRangeList {
 public:
  void Add(AddressRange range);
  // The value of the first range's first and of the last range's last;
  // false for an empty list.
  bool GetBounds(uint32_t* first, uint32_t* last) const;
  const std::vector<AddressRange>& Ranges() const { return ranges_; }

 private:
  std::vector<AddressRange> ranges_;
};

struct ImageSection {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;

  ImageSection() = default;
  // last - first + 1 zero bytes; none when last lies before first.
  ImageSection(uint32_t first, uint32_t last)
      : address(first), bytes(last < first ? 0 : static_cast<size_t>(last) - first + 1, 0) {}
  // True also for a section without bytes.
  bool IsAllZero() const;
};
