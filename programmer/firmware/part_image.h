#pragma once
// The images the firmware parts contribute to a package: the section image
// of an S-record file and the image of an FPGA bit file. All words are
// 32-bit little-endian.
//
// Section image:  { address, length, data[length] }...  entry  0
//   length is the byte count rounded up to 4 (data padded with zeros), or,
//   for a section of zero bytes only, the byte count OR 0x80000000 with no
//   data following.
// Bit-file image: the file's byte count, the whole file, zeros up to a
//   multiple of 4.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "programmer/firmware/address_range.h"

constexpr uint32_t kZeroSectionFlag = 0x80000000;
// Sections whose gap is at most this many bytes become one, the gap zero.
constexpr uint64_t kSectionGapLimit = 16;

// Gathers the data records of one S-record file, in file order, into
// sections. A record joins the most recently made section that ends right
// where it starts (appended) or starts right where it ends (put in front),
// else it makes a new section. The sections are found through maps keyed by
// their ends, so a file of many records loads in n log n time.
class SectionCollector {
 public:
  void AddRecord(uint32_t address, std::span<const uint8_t> bytes);
  // Sorts the sections by address (records given earlier first where two
  // start at one address) and joins every section to the next one that
  // starts at most 16 bytes after its end, the gap filled with zeros. Where
  // two sections overlap, the later-starting one's bytes win and the rest of
  // the earlier one is kept.
  std::vector<ImageSection> TakeSections();

 private:
  struct Piece {
    size_t offset;  // in pool_
    size_t length;
  };
  struct Section {
    uint64_t start;
    uint64_t end;  // one past the last byte
    std::deque<Piece> pieces;
  };
  using Index = std::set<std::pair<uint64_t, size_t>>;

  static size_t LastAt(const Index& index, uint64_t key);

  std::vector<uint8_t> pool_;
  std::vector<Section> sections_;
  Index by_start_;
  Index by_end_;
};

std::vector<uint8_t> BuildSectionImage(const std::vector<ImageSection>& sections, uint32_t entry);
std::vector<uint8_t> BuildBitFileImage(std::span<const uint8_t> file);

// Appends value as 4 little-endian bytes.
void PutLittleEndian32(std::vector<uint8_t>* out, uint32_t value);
