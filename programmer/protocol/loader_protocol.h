#pragma once
// The loader protocol of KV-41 units on TCP port 9802: unframed ASCII
// commands, the unit's 6-byte greeting on every connection, its 10-byte
// replies, its flash blocks, and the flash image a KV-41 firmware file
// (S-records) becomes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "programmer/firmware/address_range.h"
#include "programmer/firmware/srecord.h"
#include "programmer/protocol/device_ports.h"

inline constexpr std::string_view LoaderOpenCommand = "AC";
inline constexpr std::string_view EnterLoaderCommand = "P";
inline constexpr std::string_view BootCommand = "B00000000";
inline constexpr std::string_view kLoaderSuccess = "SUCCESSFUL";
inline constexpr size_t kLoaderGreetingSize = 6;
inline constexpr size_t kLoaderReplySize = 10;

// The loader's RAM buffer and the most one write puts into it.
inline constexpr uint32_t kLoaderRamBuffer = 0x210000;
inline constexpr uint32_t kLoaderChunkSize = 0x8000;
// Where the flash image begins; below it lies the unit's boot area, which
// is never written.
inline constexpr uint32_t kKv41ImageStart = 0x20000;

// The unit's erase blocks, both ends inclusive.
struct FlashBlock {
  uint32_t first;
  uint32_t last;
};
//                                          first     last
inline constexpr FlashBlock FlashBlockTable[16] = {{0x00000, 0x00FFF}, {0x01000, 0x01FFF},
                                                   {0x02000, 0x02FFF}, {0x03000, 0x03FFF},
                                                   {0x04000, 0x04FFF}, {0x05000, 0x05FFF},
                                                   {0x06000, 0x06FFF}, {0x07000, 0x07FFF},
                                                   {0x08000, 0x0FFFF}, {0x10000, 0x1FFFF},
                                                   {0x20000, 0x2FFFF}, {0x30000, 0x3FFFF},
                                                   {0x40000, 0x4FFFF}, {0x50000, 0x5FFFF},
                                                   {0x60000, 0x6FFFF}, {0x70000, 0x7FFFF}};
// One past the unit's last flash byte.
inline constexpr uint32_t kKv41FlashEnd = 0x80000;

// "E%02X" of the block.
std::string EraseBlockCommand(uint32_t block);
// "W%08X%04X" of the RAM address and the byte count; the data follows as
// LoaderWriteData in a send of its own.
std::string LoaderWriteCommand(uint32_t ramAddress, uint32_t count);
std::string LoaderWriteData(std::span<const uint8_t> bytes);
// The same into *text, whose storage a caller writing many blocks reuses.
void LoaderWriteData(std::span<const uint8_t> bytes, std::string* text);
// "F%08X%08X%08X": copy count bytes from the RAM buffer into flash.
std::string LoaderFlashCommand(uint32_t ramAddress, uint32_t flashAddress, uint32_t count);

// Reads an S-record file into its merged address ranges, each with its
// bytes, in ascending order, and the start address of its termination
// record. False, with the reason in *problem, when the file cannot be
// opened, holds a line that is not a record (the reader tells `messages`),
// ends without a termination record, or a range's data cannot be read
// ("Error"). A file without its termination record was cut short: its
// image would lack its end and boot from address 0.
bool BuildKv41Image(const std::string& path, const MessageSink& messages,
                    std::vector<ImageSection>* ranges, uint32_t* startAddress, std::string* problem);

// The image written to flash from kKv41ImageStart: the ranges on 0xFF, up to
// the highest end rounded up to 128 bytes, its first 8 bytes replaced by the
// start address and its complement, both big-endian. False, with the
// reason, for no data, data below kKv41ImageStart, or data beyond the flash.
bool BuildKv41FlashImage(const std::vector<ImageSection>& ranges, uint32_t startAddress,
                         std::vector<uint8_t>* image, std::string* problem);

// The erase blocks that the image [kKv41ImageStart, end) touches.
std::vector<uint32_t> BlocksToErase(uint32_t end);
