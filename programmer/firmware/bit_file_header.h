#pragma once
// The header of an FPGA configuration file (".bit"): a 13-byte preamble, then
// keyed fields (big-endian lengths) up to key 'e', which carries the length
// of the bit stream that follows.

#include <array>
#include <cstdint>
#include <string>

#include "framework/ref.h"
#include "programmer/firmware/file_stream.h"

class BitFileHeader {
 public:
  // Reads the header from the stream's start. True leaves the stream at the
  // first byte of the bit stream and keeps a reference to it; false means
  // the file is not a bit file.
  bool Read(IStream* stream);

  const Ref<IStream>& GetStream() const { return stream_; }
  const std::array<uint8_t, 13>& GetPreamble() const { return preamble_; }
  uint32_t GetBitStreamLength() const { return bit_stream_length_; }
  const std::string& GetDesignName() const { return design_name_; }
  const std::string& GetPartName() const { return part_name_; }
  const std::string& GetDate() const { return date_; }
  const std::string& GetTime() const { return time_; }

 private:
  Ref<IStream> stream_;
  std::array<uint8_t, 13> preamble_{};
  uint32_t bit_stream_length_ = 0;
  std::string design_name_;  // key 'a'
  std::string part_name_;    // key 'b'
  std::string date_;         // key 'c'
  std::string time_;         // key 'd'
};
