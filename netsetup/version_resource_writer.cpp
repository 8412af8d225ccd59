/*
 * Serialises a VersionResourceContent into the nested block layout of a version resource.
 * BuildVersionResource drives one Writer, whose Block method writes a block's header and UTF-16
 * key, runs a lambda that writes the value and the child blocks, and then patches the block's
 * length. Blocks nest by nesting those lambdas, so every length covers its children. Keys and text
 * values pass through Utf16 first, and Pad keeps each block and each value on a 4-byte boundary.
 */
#include "netsetup/version_resource_writer.h"

#include <string_view>

namespace wistra {

namespace {

// This is the type field of a block header. Binary values (0) count their value length in bytes,
// and text values (1) count it in UTF-16 units.
constexpr uint16_t kBinaryValue = 0;
constexpr uint16_t kTextValue = 1;

// Text given as UTF-8; what the resource holds is UTF-16.
std::u16string Utf16(std::string_view text) {
  std::u16string out;
  // Each pass decodes one sequence. The lead byte decides how many continuation bytes follow and
  // keeps its own payload bits, and each continuation byte adds six bits. For "é" (C3 A9), code
  // starts as 0x03 and becomes 0x03 << 6 | 0x29 = 0xE9. A sequence cut off by the end of the text
  // stops early with the bits gathered so far.
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    uint32_t code = byte;
    size_t extra = 0;
    if (byte >= 0xF0) {
      code = byte & 0x07;
      extra = 3;
    } else if (byte >= 0xE0) {
      code = byte & 0x0F;
      extra = 2;
    } else if (byte >= 0xC0) {
      code = byte & 0x1F;
      extra = 1;
    }
    ++i;
    for (size_t k = 0; k < extra && i < text.size(); ++k, ++i) {
      code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    // Code points above 0xFFFF become a surrogate pair: 0x1F600 - 0x10000 = 0xF600, which gives
    // 0xD800 + 0x3D and 0xDC00 + 0x200.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

class Writer {
 public:
  std::vector<uint8_t> bytes;

  // Writes a block: header, key, value, children (each written by `body`),
  // then fills in its total length.
  template <class Body>
  void Block(std::string_view key, uint16_t valueLength, uint16_t type, Body body) {
    // The start is aligned first, so the length field sits on a 4-byte boundary; the padding in
    // front of it is not counted in this block's length.
    Pad();
    size_t start = bytes.size();
    // Placeholder for the total length, overwritten once the body has run.
    U16(0);
    U16(valueLength);
    U16(type);
    for (char16_t c : Utf16(key)) U16(c);
    U16(0);
    // Padding after the key's terminator makes the value start aligned. For "VS_VERSION_INFO", 6
    // header bytes plus 16 units of 2 bytes make 38, padded to 40.
    Pad();
    body();
    // The length counts from the header through the last child and is stored little-endian in the
    // first two bytes, low 16 bits only.
    size_t length = bytes.size() - start;
    bytes[start] = static_cast<uint8_t>(length & 0xFF);
    bytes[start + 1] = static_cast<uint8_t>(length >> 8);
  }

  // Little-endian; bits above the low 16 are dropped.
  void U16(uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  }
  void U32(uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }
  void Pad() {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
  }
};

}  // namespace

std::vector<uint8_t> BuildVersionResource(const VersionResourceContent& content) {
  Writer w;
  // 52 is the byte size of the fixed part written below: thirteen 32-bit fields.
  w.Block("VS_VERSION_INFO", 52, kBinaryValue, [&] {
    const uint16_t* fv = content.fileVersion;
    const uint16_t* pv = content.productVersion;
    w.U32(0xFEEF04BDu);  // signature
    w.U32(0x00010000u);  // structure version
    // Each version takes two 32-bit words with the first two numbers in the high halves, so {1, 2,
    // 3, 4} gives 0x00010002 and then 0x00030004.
    w.U32((uint32_t{fv[0]} << 16) | fv[1]);
    w.U32((uint32_t{fv[2]} << 16) | fv[3]);
    w.U32((uint32_t{pv[0]} << 16) | pv[1]);
    w.U32((uint32_t{pv[2]} << 16) | pv[3]);
    w.U32(0x3F);  // flags mask
    w.U32(0);     // flags
    w.U32(0);     // operating system: not told
    w.U32(0x1);   // file type: application
    w.U32(0);     // subtype
    w.U32(0);     // date, high
    w.U32(0);     // date, low
    w.Block("StringFileInfo", 0, kTextValue, [&] {
      for (const VersionStringTable& table : content.tables) {
        w.Block(table.key, 0, kTextValue, [&] {
          for (const auto& [name, value] : table.strings) {
            std::u16string text = Utf16(value);
            // The length of a text value is in UTF-16 units and includes the terminator written
            // below.
            w.Block(name, static_cast<uint16_t>(text.size() + 1), kTextValue, [&] {
              for (char16_t c : text) w.U16(c);
              w.U16(0);
            });
          }
        });
      }
    });
    // With no translations, the whole VarFileInfo block is left out.
    if (!content.translations.empty()) {
      w.Block("VarFileInfo", 0, kTextValue, [&] {
        // The value is binary: 4 bytes per language and code-page pair.
        auto size = static_cast<uint16_t>(4 * content.translations.size());
        w.Block("Translation", size, kBinaryValue, [&] {
          for (const auto& [language, codePage] : content.translations) {
            w.U16(language);
            w.U16(codePage);
          }
        });
      });
    }
  });
  return w.bytes;
}

}  // namespace wistra
