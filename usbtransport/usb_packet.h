#pragma once
// The packet record exchanged with the device: a 64-byte head that travels
// over the control endpoint (to the device) and the interrupt pipe (from it),
// optionally followed by a bulk block on the bulk pipes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace yoxtel {

inline constexpr uint16_t USBPacketMagic = 0xFACE;
inline constexpr uint32_t USBBulkMagic = 0x0BADFACE;

inline constexpr size_t kHeadSize = 64;
inline constexpr size_t kHeadFixedSize = 11;       // fields before the inline data
inline constexpr size_t kInlineCapacity = 53;      // room in the head
inline constexpr uint8_t kMaxInlineLength = 52;    // what a head may carry
inline constexpr size_t kBulkCapacity = 4096;      // payload room of a record
inline constexpr size_t kBulkHeaderSize = 8;
inline constexpr size_t kBulkReceiveSize = 4352;   // one bulk read

// USBTransactionType: the type word of a head.
inline constexpr uint16_t kTypeReply = 3;
inline constexpr uint16_t kTypeRequest = 0x80;      // inline data, expects a reply
inline constexpr uint16_t kTypeBulkRequest = 0x81;  // bulk payload, expects a reply
inline constexpr uint16_t kTypeFailed = 99;         // negative acknowledge or failed transaction

enum PacketState : uint32_t {
  kStateSending = 1,
  kStateSent = 2,
  kStateCompleted = 3,
  kStateFailed = 4,
};

// Result word of a transaction in kStateFailed.
enum PacketFailure : uint32_t {
  kBulkSendFailed = 1,
  kHeadSendFailed = 2,
  kTimedOut = 3,
};

struct USBPacket {
  // The head, in wire order.
  uint16_t magic = 0;
  uint16_t type = 0;
  uint16_t bulkLength = 0;  // 0: no bulk block; else the block's announced size
  uint16_t sequence = 0;
  uint16_t value = 0;
  uint8_t inlineLength = 0;
  std::array<uint8_t, kInlineCapacity> inlineData{};
  // Kept in memory only.
  uint32_t sendTick = 0;
  uint32_t timeout = 0;  // milliseconds; 0 never times out
  uint16_t bulkCount = 0;
  uint32_t state = 0;
  uint32_t result = 0;
  std::array<uint8_t, kBulkCapacity> bulkBuffer{};
};

struct USBBulkHeader {
  uint32_t magic = 0;
  uint16_t sequence = 0;
  uint16_t length = 0;
};

// A zeroed record with the magic and the next number of the process-wide
// sequence counter.
std::unique_ptr<USBPacket> NewPacket();

// A zeroed record whose head is the first bytes received; it takes no
// sequence number. An inline length past what a head holds is cut to 52.
std::unique_ptr<USBPacket> PacketFromBytes(std::span<const uint8_t> bytes);

// Positive (type 3, value 0) or negative (type 99, value 1) acknowledge.
std::unique_ptr<USBPacket> NewAcknowledge(bool positive);

std::array<uint8_t, kHeadSize> EncodeHead(const USBPacket& packet);

// The bytes of the head that go on the wire: the fixed part, the inline data
// and one spare byte.
size_t HeadSendLength(const USBPacket& packet);

// The outgoing bulk block of a request: header (magic, sequence, payload
// bytes) followed by the payload.
std::vector<uint8_t> BuildBulkBlock(const USBPacket& packet);

std::optional<USBBulkHeader> DecodeBulkHeader(std::span<const uint8_t> block);

// The record of a client's transaction, or the argument error that keeps it
// from being made.
int32_t MakeTransaction(uint8_t type, uint16_t value, const void* data, uint16_t length,
                        uint32_t timeoutMs, std::unique_ptr<USBPacket>* out);

using PacketQueue = std::deque<std::unique_ptr<USBPacket>>;

// The five queues of a device object and the in-flight flag, all under one
// lock. A record sits in exactly one queue, or with the worker while it is
// handled.
struct PacketQueues {
  std::mutex lock;
  PacketQueue rx;
  PacketQueue awaitingBulk;
  PacketQueue pending;
  PacketQueue awaitingReply;
  PacketQueue finished;
  bool busy = false;
};

}  // namespace yoxtel
