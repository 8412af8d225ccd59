/*
 * Builds the byte images that firmware parts contribute to a package. SectionCollector takes data
 * records one at a time, copies their bytes into one pool and grows a section when a record
 * touches one of its ends. TakeSections then sorts those sections, merges near ones into
 * ImageSection values and empties the collector. BuildSectionImage writes such sections followed
 * by the entry word, and BuildBitFileImage puts a raw file behind its length.
 */
#include "programmer/firmware/part_image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

}  // namespace

void PutLittleEndian32(std::vector<uint8_t>* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The most recently made section whose key equals key, or kNone.
size_t SectionCollector::LastAt(const Index& index, uint64_t key) {
  // The first entry with a larger key, stepped back once, is the last entry whose key is at most
  // key. Equal keys sort by section index, so the newest section wins; entries (0x100,2) and
  // (0x100,5) give 5.
  auto it = index.lower_bound({key + 1, 0});
  if (it == index.begin()) return kNone;
  --it;
  return it->first == key ? it->second : kNone;
}

void SectionCollector::AddRecord(uint32_t address, std::span<const uint8_t> bytes) {
  const uint64_t start = address;
  const uint64_t end = start + bytes.size();
  // Pieces hold an offset into pool_ rather than a pointer, because the pool reallocates as it
  // grows.
  const Piece piece{pool_.size(), bytes.size()};
  pool_.insert(pool_.end(), bytes.begin(), bytes.end());

  const size_t ends_here = LastAt(by_end_, start);
  const size_t starts_after = LastAt(by_start_, end);
  size_t chosen = kNone;
  if (ends_here != kNone) chosen = ends_here;
  // When one section ends at start and another starts at end, only the newer one takes the record;
  // the two stay apart until TakeSections merges them.
  if (starts_after != kNone && (chosen == kNone || starts_after > chosen)) chosen = starts_after;

  if (chosen == kNone) {
    sections_.push_back({start, end, {piece}});
    by_start_.insert({start, sections_.size() - 1});
    by_end_.insert({end, sections_.size() - 1});
    return;
  }
  Section& s = sections_[chosen];
  if (s.end == start) {
    by_end_.erase({s.end, chosen});
    s.end = end;
    s.pieces.push_back(piece);
    by_end_.insert({s.end, chosen});
  } else {
    by_start_.erase({s.start, chosen});
    s.start = start;
    s.pieces.push_front(piece);
    by_start_.insert({s.start, chosen});
  }
}

std::vector<ImageSection> SectionCollector::TakeSections() {
  std::vector<size_t> order(sections_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // The stable sort keeps creation order for equal starts, so later records are copied last and
  // overwrite earlier ones.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return sections_[a].start < sections_[b].start; });

  std::vector<ImageSection> result;
  for (size_t k : order) {
    const Section& next = sections_[k];
    bool join = false;
    if (!result.empty()) {
      const ImageSection& current = result.back();
      const uint64_t current_end = current.address + uint64_t{current.bytes.size()};
      // A section covering 0x100 to 0x110 joins one starting at 0x118, because 0x118 <= 0x120.
      join = next.start <= current_end + kSectionGapLimit;
    }
    if (!join) {
      result.emplace_back();
      result.back().address = static_cast<uint32_t>(next.start);
    }
    ImageSection& current = result.back();
    size_t at = static_cast<size_t>(next.start - current.address);
    // A gap is filled with zeros. On an overlap, at lies inside the bytes and they are
    // overwritten.
    if (current.bytes.size() < at) current.bytes.resize(at, 0);
    for (const Piece& piece : next.pieces) {
      if (current.bytes.size() < at + piece.length) current.bytes.resize(at + piece.length);
      if (piece.length) std::memcpy(current.bytes.data() + at, pool_.data() + piece.offset, piece.length);
      at += piece.length;
    }
  }
  // Everything is cleared together, because the pieces' offsets mean nothing without this pool.
  pool_.clear();
  sections_.clear();
  by_start_.clear();
  by_end_.clear();
  return result;
}

std::vector<uint8_t> BuildSectionImage(const std::vector<ImageSection>& sections, uint32_t entry) {
  std::vector<uint8_t> image;
  for (const ImageSection& s : sections) {
    const auto size = static_cast<uint32_t>(s.bytes.size());
    PutLittleEndian32(&image, s.address);
    if (s.IsAllZero()) {
      PutLittleEndian32(&image, size | kZeroSectionFlag);
      continue;
    }
    // A byte count of 5 is rounded up to 8, and three zeros follow the data.
    const uint32_t padded = (size + 3) & ~uint32_t{3};
    PutLittleEndian32(&image, padded);
    image.insert(image.end(), s.bytes.begin(), s.bytes.end());
    image.resize(image.size() + (padded - size), 0);
  }
  PutLittleEndian32(&image, entry);
  PutLittleEndian32(&image, 0);
  return image;
}

std::vector<uint8_t> BuildBitFileImage(std::span<const uint8_t> file) {
  const auto size = static_cast<uint32_t>(file.size());
  std::vector<uint8_t> image;
  // For a 5-byte file, the 4-byte count plus 5 bytes round up to 12. The 64-bit sum keeps sizes
  // near 4 GiB from wrapping.
  image.reserve((uint64_t{size} + 7) & ~uint64_t{3});
  PutLittleEndian32(&image, size);
  image.insert(image.end(), file.begin(), file.end());
  image.resize((uint64_t{size} + 7) & ~uint64_t{3}, 0);
  return image;
}
