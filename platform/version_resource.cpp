/*
 * Reads the bytes of the version section out of an ELF executable without loading it.
 * ReadVersionResource checks the ELF magic, requires the file's byte order to be the machine's so
 * headers can be read as native structs, and picks 32- or 64-bit header types for FindSection.
 * FindSection reads the section-name table first, then walks the section headers for the one named
 * kVersionResourceSection and returns its contents. Offsets and sizes are checked against the file
 * size and the caps before reading, and any failure gives nothing.
 */
#include "platform/version_resource.h"

#include <elf.h>

#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/file_handle.h"

namespace {

// A version resource is a few kilobytes; anything near this is not one.
constexpr uint64_t kMaxResourceSize = 1u << 20;
constexpr uint64_t kMaxSectionNamesSize = 1u << 20;

// A short read counts as failure, so a truncated file never yields a partly filled header.
bool ReadExactly(const FileHandle& file, uint64_t offset, void* buffer, size_t count) {
  return file.ReadAt(offset, buffer, count) == static_cast<int64_t>(count);
}

template <class Ehdr, class Shdr>
std::optional<std::vector<uint8_t>> FindSection(const FileHandle& file, uint64_t fileSize) {
  Ehdr header;
  if (!ReadExactly(file, 0, &header, sizeof header)) return std::nullopt;
  // A different entry size would mean the headers do not match Shdr's layout; the name table's
  // index must be a section that exists.
  if (header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 ||
      header.e_shstrndx >= header.e_shnum) {
    return std::nullopt;
  }
  auto sectionAt = [&](uint32_t index, Shdr* out) {
    // The sum is done in 64 bits: index 3 with 64-byte Elf64_Shdr entries at e_shoff 1000 reads
    // bytes 1192 to 1255.
    uint64_t offset = header.e_shoff + uint64_t{index} * sizeof(Shdr);
    return offset + sizeof(Shdr) <= fileSize && ReadExactly(file, offset, out, sizeof(Shdr));
  };
  auto contents = [&](const Shdr& section,
                      uint64_t limit) -> std::optional<std::vector<uint8_t>> {
    // Comparing size against fileSize minus offset avoids overflowing offset plus size; a NOBITS
    // section has no bytes in the file.
    if (section.sh_type == SHT_NOBITS || section.sh_size > limit ||
        section.sh_offset > fileSize || section.sh_size > fileSize - section.sh_offset) {
      return std::nullopt;
    }
    std::vector<uint8_t> bytes(section.sh_size);
    if (!bytes.empty() && !ReadExactly(file, section.sh_offset, bytes.data(), bytes.size())) {
      return std::nullopt;
    }
    return bytes;
  };

  Shdr namesHeader;
  if (!sectionAt(header.e_shstrndx, &namesHeader)) return std::nullopt;
  std::optional<std::vector<uint8_t>> names = contents(namesHeader, kMaxSectionNamesSize);
  if (!names) return std::nullopt;
  const std::string_view wanted = kVersionResourceSection;
  // Index 0 is the null section, so the walk starts at 1.
  for (uint32_t i = 1; i < header.e_shnum; ++i) {
    Shdr section;
    if (!sectionAt(i, &section)) return std::nullopt;
    if (section.sh_name >= names->size()) continue;
    const char* name = reinterpret_cast<const char*>(names->data()) + section.sh_name;
    size_t room = names->size() - section.sh_name;
    // strnlen stops at the table's end, so an unterminated name cannot run past it; the exact
    // length keeps a longer name with the same start from matching.
    if (strnlen(name, room) != wanted.size() || std::memcmp(name, wanted.data(), wanted.size()) != 0) {
      continue;
    }
    // The first section with the wanted name decides, even when its contents are refused.
    return contents(section, kMaxResourceSize);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadVersionResource(const std::string& path) {
  if (path.empty()) return std::nullopt;
  FileHandle file;
  if (!file.Open(path, FileHandle::Access::kRead, FileHandle::Lock::kNone, false)) {
    return std::nullopt;
  }
  FileHandle::Status status;
  if (!file.GetStatus(&status)) return std::nullopt;
  unsigned char ident[EI_NIDENT];
  if (!ReadExactly(file, 0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
    return std::nullopt;
  }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr unsigned char kOwnOrder = ELFDATA2LSB;
#else
  constexpr unsigned char kOwnOrder = ELFDATA2MSB;
#endif
  if (ident[EI_DATA] != kOwnOrder) return std::nullopt;
  switch (ident[EI_CLASS]) {
    case ELFCLASS64:
      return FindSection<Elf64_Ehdr, Elf64_Shdr>(file, status.size);
    case ELFCLASS32:
      return FindSection<Elf32_Ehdr, Elf32_Shdr>(file, status.size);
    default:
      return std::nullopt;
  }
}

std::string OwnExecutablePath() {
  std::error_code error;
  // The link names the running program's file; any error gives an empty string.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.string();
}
