#include "programmer/protocol/loader_protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "programmer/protocol/command_frame.h"

std::string EraseBlockCommand(uint32_t block) {
  char text[16];
  std::snprintf(text, sizeof text, "E%02X", block);
  return text;
}

std::string LoaderWriteCommand(uint32_t ramAddress, uint32_t count) {
  char text[24];
  std::snprintf(text, sizeof text, "W%08X%04X", ramAddress, count);
  return text;
}

std::string LoaderWriteData(std::span<const uint8_t> bytes) {
  std::string text;
  LoaderWriteData(bytes, &text);
  return text;
}

void LoaderWriteData(std::span<const uint8_t> bytes, std::string* text) {
  text->resize(2 * bytes.size());
  WriteHexPairs(bytes, text->data());
}

std::string LoaderFlashCommand(uint32_t ramAddress, uint32_t flashAddress, uint32_t count) {
  char text[32];
  std::snprintf(text, sizeof text, "F%08X%08X%08X", ramAddress, flashAddress, count);
  return text;
}

bool BuildKv41Image(const std::string& path, const MessageSink& messages,
                    std::vector<ImageSection>* ranges, uint32_t* startAddress, std::string* problem) {
  CMotorolaHex file;
  if (!file.Open(path)) {
    *problem = "the firmware file cannot be read: it cannot be opened";
    return false;
  }
  // A line that is not a record ends the reading like the end of the file
  // does; the image must not be cut short there.
  bool invalidLine = false;
  file.SetMessageSink([&](const std::string& text) {
    invalidLine = true;
    if (messages) messages(text);
  });

  // The records' bytes are kept as they are read, so that the file is read
  // once: its ranges first, then their bytes from here, in file order, so
  // that a later record over an earlier one wins as it does in the file.
  struct Record {
    uint32_t address;
    size_t offset;  // in bytes
    uint16_t length;
  };
  std::vector<Record> records;
  std::vector<uint8_t> bytes;
  // Two digits a byte: half the file holds all its records' bytes.
  std::error_code ignored;
  const uintmax_t fileSize = std::filesystem::file_size(path, ignored);
  if (!ignored && fileSize / 2 < SIZE_MAX / 2) bytes.reserve(static_cast<size_t>(fileSize / 2));
  AddressRangeList list;
  // Records that carry on where the one before ended make one range before
  // it joins the list, which merges touching ranges all the same.
  std::optional<AddressRange> pending;
  CMotHexLine line;
  while (file.ReadNextLine(&line)) {
    if (line.GetLength() == 0) continue;
    ExtendedAddress last(line.GetAddress());
    last.Add(line.GetLength() - 1u);
    if (pending && pending->last.kind == ExtendedAddress::kFinite && pending->last.value != UINT32_MAX &&
        pending->last.value + 1 == line.GetAddress()) {
      pending->last = last;
    } else {
      if (pending) list.Add(*pending);
      pending = AddressRange(ExtendedAddress(line.GetAddress()), last);
    }
    const std::span<const uint8_t> data = line.GetData();
    records.push_back({line.GetAddress(), bytes.size(), line.GetLength()});
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  if (pending) list.Add(*pending);
  if (invalidLine) {
    *problem = "the firmware file cannot be read: it holds a line that is not a record";
    return false;
  }
  // A file that stops at a line end reads like a whole one up to there;
  // without its termination record it was cut short (copied while still
  // being written, a download broken off), and its image would lack its end
  // and boot from address 0.
  if (file.EndedWithoutEndRecord()) {
    *problem = "the firmware file cannot be read: it ends without a termination record";
    return false;
  }
  const uint32_t start = file.GetEntryAddress();

  std::vector<ImageSection> out;
  for (const AddressRange& range : list.Ranges()) {
    // A range that runs off the 32-bit space is nothing a unit can hold.
    if (range.first.kind != ExtendedAddress::kFinite || range.last.kind != ExtendedAddress::kFinite) {
      if (messages) messages("Error");
      *problem = "the firmware file cannot be read: its data runs past the end of the address space";
      return false;
    }
    ImageSection section(range.first.value, range.last.value);
    const uint64_t first = range.first.value;
    const uint64_t end = first + section.bytes.size();
    for (const Record& record : records) {
      const uint64_t from = std::max<uint64_t>(record.address, first);
      const uint64_t to = std::min<uint64_t>(uint64_t{record.address} + record.length, end);
      if (from >= to) continue;
      std::memcpy(section.bytes.data() + (from - first), bytes.data() + record.offset + (from - record.address),
                  static_cast<size_t>(to - from));
    }
    out.push_back(std::move(section));
  }
  *ranges = std::move(out);
  *startAddress = start;
  return true;
}

bool BuildKv41FlashImage(const std::vector<ImageSection>& ranges, uint32_t startAddress,
                         std::vector<uint8_t>* image, std::string* problem) {
  if (ranges.empty()) {
    *problem = "the firmware file holds no data";
    return false;
  }
  uint64_t low = UINT64_MAX;
  uint64_t high = 0;
  for (const ImageSection& range : ranges) {
    uint64_t first = range.address;
    uint64_t end = first + range.bytes.size();
    if (first < low) low = first;
    if (end > high) high = end;
  }
  char text[96];
  if (low < kKv41ImageStart) {
    std::snprintf(text, sizeof text, "the firmware file has data at %08llX, in the boot area",
                  static_cast<unsigned long long>(low));
    *problem = text;
    return false;
  }
  if (high > kKv41FlashEnd) {
    std::snprintf(text, sizeof text, "the firmware file has data up to %08llX, beyond the flash",
                  static_cast<unsigned long long>(high - 1));
    *problem = text;
    return false;
  }
  const uint32_t end = static_cast<uint32_t>((high + 127) / 128 * 128);
  std::vector<uint8_t> out(end - kKv41ImageStart, 0xFF);
  for (const ImageSection& range : ranges) {
    std::copy(range.bytes.begin(), range.bytes.end(), out.begin() + (range.address - kKv41ImageStart));
  }
  const uint32_t header[2] = {startAddress, ~startAddress};
  for (size_t w = 0; w < 2 && 4 * w < out.size(); ++w) {
    for (size_t i = 0; i < 4 && 4 * w + i < out.size(); ++i) {
      out[4 * w + i] = static_cast<uint8_t>(header[w] >> (24 - 8 * i));
    }
  }
  *image = std::move(out);
  return true;
}

std::vector<uint32_t> BlocksToErase(uint32_t end) {
  std::vector<uint32_t> blocks;
  for (uint32_t b = 0; b < 16; ++b) {
    if (FlashBlockTable[b].last >= kKv41ImageStart && FlashBlockTable[b].first < end) {
      blocks.push_back(b);
    }
  }
  return blocks;
}
