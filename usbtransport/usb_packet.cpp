/*
 * Builds and reads packet records: numbering from one process-wide counter, little-endian encoding
 * of the head and the outgoing bulk block, decoding of received heads and bulk headers, and the
 * argument checks that a client transaction must pass. MakeTransaction and NewAcknowledge produce
 * records through NewPacket. EncodeHead and HeadSendLength decide what goes on the wire.
 * PacketFromBytes and DecodeBulkHeader turn received bytes back into fields.
 */
#include "usbtransport/usb_packet.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "usbtransport/usb_result.h"

namespace yoxtel {

namespace {

// Shared by every device object and acknowledge of the process; wraps at
// 65536.
std::atomic<uint16_t> g_sequence{0};

// Little-endian, low byte first: 0xFACE is written as 0xCE then 0xFA.
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
  PutU16(p, static_cast<uint16_t>(v));
  PutU16(p + 2, static_cast<uint16_t>(v >> 16));
}

// Inverse of PutU16; GetU32 joins two words the same way, low word first.
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t GetU32(const uint8_t* p) { return GetU16(p) | (static_cast<uint32_t>(GetU16(p + 2)) << 16); }

}  // namespace

std::unique_ptr<USBPacket> NewPacket() {
  auto packet = std::make_unique<USBPacket>();
  packet->magic = USBPacketMagic;
  // fetch_add returns the value before the increment, so the first record gets 0, and 65535 is
  // followed by 0.
  packet->sequence = g_sequence.fetch_add(1, std::memory_order_relaxed);
  return packet;
}

std::unique_ptr<USBPacket> PacketFromBytes(std::span<const uint8_t> bytes) {
  std::array<uint8_t, kHeadSize> head{};
  // Input shorter than a head is padded with zeros; bytes past 64 are ignored.
  std::copy_n(bytes.begin(), std::min(bytes.size(), kHeadSize), head.begin());
  auto packet = std::make_unique<USBPacket>();
  packet->magic = GetU16(&head[0]);
  packet->type = GetU16(&head[2]);
  packet->bulkLength = GetU16(&head[4]);
  packet->sequence = GetU16(&head[6]);
  packet->value = GetU16(&head[8]);
  // The length byte is capped at 52, but all 53 inline bytes are still copied below.
  packet->inlineLength = std::min(head[10], kMaxInlineLength);
  std::copy_n(head.begin() + kHeadFixedSize, kInlineCapacity, packet->inlineData.begin());
  return packet;
}

std::unique_ptr<USBPacket> NewAcknowledge(bool positive) {
  auto packet = NewPacket();
  packet->type = positive ? kTypeReply : kTypeFailed;
  packet->inlineLength = 2;
  // With an inline length of 2, HeadSendLength gives 14 bytes on the wire.
  PutU16(packet->inlineData.data(), positive ? 0 : 1);
  return packet;
}

std::array<uint8_t, kHeadSize> EncodeHead(const USBPacket& packet) {
  std::array<uint8_t, kHeadSize> head{};
  PutU16(&head[0], packet.magic);
  PutU16(&head[2], packet.type);
  PutU16(&head[4], packet.bulkLength);
  PutU16(&head[6], packet.sequence);
  PutU16(&head[8], packet.value);
  head[10] = packet.inlineLength;
  // All 53 inline bytes are written whatever inlineLength says; HeadSendLength decides how many
  // are sent.
  std::copy(packet.inlineData.begin(), packet.inlineData.end(), head.begin() + kHeadFixedSize);
  return head;
}

size_t HeadSendLength(const USBPacket& packet) {
  // Example: 0 inline bytes give 12, and 52 give 64, the whole head; any length from 53 up is held
  // to 64.
  if (packet.inlineLength < kInlineCapacity) return packet.inlineLength + kHeadFixedSize + 1;
  return kHeadSize;
}

std::vector<uint8_t> BuildBulkBlock(const USBPacket& packet) {
  // A request's bulk length always covers the header; the payload never
  // exceeds what the record holds.
  const size_t payload =
      std::min<size_t>(packet.bulkLength > kBulkHeaderSize ? packet.bulkLength - kBulkHeaderSize : 0,
                       kBulkCapacity);
  // Example: bulkLength 108 gives a payload of 100 and a 108-byte block; a bulkLength of 8 or less
  // gives a header-only block of 8.
  std::vector<uint8_t> block(kBulkHeaderSize + payload);
  PutU32(&block[0], USBBulkMagic);
  PutU16(&block[4], packet.sequence);
  PutU16(&block[6], static_cast<uint16_t>(payload));
  std::copy_n(packet.bulkBuffer.begin(), payload, block.begin() + kBulkHeaderSize);
  return block;
}

std::optional<USBBulkHeader> DecodeBulkHeader(std::span<const uint8_t> block) {
  // Only the size is checked here; the magic, sequence and length are left for the caller to
  // judge.
  if (block.size() < kBulkHeaderSize) return std::nullopt;
  return USBBulkHeader{GetU32(&block[0]), GetU16(&block[4]), GetU16(&block[6])};
}

int32_t MakeTransaction(uint8_t type, uint16_t value, const void* data, uint16_t length,
                        uint32_t timeoutMs, std::unique_ptr<USBPacket>* out) {
  // Requests need a nonzero value and at most 52 inline bytes; data may be null only when the
  // length is 0.
  if (type == kTypeRequest) {
    if (length > kMaxInlineLength) return E_USB_LENGTH;
    if (length != 0 && data == nullptr) return E_USB_NODATA;
    if (value == 0) return E_USB_NOVALUE;
  } else if (type == kTypeBulkRequest) {
    // Bulk requests take 53 to 4096 bytes, so 52 is refused as too short to need the bulk pipe.
    if (length <= kMaxInlineLength) return E_USB_SHORTBULK;
    if (length > kBulkCapacity) return E_USB_LENGTH;
    if (data == nullptr) return E_USB_NODATA;
    if (value == 0) return E_USB_NOVALUE;
  } else {
    if (length > kMaxInlineLength) return E_USB_MSGLENGTH;
    if (length != 0 && data == nullptr) return E_USB_NODATA;
    if (value != 0) return E_USB_MSGVALUE;
  }

  // The sequence is drawn only after every check passes, so a refused call uses no number.
  auto packet = NewPacket();
  packet->type = type;
  packet->value = value;
  packet->timeout = timeoutMs;
  if (type == kTypeBulkRequest) {
    // The announced length counts the block header: 100 bytes give 108, and the largest payload,
    // 4096, gives 4104.
    packet->bulkLength = static_cast<uint16_t>(length + kBulkHeaderSize);
    packet->bulkCount = length;
    std::memcpy(packet->bulkBuffer.data(), data, length);
  } else {
    packet->inlineLength = static_cast<uint8_t>(length);
    if (length != 0) std::memcpy(packet->inlineData.data(), data, length);
  }
  *out = std::move(packet);
  return S_OK;
}

}  // namespace yoxtel
