#include "programmer/protocol/command_frame.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string* out, uint8_t b) {
  out->push_back(kHexDigits[b >> 4]);
  out->push_back(kHexDigits[b & 0x0F]);
}

void AppendHex32(std::string* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) AppendHexByte(out, static_cast<uint8_t>(value >> shift));
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

uint8_t FrameChecksum(std::string_view text) {
  uint32_t s = 0;
  for (char c : text) {
    s = (s + static_cast<uint8_t>(c)) & 0xFFFFu;
    s = (s & 0xFFu) ^ (s >> 8);
  }
  return static_cast<uint8_t>(s);
}

std::string BuildCheckedFrame(std::string_view text) {
  std::string frame;
  frame.reserve(text.size() + 4);
  frame.push_back(kFrameStart);
  frame.append(text);
  AppendHexByte(&frame, FrameChecksum(text));
  frame.push_back(kFrameEnd);
  return frame;
}

std::string WriteMemoryCommand(uint32_t ramAddress, std::span<const uint8_t> data) {
  std::string text;
  text.reserve(9 + 2 * data.size());
  text.push_back('W');
  AppendHex32(&text, ramAddress);
  for (uint8_t b : data) AppendHexByte(&text, b);
  return text;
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
