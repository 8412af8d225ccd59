/*
 * Parses a .bit header from an IStream: it rewinds, reads the fixed preamble, then loops over
 * one-byte keys, each followed by a two-byte big-endian length and that many bytes. Keys 'a' to
 * 'd' are stored as text, others are skipped by seeking, and key 'e' with its four-byte length
 * ends the header. The loop ends only at key 'e' or at a failed read or seek.
 */
#include "programmer/firmware/bit_file_header.h"

#include <algorithm>
#include <vector>

namespace {

// Reads exactly count bytes; an error or a short read is a failure.
bool ReadExactly(IStream* stream, void* buffer, uint32_t count) {
  uint32_t got = 0;
  return SUCCEEDED(stream->Read(buffer, count, &got)) && got == count;
}

uint32_t BigEndian(const uint8_t* bytes, int size) {
  uint32_t value = 0;
  // Most significant byte first: {0x01, 0x02} gives 0x0102, that is 258.
  for (int i = 0; i < size; ++i) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

bool BitFileHeader::Read(IStream* stream) {
  // Rewinding lets Read work wherever the stream was left; a FileStream that has not been loaded
  // fails this seek.
  if (!stream || FAILED(stream->Seek(0, STREAM_SEEK_SET, nullptr))) return false;
  if (!ReadExactly(stream, preamble_.data(), static_cast<uint32_t>(preamble_.size()))) return false;
  for (;;) {
    uint8_t key = 0;
    if (!ReadExactly(stream, &key, 1)) return false;
    if (key == 'e') {
      uint8_t length[4];
      if (!ReadExactly(stream, length, 4)) return false;
      bit_stream_length_ = BigEndian(length, 4);
      // The stream is kept only on success, positioned just after the four length bytes.
      stream_ = stream;
      return true;
    }
    uint8_t length_bytes[2];
    if (!ReadExactly(stream, length_bytes, 2)) return false;
    const uint32_t length = BigEndian(length_bytes, 2);
    std::string* text = nullptr;
    switch (key) {
      case 'a': text = &design_name_; break;
      case 'b': text = &part_name_; break;
      case 'c': text = &date_; break;
      case 'd': text = &time_; break;
      default: break;
    }
    if (!text) {
      if (FAILED(stream->Seek(length, STREAM_SEEK_CUR, nullptr))) return false;
      continue;
    }
    // An empty field is legal: it has no bytes to read and no buffer.
    std::vector<char> value(length);
    if (length > 0 && !ReadExactly(stream, value.data(), length)) return false;
    // The text stops at the first NUL; with none, all length bytes are kept.
    text->assign(value.begin(), std::find(value.begin(), value.end(), '\0'));
  }
}
