/*
 * Reads a version resource, a tree of blocks, each holding a 16-bit length, value length and type,
 * then a NUL-ended UTF-16 key, padded to 4 bytes. CFileVersionInfo copies the bytes, walks the
 * root's children after its fixed value, and reads each StringFileInfo's tables. Every entry is
 * stored in values_ under its UTF-8 name and its table's (language, code page) pair. The first
 * valid table with a nonzero language sets the pair GetValue looks up, unless SetLanguage replaces
 * it afterwards. The two factories hand out the object only when reading succeeded.
 */
#include "netsetup/file_version_info.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/rc_object.h"
#include "platform/version_resource.h"

namespace wistra {

namespace {

// The root's fixed value, skipped without being read.
constexpr size_t kFixedFileInfoSize = 52;

// 13 gives 16, and 16 stays 16.
size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

// One block of the resource tree as laid out in the data.
struct BlockHeader {
  size_t offset = 0;
  size_t end = 0;          // offset + total length, never past the parent
  uint16_t valueLength = 0;
  uint16_t type = 0;
  // Code units without the terminating NUL.
  std::u16string key;
  size_t contentOffset = 0;  // the 4-byte boundary after the key
};

uint16_t U16At(std::span<const uint8_t> data, size_t offset) {
  // Little-endian. Callers must keep offset + 1 inside the data.
  return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
}

// Reads the header of the block at `offset` inside [offset, limit). Nothing
// when the header does not fit, its length cannot hold it, or the key has
// no end: a block that cannot move the walk forward ends it.
std::optional<BlockHeader> ReadHeader(std::span<const uint8_t> data, size_t offset, size_t limit) {
  // Clamping keeps a parent whose length exceeds the data from reading past it.
  if (limit > data.size()) limit = data.size();
  if (offset + 6 > limit) return std::nullopt;
  BlockHeader header;
  header.offset = offset;
  size_t length = U16At(data, offset);
  header.valueLength = U16At(data, offset + 2);
  header.type = U16At(data, offset + 4);
  // A length of 0 gives end == offset, so the key loop fails at once. A child that is read
  // therefore ends at least 8 bytes past its offset, and every walk moves forward.
  header.end = offset + length < limit ? offset + length : limit;
  size_t pos = offset + 6;
  for (;;) {
    if (pos + 2 > header.end) return std::nullopt;
    char16_t c = U16At(data, pos);
    pos += 2;
    if (c == 0) break;
    header.key.push_back(c);
  }
  // This can lie up to 2 bytes past end. Content loops test offset < end, so they read nothing
  // then.
  header.contentOffset = Align4(pos);
  return header;
}

// One to four bytes by code range. For example, U+00E9 gives C3 A9.
void AppendUtf8(std::string* out, uint32_t code) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The system's text for UTF-16: UTF-8, with U+FFFD for a lone surrogate.
std::string ToText(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // For example, D83D followed by DE00 gives 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(&out, c);
  }
  return out;
}

// Empty digits give 0. Only 4-digit pieces are passed, so the value cannot wrap.
std::optional<uint16_t> Hex16(std::u16string_view digits) {
  uint16_t value = 0;
  for (char16_t c : digits) {
    int digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else if (c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else {
      return std::nullopt;
    }
    value = static_cast<uint16_t>(value * 16 + digit);
  }
  return value;
}

class CFileVersionInfo : public RCObjectRootEx<RCObjectSingleThreadModel>,
                         public IFileVersionInfo {
 public:
  bool Read(const char* fileName) {
    std::optional<std::vector<uint8_t>> resource =
        ReadVersionResource(fileName ? std::string(fileName) : OwnExecutablePath());
    if (!resource) return false;
    return ReadResource(*resource);
  }

  bool ReadResource(std::span<const uint8_t> resource) {
    // Reset first, so a failed read leaves no selection.
    language_ = codePage_ = 0;
    if (resource.empty()) return false;
    // Copied, so the caller's buffer need not outlive the object.
    data_.assign(resource.begin(), resource.end());
    std::span<const uint8_t> data(data_);

    std::optional<BlockHeader> root = ReadHeader(data, 0, data.size());
    if (!root) return false;
    rootHeader_ = *root;
    // For example, key "VS_VERSION_INFO" starting at offset 6 takes 32 bytes with its NUL, so
    // content starts at 40 and children at 92.
    size_t offset = Align4(root->contentOffset + kFixedFileInfoSize);
    while (offset < root->end) {
      std::optional<BlockHeader> child = ReadHeader(data, offset, root->end);
      if (!child) break;
      if (child->key == u"StringFileInfo") ReadStringFileInfo(data, *child);
      // "VarFileInfo" holds only the translation list, and other blocks
      // nothing this reader knows: both are passed over whole.
      offset = Align4(child->end);
    }
    return true;
  }

  bool SetLanguage(uint16_t language, uint16_t codePage) override {
    language_ = language;
    codePage_ = codePage;
    return true;
  }

  // The view points into values_, and stays valid while values_ is unchanged.
  std::string_view GetValue(std::string_view name) override {
    auto byName = values_.find(std::string(name));
    if (byName == values_.end()) return {};
    auto byLanguage = byName->second.find({language_, codePage_});
    if (byLanguage == byName->second.end()) return {};
    return byLanguage->second;
  }

 private:
  void ReadStringFileInfo(std::span<const uint8_t> data, const BlockHeader& info) {
    size_t offset = info.contentOffset;
    while (offset < info.end) {
      std::optional<BlockHeader> table = ReadHeader(data, offset, info.end);
      if (!table) break;
      ReadStringTable(data, *table);
      offset = Align4(table->end);
    }
  }

  void ReadStringTable(std::span<const uint8_t> data, const BlockHeader& table) {
    std::optional<uint16_t> language, codePage;
    // The first four units are the language and the last four the code page: "040904B0" gives
    // 0x0409 and 0x04B0.
    if (table.key.size() >= 8) {
      std::u16string_view key(table.key);
      language = Hex16(key.substr(0, 4));
      codePage = Hex16(key.substr(key.size() - 4));
    }
    // Entries of a table with an unreadable key are walked but not stored.
    const bool valid = language && codePage;
    // The first table of a language other than 0 fixes the selection.
    if (valid && language_ == 0) {
      language_ = *language;
      codePage_ = *codePage;
    }
    size_t offset = table.contentOffset;
    while (offset < table.end) {
      std::optional<BlockHeader> entry = ReadHeader(data, offset, table.end);
      if (!entry) break;
      // Entries with no value bytes are skipped.
      if (valid && entry->contentOffset < entry->end) {
        std::u16string text;
        // The value is read up to a NUL or the block's end, without consulting valueLength.
        for (size_t pos = entry->contentOffset; pos + 2 <= entry->end; pos += 2) {
          char16_t c = U16At(data, pos);
          if (c == 0) break;
          text.push_back(c);
        }
        // A later entry with the same name and pair overwrites the earlier one.
        values_[ToText(entry->key)][{*language, *codePage}] = ToText(text);
      }
      offset = Align4(entry->end);
    }
  }

  std::vector<uint8_t> data_;
  BlockHeader rootHeader_;
  uint16_t language_ = 0;
  uint16_t codePage_ = 0;
  std::map<std::string, std::map<std::pair<uint16_t, uint16_t>, std::string>> values_;
};

using FileVersionInfoObject = RCObject2<CFileVersionInfo>;

}  // namespace

bool CreateFileVersionInfo(const char* fileName, Ref<IFileVersionInfo>* out) {
  Ref<IFileVersionInfo> made;
  if (!CreateObject<FileVersionInfoObject>(NullStruct{}, &made)) return false;
  // *out is written only after a successful read, so on failure it keeps what it held.
  if (!static_cast<CFileVersionInfo*>(made.get())->Read(fileName)) return false;
  *out = std::move(made);
  return true;
}

bool CreateFileVersionInfoFromResource(std::span<const uint8_t> resource,
                                       Ref<IFileVersionInfo>* out) {
  Ref<IFileVersionInfo> made;
  if (!CreateObject<FileVersionInfoObject>(NullStruct{}, &made)) return false;
  if (!static_cast<CFileVersionInfo*>(made.get())->ReadResource(resource)) return false;
  *out = std::move(made);
  return true;
}

std::string AboutVersionText(std::string_view productVersion) {
  std::string text = "Wistra Version ";
  text.append(productVersion);
  return text;
}

}  // namespace wistra
