#pragma once
// The device command protocol on TCP port 9009 of Qex processors and Harva
// devices: the frames, their checksum, the commands Pennock sends and the
// reading of the replies.
//
// A frame is 0x02, the command text in ASCII and 0x03; checked commands
// carry two upper-case hexadecimal digits of FrameChecksum before the 0x03.
// The version query, the reboot and the end-of-update command go out as
// 0x02 and their text alone.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "programmer/protocol/device_ports.h"

inline constexpr char kFrameStart = 0x02;
inline constexpr char kFrameEnd = 0x03;

inline constexpr std::string_view VersionQuery{"\x02V", 2};
inline constexpr std::string_view RebootCommand{"\x02reboot", 7};
inline constexpr std::string_view DoneCommand{"\x02" "D", 2};

// The most data bytes one WriteMemoryCommand stages.
inline constexpr uint32_t kMaxWriteMemoryBytes = 0x8000;

// Sum of the text's bytes with the high byte folded into the low one after
// every byte; always below 0x100. The 0x02 is not part of it.
uint8_t FrameChecksum(std::string_view text);

// 0x02, text, the two checksum digits, 0x03.
std::string BuildCheckedFrame(std::string_view text);

// The bytes as upper-case hexadecimal pairs, written from `out` on
// (2 * bytes.size() characters); returns the end of what was written.
char* WriteHexPairs(std::span<const uint8_t> bytes, char* out);

// The whole checked frame of WriteMemoryCommand, built in place into *frame,
// whose storage a caller staging many chunks reuses.
void BuildWriteMemoryFrame(uint32_t ramAddress, std::span<const uint8_t> data, std::string* frame);
// Two such frames one after the other in *frames, built in about the time
// of one and sent in one piece.
void BuildWriteMemoryFrames(uint32_t firstAddress, std::span<const uint8_t> first, uint32_t secondAddress,
                            std::span<const uint8_t> second, std::string* frames);

// Command texts, to be sent as checked frames.
// "W", the RAM address and the data bytes as hexadecimal pairs (at most
// kMaxWriteMemoryBytes of them).
std::string WriteMemoryCommand(uint32_t ramAddress, std::span<const uint8_t> data);
// "P", the RAM address, the flash destination and the byte count: the device
// copies the staged bytes into flash and reports its progress.
std::string ProgramFlashCommand(uint32_t ramAddress, uint32_t destination, uint32_t count);

// Removes every CR and LF of a KV-13 firmware file and counts its lines: a
// CR ends a line (an LF right after it belongs to it), and so does an LF
// alone. A last line without a line end is kept but not counted.
uint32_t StripLineEnds(std::string_view file, std::string* body);

// The whole AttachedUnitFirmwareCommand for a KV-13 unit: 0x02,
// "T%02uP%08X" of the unit number and the file's line count, the file
// without line ends, 0x03. No checksum.
std::string AttachedUnitFirmwareCommand(uint32_t unitNumber, std::string_view file);

// A reply field of hexadecimal digits, read as the devices' firmware reads
// them: '0'-'9', 'A'-'F' and 'a'-'f' count their value, any other character
// counts 0, the first digit is the highest. Replies may carry checksum
// digits or other text after their fields; nothing reads it.
uint32_t ReadReplyHex(std::string_view digits);

// What has arrived on the command port, taken apart into reply frames.
// Bytes before a frame's 0x02 are dropped; a frame runs to the first 0x03
// after it. The buffer never grows: a frame that does not fit is an error.
class ReplyFrameBuffer {
 public:
  static constexpr size_t kCapacity = 65547;

  ReplyFrameBuffer();
  // Drops everything received, as a new buffer would start.
  void Clear() { fill_ = 0; }
  // Where the next receive goes; empty when the buffer is full.
  std::span<uint8_t> FreeSpace();
  void Commit(size_t received);
  // The text of the next complete frame, between its 0x02 and its 0x03.
  bool TakeFrame(std::string* text);
  // Full of the start of one frame, so no receive can complete it.
  bool Full() const { return fill_ == kCapacity; }

 private:
  void Drop(size_t count);

  std::vector<uint8_t> bytes_;
  size_t fill_ = 0;
};
