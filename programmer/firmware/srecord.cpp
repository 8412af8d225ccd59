#include "programmer/firmware/srecord.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kReadBufferSize = 0x40000;

// Anything that is not a hex digit counts as 0, as the device tools always
// read it.
constexpr std::array<uint8_t, 256> kHexValue = [] {
  std::array<uint8_t, 256> values{};
  for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<uint8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<uint8_t>(c - 'a' + 10);
  return values;
}();

uint8_t HexValue(char c) { return kHexValue[static_cast<uint8_t>(c)]; }

uint8_t HexByte(std::string_view text, size_t at) {
  return static_cast<uint8_t>(HexValue(text[at]) << 4 | HexValue(text[at + 1]));
}

// The byte of every pair of characters, the first character in the low
// half of the index: a record's bytes are one lookup each, none waiting on
// another. Its 64 K entries are filled once, on first use, rather than by
// the compiler, whose constant evaluation some compilers cap well below
// what a table this size takes.
const std::array<uint8_t, 0x10000>& HexPairValues() {
  static const std::array<uint8_t, 0x10000> values = [] {
    std::array<uint8_t, 0x10000> table{};
    for (size_t first = 0; first < 256; ++first) {
      for (size_t second = 0; second < 256; ++second) {
        table[first | second << 8] = static_cast<uint8_t>(kHexValue[first] << 4 | kHexValue[second]);
      }
    }
    return table;
  }();
  return values;
}

// The bytes of `count` pairs of characters from `digits` on.
void ReadHexPairs(const char* digits, size_t count, uint8_t* out) {
  const uint8_t* pairs = HexPairValues().data();
  for (size_t i = 0; i < count; ++i, digits += 2) {
    out[i] = pairs[static_cast<uint8_t>(digits[0]) | static_cast<size_t>(static_cast<uint8_t>(digits[1])) << 8];
  }
}

// Bytes of the address field per record type; type 4 has none.
constexpr int kAddressSize[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

void AppendHex(std::string* out, uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out->push_back(kDigits[value >> 4]);
  out->push_back(kDigits[value & 0xF]);
}

}  // namespace

void CMotHexLine::Reserve(size_t size) {
  if (data_.size() < size) data_.resize(size);
}

int CMotHexLine::Parse(std::string_view text) {
  if (text.size() < 4) return -1;
  // The first character is not examined: files with a lower-case 's' load.
  if (text[1] < '0' || text[1] > '9') return -1;
  const int type = text[1] - '0';
  const int count = HexByte(text, 2);
  if (text.size() < 4 + 2 * static_cast<size_t>(count)) return -1;
  // Every record must at least hold its address and its checksum, whatever
  // its type, before any byte of it is read.
  if (count <= kAddressSize[type]) return -1;

  uint8_t bytes[256];
  ReadHexPairs(text.data() + 4, static_cast<size_t>(count - 1), bytes);
  checksum_ = HexByte(text, 4 + 2 * static_cast<size_t>(count - 1));
  type_ = static_cast<int8_t>(type);

  auto big_endian = [&](int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | bytes[i];
    return value;
  };
  auto take_data = [&](int offset) {
    length_ = static_cast<uint16_t>(count - 1 - offset);
    Reserve(length_);
    if (length_) std::memcpy(data_.data(), bytes + offset, length_);
  };

  switch (type) {
    case 0:
      take_data(2);
      break;
    case 1:
    case 2:
    case 3:
      address_ = big_endian(type + 1);
      take_data(type + 1);
      break;
    case 7:
    case 8:
    case 9:
      address_ = big_endian(11 - type);
      break;
    default:
      break;
  }
  return type;
}

std::string CMotHexLine::Format() const {
  if (type_ == 9) return "S9030400F8";
  if (type_ < 1 || type_ > 3) return "S";
  const int address_size = type_ + 1;
  const int count = length_ + address_size + 1;
  // A count that does not fit its two digits would make a record no reader
  // can take; such a record is not formatted.
  if (count > 0xFF) return "S";

  std::string out;
  out.reserve(4 + 2 * static_cast<size_t>(count));
  out.push_back('S');
  out.push_back(static_cast<char>('0' + type_));
  AppendHex(&out, static_cast<uint8_t>(count));
  uint32_t sum = static_cast<uint32_t>(count);
  for (int i = address_size - 1; i >= 0; --i) {
    const auto b = static_cast<uint8_t>(address_ >> (8 * i));
    AppendHex(&out, b);
    sum += b;
  }
  for (uint16_t i = 0; i < length_; ++i) {
    AppendHex(&out, data_[i]);
    sum += data_[i];
  }
  AppendHex(&out, static_cast<uint8_t>(~sum));
  return out;
}

void CMotHexLine::SetRecord(int type, uint16_t length, const uint8_t* data) {
  type_ = static_cast<int8_t>(type);
  length_ = length;
  Reserve(length);
  if (length) std::memcpy(data_.data(), data, length);
}

CMotorolaHex::~CMotorolaHex() { Close(); }

bool CMotorolaHex::Open(const std::string& path, int* error) {
  if (file_) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = errno;
    return false;
  }
  file_.reset(f);
  // One byte more for the 0 that ends what has been read.
  buffer_.assign(kReadBufferSize + 1, 0);
  fill_ = position_ = 0;
  at_end_ = skip_rest_ = ended_without_end_record_ = false;
  return true;
}

void CMotorolaHex::Close() {
  file_.reset();
  buffer_.clear();
  buffer_.shrink_to_fit();
  fill_ = position_ = 0;
}

void CMotorolaHex::Rewind() {
  fill_ = position_ = 0;
  at_end_ = skip_rest_ = ended_without_end_record_ = false;
  if (!buffer_.empty()) buffer_[0] = '\0';
  if (file_) std::rewind(file_.get());
}

// Lines end at CR, LF or NUL, so files with CR LF, LF alone or a last line
// without an end all read line by line; empty lines are skipped.
bool CMotorolaHex::NextLine(std::string* line) {
  if (!file_) return false;
  auto is_end = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  for (;;) {
    if (skip_rest_) {
      while (position_ < fill_ && !is_end(buffer_[position_])) ++position_;
      if (position_ < fill_) skip_rest_ = false;
    }
    if (!skip_rest_) {
      while (position_ < fill_ && (buffer_[position_] == '\r' || buffer_[position_] == '\n')) ++position_;
      // A 0 follows what has been read, so the search stops at fill_ at the latest.
      size_t end = std::min(fill_, position_ + std::strcspn(buffer_.data() + position_, "\r\n"));
      if (end < fill_ || (at_end_ && end > position_)) {
        line->assign(buffer_.data() + position_, end - position_);
        position_ = end < fill_ ? end + 1 : end;
        return true;
      }
      if (position_ == 0 && fill_ == kReadBufferSize) {
        // A line longer than the whole buffer is no record; hand its first
        // part out so that the caller reports it, and drop the rest.
        line->assign(buffer_.data(), fill_);
        position_ = fill_;
        skip_rest_ = true;
        return true;
      }
    } else {
      position_ = fill_;
    }
    if (at_end_) return false;
    std::memmove(buffer_.data(), buffer_.data() + position_, fill_ - position_);
    fill_ -= position_;
    position_ = 0;
    const size_t got = std::fread(buffer_.data() + fill_, 1, kReadBufferSize - fill_, file_.get());
    fill_ += got;
    buffer_[fill_] = '\0';
    if (got == 0) at_end_ = true;
  }
}

bool CMotorolaHex::ReadNextLine(CMotHexLine* line) {
  std::string& text = text_;
  while (NextLine(&text)) {
    const int type = line->Parse(text);
    switch (type) {
      case 0:
        line->SetLineText(text);
        if (return_header_records_) return true;
        continue;
      case 1:
      case 2:
      case 3:
        return true;
      case 7:
      case 8:
      case 9:
        line->SetLineText(text);
        entry_address_ = line->GetAddress();
        return false;
      default:
        if (sink_) sink_("The file contains an invalid format.\n'" + text + "'");
        return false;
    }
  }
  ended_without_end_record_ = true;
  return false;
}

bool CMotorolaHex::GetData(std::span<uint8_t> destination, uint32_t first, uint32_t last) {
  Rewind();
  const bool headers = return_header_records_;
  return_header_records_ = false;
  CMotHexLine line;
  while (ReadNextLine(&line)) {
    const uint64_t address = line.GetAddress();
    const auto data = line.GetData();
    for (size_t i = 0; i < data.size(); ++i) {
      const uint64_t a = address + i;
      if (a < first || a > last) continue;
      const uint64_t at = a - first;
      if (at < destination.size()) destination[at] = data[i];
    }
  }
  return_header_records_ = headers;
  return true;
}
