/*
 * Checks the packet codec on heads built by the simulated device and on heads it encodes itself:
 * decoding field by field, the cap on an announced inline length, the encode and decode round
 * trip, and the sequence numbers of new records.
 */
#include "usbtransport/usb_packet.h"

#include <gtest/gtest.h>

#include <vector>

#include "usbtransport/simulated_usb_device.h"

namespace {

using namespace yoxtel;

// A head with two inline bytes decodes with each field as given, and the record's state and bulk
// count start at zero.
TEST(USBPacket, ReceivedHeadIsReadFieldByField) {
  // Sequence 0x1234, value 0x0102, bulk length 0x0208, type 7.
  const std::vector<uint8_t> bytes = sim::DeviceHead(7, 0x1234, {0xAA, 0xBB}, 0x0208, 0x0102);
  auto packet = PacketFromBytes(bytes);
  EXPECT_EQ(packet->magic, USBPacketMagic);
  EXPECT_EQ(packet->type, 7);
  EXPECT_EQ(packet->bulkLength, 0x0208);
  EXPECT_EQ(packet->sequence, 0x1234);
  EXPECT_EQ(packet->value, 0x0102);
  EXPECT_EQ(packet->inlineLength, 2);
  EXPECT_EQ(packet->inlineData[0], 0xAA);
  EXPECT_EQ(packet->inlineData[1], 0xBB);
  // The rest of a short head reads as zero.
  EXPECT_EQ(packet->inlineData[2], 0);
  EXPECT_EQ(packet->state, 0u);
  EXPECT_EQ(packet->bulkCount, 0);
}

TEST(USBPacket, AnnouncedInlineLengthIsCutToWhatAHeadCarries) {
  struct Case {
    uint8_t announced;
    uint8_t kept;
  };
  // Byte 10 carries the announced inline length: 0 and 52 are kept as they are, and 53 or 255 are
  // cut to 52.
  const Case cases[] = {{0, 0}, {52, 52}, {53, 52}, {255, 52}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.announced));
    std::vector<uint8_t> bytes(64, 0x11);
    bytes[0] = 0xCE;
    bytes[1] = 0xFA;
    bytes[10] = c.announced;
    EXPECT_EQ(PacketFromBytes(bytes)->inlineLength, c.kept);
  }
}

TEST(USBPacket, EncodedHeadRoundTrips) {
  std::unique_ptr<USBPacket> packet;
  const uint8_t data[3] = {1, 2, 3};
  ASSERT_EQ(MakeTransaction(kTypeRequest, 0x4321, data, 3, 0, &packet), 0);
  const auto head = EncodeHead(*packet);
  auto back = PacketFromBytes(head);
  EXPECT_EQ(back->magic, USBPacketMagic);
  EXPECT_EQ(back->type, kTypeRequest);
  EXPECT_EQ(back->sequence, packet->sequence);
  EXPECT_EQ(back->value, 0x4321);
  EXPECT_EQ(back->inlineLength, 3);
  EXPECT_EQ(back->inlineData[2], 3);
}

// The casts keep the check true across the wrap from 0xFFFF to 0, and an acknowledgement takes the
// next number from the same counter as a plain packet.
TEST(USBPacket, NewRecordsTakeConsecutiveSequenceNumbers) {
  auto a = NewPacket();
  auto b = NewPacket();
  auto ack = NewAcknowledge(true);
  EXPECT_EQ(static_cast<uint16_t>(a->sequence + 1), b->sequence);
  EXPECT_EQ(static_cast<uint16_t>(b->sequence + 1), ack->sequence);
}

}  // namespace
