#include "programmer/firmware/address_range.h"

#include <algorithm>

namespace {

bool IsNegative(uint32_t n) { return static_cast<int32_t>(n) < 0; }

}  // namespace

// The unsigned steps never look at the sign again, so a move by -2^31 (whose
// negation is itself) cannot bounce between Add and Sub.
void ExtendedAddress::AddUnsigned(uint32_t n) {
  if (n == 0 || kind != kFinite) return;
  const uint32_t sum = value + n;
  if (sum <= value) {
    *this = PlusInfinity();
    return;
  }
  value = sum;
}

void ExtendedAddress::SubUnsigned(uint32_t n) {
  if (n == 0 || kind != kFinite) return;
  const uint32_t difference = value - n;
  if (difference >= value) {
    *this = MinusInfinity();
    return;
  }
  value = difference;
}

void ExtendedAddress::Add(uint32_t n) {
  if (IsNegative(n)) {
    SubUnsigned(0u - n);
  } else {
    AddUnsigned(n);
  }
}

void ExtendedAddress::Sub(uint32_t n) {
  if (IsNegative(n)) {
    AddUnsigned(0u - n);
  } else {
    SubUnsigned(n);
  }
}

bool ExtendedAddress::Less(const ExtendedAddress& o) const {
  if (kind != o.kind) return kind < o.kind;
  return kind == kFinite && value < o.value;
}

bool ExtendedAddress::Equal(const ExtendedAddress& o) const {
  return kind == o.kind && (kind != kFinite || value == o.value);
}

void AddressRange::Normalize() {
  if (last.Less(first)) std::swap(first, last);
}

void AddressRangeList::Add(AddressRange n) {
  n.Normalize();
  n.mark = 0;
  std::vector<AddressRange> result;
  result.reserve(ranges_.size() + 1);
  bool placed = false;
  for (size_t i = 0; i < ranges_.size(); ++i) {
    const AddressRange& e = ranges_[i];
    ExtendedAddress before = e.first;
    before.Sub(1);
    ExtendedAddress after = e.last;
    after.Add(1);
    if (n.last.Less(before)) {
      // N lies before E with a gap: the walk ends here.
      result.push_back(n);
      result.insert(result.end(), ranges_.begin() + static_cast<std::ptrdiff_t>(i), ranges_.end());
      placed = true;
      break;
    }
    if (n.first.Greater(after)) {
      // N lies after E with a gap.
      result.push_back(e);
      continue;
    }
    // N touches, overlaps, covers or lies inside E: E is absorbed.
    if (e.first.Less(n.first)) n.first = e.first;
    if (e.last.Greater(n.last)) n.last = e.last;
  }
  if (!placed) result.push_back(n);
  ranges_ = std::move(result);
}

bool AddressRangeList::GetBounds(uint32_t* first, uint32_t* last) const {
  if (ranges_.empty()) return false;
  *first = ranges_.front().first.value;
  *last = ranges_.back().last.value;
  return true;
}

bool ImageSection::IsAllZero() const {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}
