#include "programmer/protocol/command_frame.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Every byte's two digits, so that a staging frame of 0x8000 bytes is one
// table lookup and one two-byte store a byte.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (size_t b = 0; b < 256; ++b) pairs[b] = {kHexDigits[b >> 4], kHexDigits[b & 0x0F]};
  return pairs;
}();

void AppendHexByte(std::string* out, uint8_t b) { out->append(kHexPairs[b].data(), 2); }

void AppendHex32(std::string* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) AppendHexByte(out, static_cast<uint8_t>(value >> shift));
}

char* WriteHex32(uint32_t value, char* out) {
  for (int shift = 24; shift >= 0; shift -= 8, out += 2) {
    std::memcpy(out, kHexPairs[static_cast<uint8_t>(value >> shift)].data(), 2);
  }
  return out;
}

// One byte of FrameChecksum. The sum stays below 0x100 after every fold, so
// the 16-bit sum and fold are an 8-bit add whose carry flips the low bit:
// the same value in a shorter chain of dependent steps.
inline uint8_t ChecksumStep(uint8_t sum, uint8_t byte) {
  uint8_t low;
  bool carry = __builtin_add_overflow(sum, byte, &low);
  return static_cast<uint8_t>(low ^ static_cast<uint8_t>(carry));
}

uint8_t ChecksumOf(const char* text, size_t size, uint8_t sum) {
  for (size_t i = 0; i < size; ++i) sum = ChecksumStep(sum, static_cast<uint8_t>(text[i]));
  return sum;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

uint8_t FrameChecksum(std::string_view text) { return ChecksumOf(text.data(), text.size(), 0); }

std::string BuildCheckedFrame(std::string_view text) {
  std::string frame;
  frame.reserve(text.size() + 4);
  frame.push_back(kFrameStart);
  frame.append(text);
  AppendHexByte(&frame, FrameChecksum(text));
  frame.push_back(kFrameEnd);
  return frame;
}

char* WriteHexPairs(std::span<const uint8_t> bytes, char* out) {
  for (uint8_t b : bytes) {
    std::memcpy(out, kHexPairs[b].data(), 2);
    out += 2;
  }
  return out;
}

std::string WriteMemoryCommand(uint32_t ramAddress, std::span<const uint8_t> data) {
  std::string text(9 + 2 * data.size(), '\0');
  text[0] = 'W';
  WriteHexPairs(data, WriteHex32(ramAddress, text.data() + 1));
  return text;
}

namespace {

// 0x02, 'W', eight address digits, the data digits, two checksum digits, 0x03.
constexpr size_t WriteMemoryFrameSize(size_t bytes) { return 13 + 2 * bytes; }

// 0x02, 'W' and the address, written from `out` on; returns where the data
// digits go, with the checksum of the text so far in *sum.
char* StartWriteMemoryFrame(uint32_t ramAddress, char* out, uint8_t* sum) {
  out[0] = kFrameStart;
  out[1] = 'W';
  char* digits = WriteHex32(ramAddress, out + 2);
  *sum = ChecksumOf(out + 1, 9, 0);
  return digits;
}

// A data byte's digits, summed as they are written, while they are at hand.
inline char* PutDataByte(char* digits, uint8_t b, uint8_t* sum) {
  const std::array<char, 2>& pair = kHexPairs[b];
  std::memcpy(digits, pair.data(), 2);
  *sum = ChecksumStep(ChecksumStep(*sum, static_cast<uint8_t>(pair[0])), static_cast<uint8_t>(pair[1]));
  return digits + 2;
}

char* PutDataBytes(char* digits, std::span<const uint8_t> data, uint8_t* sum) {
  uint8_t s = *sum;
  for (uint8_t b : data) digits = PutDataByte(digits, b, &s);
  *sum = s;
  return digits;
}

void EndWriteMemoryFrame(char* digits, uint8_t sum) {
  std::memcpy(digits, kHexPairs[sum].data(), 2);
  digits[2] = kFrameEnd;
}

}  // namespace

void BuildWriteMemoryFrame(uint32_t ramAddress, std::span<const uint8_t> data, std::string* frame) {
  frame->resize(WriteMemoryFrameSize(data.size()));
  uint8_t sum = 0;
  char* digits = StartWriteMemoryFrame(ramAddress, frame->data(), &sum);
  digits = PutDataBytes(digits, data, &sum);
  EndWriteMemoryFrame(digits, sum);
}

void BuildWriteMemoryFrames(uint32_t firstAddress, std::span<const uint8_t> first, uint32_t secondAddress,
                            std::span<const uint8_t> second, std::string* frames) {
  frames->resize(WriteMemoryFrameSize(first.size()) + WriteMemoryFrameSize(second.size()));
  uint8_t sa = 0, sb = 0;
  char* a = StartWriteMemoryFrame(firstAddress, frames->data(), &sa);
  char* b = StartWriteMemoryFrame(secondAddress, frames->data() + WriteMemoryFrameSize(first.size()), &sb);
  // The checksum is one chain of dependent steps a frame; two frames' chains
  // side by side in one loop run in about the time of one.
  const size_t both = std::min(first.size(), second.size());
  for (size_t i = 0; i < both; ++i) {
    a = PutDataByte(a, first[i], &sa);
    b = PutDataByte(b, second[i], &sb);
  }
  a = PutDataBytes(a, first.subspan(both), &sa);
  b = PutDataBytes(b, second.subspan(both), &sb);
  EndWriteMemoryFrame(a, sa);
  EndWriteMemoryFrame(b, sb);
}

std::string ProgramFlashCommand(uint32_t ramAddress, uint32_t destination, uint32_t count) {
  std::string text = "P";
  AppendHex32(&text, ramAddress);
  AppendHex32(&text, destination);
  AppendHex32(&text, count);
  return text;
}

uint32_t StripLineEnds(std::string_view file, std::string* body) {
  body->clear();
  body->reserve(file.size());
  uint32_t lines = 0;
  for (size_t i = 0; i < file.size(); ++i) {
    char c = file[i];
    if (c == '\r') {
      ++lines;
      if (i + 1 < file.size() && file[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      ++lines;
    } else {
      body->push_back(c);
    }
  }
  return lines;
}

std::string AttachedUnitFirmwareCommand(uint32_t unitNumber, std::string_view file) {
  std::string body;
  uint32_t lines = StripLineEnds(file, &body);
  char head[32];
  std::snprintf(head, sizeof head, "%cT%02uP%08X", kFrameStart, unitNumber, lines);
  std::string message = head;
  message.reserve(message.size() + body.size() + 1);
  message.append(body);
  message.push_back(kFrameEnd);
  return message;
}

uint32_t ReadReplyHex(std::string_view digits) {
  uint32_t v = 0;
  for (char c : digits) {
    int d = HexDigitValue(c);
    v = (v << 4) | static_cast<uint32_t>(d < 0 ? 0 : d);
  }
  return v;
}

ReplyFrameBuffer::ReplyFrameBuffer() : bytes_(kCapacity, 0) {}

std::span<uint8_t> ReplyFrameBuffer::FreeSpace() {
  return {bytes_.data() + fill_, kCapacity - fill_};
}

void ReplyFrameBuffer::Commit(size_t received) {
  fill_ += received <= kCapacity - fill_ ? received : kCapacity - fill_;
}

void ReplyFrameBuffer::Drop(size_t count) {
  std::memmove(bytes_.data(), bytes_.data() + count, fill_ - count);
  fill_ -= count;
}

bool ReplyFrameBuffer::TakeFrame(std::string* text) {
  const uint8_t* data = bytes_.data();
  const void* start = std::memchr(data, kFrameStart, fill_);
  if (!start) {
    fill_ = 0;
    return false;
  }
  Drop(static_cast<size_t>(static_cast<const uint8_t*>(start) - data));
  const void* end = std::memchr(data + 1, kFrameEnd, fill_ - 1);
  if (!end) return false;
  size_t last = static_cast<size_t>(static_cast<const uint8_t*>(end) - data);
  text->assign(reinterpret_cast<const char*>(data) + 1, last - 1);
  Drop(last + 1);
  return true;
}
