/*
 * Keeps an INI profile as plain text. Every read loads the whole file, splits it into lines and
 * classifies each one as a header, an entry or other. Every write checks its names and value,
 * rebuilds the text with the entry replaced or inserted, and hands it to ReplaceFile, which writes
 * a temporary file beside the profile and renames it over. Integers and bytes travel as decimal
 * and hex text through the same string paths.
 */
#include "platform/profile_store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr std::string_view kBlanks = " \t";

// Returns a view into text, valid only while that text lives; only spaces and tabs are trimmed.
std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// One line of the file as the reader sees it.
struct IniLine {
  // kOther covers blank lines, ';' comments, a '[' line without ']' and a line without '='; writes
  // copy such lines unchanged.
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::string_view name;   // section or entry name, trimmed
  std::string_view value;  // entry value, trimmed
};

// One trailing CR is dropped so that CRLF files read like LF ones. Text after ']' is ignored, so
// "[A] x" is section A. The returned views point into raw.
IniLine Classify(std::string_view raw) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  std::string_view line = Trim(raw);
  IniLine result;
  if (line.empty() || line.front() == ';') return result;
  if (line.front() == '[') {
    size_t close = line.find(']');
    if (close == std::string_view::npos) return result;
    result.kind = IniLine::kSection;
    result.name = Trim(line.substr(1, close - 1));
    return result;
  }
  // The first '=' splits, so " k = a=b " is entry k with value "a=b".
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return result;
  result.kind = IniLine::kEntry;
  result.name = Trim(line.substr(0, eq));
  result.value = Trim(line.substr(eq + 1));
  return result;
}

std::optional<std::string> ReadFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A trailing '\n' adds no empty line and empty text gives no lines; the rewrite then ends every
// line, the last one included, with '\n'.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, nl));
    text.remove_prefix(nl + 1);
  }
  return lines;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A line break or ']' would end the header early and outer blanks would be trimmed on read, so a
// section with such a name could never be found again.
bool SafeSectionName(std::string_view section) {
  return !HasLineBreak(section) && section.find(']') == std::string_view::npos &&
         Trim(section) == section && !section.empty();
}

// Likewise, '=' would split the name, and a leading '[' or ';' would turn the line into a header
// or a comment.
bool SafeEntryName(std::string_view entry) {
  return !HasLineBreak(entry) && entry.find('=') == std::string_view::npos && !entry.empty() &&
         entry.front() != '[' && entry.front() != ';' && Trim(entry) == entry;
}

// Creates the folder of `path` and any missing parents, private to the user
// where they are new.
bool MakeParentFolders(const std::string& path) {
  // Index 1 skips the root slash; for "/a/b/f" this makes "/a" then "/a/b", and folders that
  // already exist are accepted.
  size_t slash = path.find('/', 1);
  while (slash != std::string::npos) {
    std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    slash = path.find('/', slash + 1);
  }
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& text) {
  if (path.empty() || !MakeParentFolders(path)) return false;
  // A name of its own per writer, so two programs saving at once never write
  // into one temporary file.
  std::string temp = path + ".XXXXXX";
  // mkstemp fills in the XXXXXX and creates the file with owner-only rights, which the rename
  // carries over to the profile.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A partial write resumes after its last byte; a zero or failed write stops the loop, and the
    // size check below reports it.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == text.size();
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// The password entry lives in the local buffer, so its folder is copied into storage; the returned
// view points into the environment or into storage.
std::string_view HomeFolder(std::string* storage) {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    *storage = found->pw_dir;
    return *storage;
  }
  return {};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Each header sets the flag anew, so an entry is found under any header matching the section, and
// the first matching entry in the file wins.
std::optional<std::string> ProfileStore::Find(std::string_view section,
                                              std::string_view entry) const {
  std::optional<std::string> text = ReadFile(path_);
  if (!text) return std::nullopt;
  bool inSection = false;
  for (std::string_view raw : SplitLines(*text)) {
    IniLine line = Classify(raw);
    if (line.kind == IniLine::kSection) {
      inSection = EqualNoCase(line.name, section);
    } else if (line.kind == IniLine::kEntry && inSection && EqualNoCase(line.name, entry)) {
      return std::string(line.value);
    }
  }
  return std::nullopt;
}

std::string ProfileStore::GetString(std::string_view section, std::string_view entry,
                                    std::string_view fallback) const {
  std::optional<std::string> value = Find(section, entry);
  return value ? *value : std::string(fallback);
}

int32_t ProfileStore::GetInt(std::string_view section, std::string_view entry,
                             int32_t fallback) const {
  std::optional<std::string> value = Find(section, entry);
  if (!value) return fallback;
  std::string_view text = *value;
  bool negative = false;
  // Only leading digits are read, up to the first non-digit: "42xyz" gives 42, while "abc" and "-"
  // give 0.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Saturate rather than wrap: a hand-edited profile must not turn a large
  // number into a negative one.
  int64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    result = result * 10 + (c - '0');
    if (result > INT32_MAX) {
      // The magnitude is pinned, so "99999999999" gives INT32_MAX and "-99999999999" gives
      // -(INT32_MAX + 1), which is INT32_MIN.
      result = static_cast<int64_t>(INT32_MAX) + (negative ? 1 : 0);
      break;
    }
  }
  return static_cast<int32_t>(negative ? -result : result);
}

std::optional<std::vector<uint8_t>> ProfileStore::GetBinary(std::string_view section,
                                                            std::string_view entry) const {
  std::optional<std::string> value = Find(section, entry);
  // An odd length cannot be whole bytes. An empty value gives an empty vector, not nothing. "1F"
  // gives 1 × 16 + 15 = 31.
  if (!value || value->size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(value->size() / 2);
  for (size_t i = 0; i < value->size(); i += 2) {
    int high = HexDigit((*value)[i]);
    int low = HexDigit((*value)[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

bool ProfileStore::WriteString(std::string_view section, std::string_view entry,
                               std::string_view value) {
  if (!SafeSectionName(section) || !SafeEntryName(entry) || HasLineBreak(value)) return false;

  // A missing or unreadable file counts as empty, so the write creates it holding just the new
  // section.
  std::string old = ReadFile(path_).value_or(std::string());
  std::vector<std::string_view> lines = SplitLines(old);
  std::string newLine = std::string(entry) + "=" + std::string(value);

  // Replace the entry where it stands; otherwise add it after the last
  // entry of the section, so blank lines and comments between sections stay
  // where the user put them.
  size_t sectionLine = lines.size();
  // lines.size() marks not found: no matching header, no matching entry, or nowhere to insert but
  // the end.
  size_t insertAt = lines.size();
  size_t replaceAt = lines.size();
  bool inSection = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    IniLine line = Classify(lines[i]);
    if (line.kind == IniLine::kSection) {
      if (inSection) break;
      inSection = EqualNoCase(line.name, section);
      if (inSection) {
        sectionLine = i;
        insertAt = i + 1;
      }
    } else if (inSection && line.kind == IniLine::kEntry) {
      // With "[A]\nx=1\n\n[B]", insertAt ends just after x=1, so the new entry goes before the
      // blank line.
      insertAt = i + 1;
      if (EqualNoCase(line.name, entry)) {
        replaceAt = i;
        break;
      }
    }
  }

  std::string text;
  auto append = [&text](std::string_view line) {
    text.append(line);
    text.push_back('\n');
  };
  // The old lines are kept, with one blank line before the new header when the file had any text.
  if (sectionLine == lines.size()) {
    for (std::string_view line : lines) append(line);
    if (!text.empty()) text.push_back('\n');
    append("[" + std::string(section) + "]");
    append(newLine);
  } else {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i == replaceAt) {
        append(newLine);
        continue;
      }
      if (i == insertAt && replaceAt == lines.size()) append(newLine);
      append(lines[i]);
    }
    // When the section's last entry or its header is the file's last line, the loop never met
    // insertAt, so the entry goes at the end.
    if (insertAt == lines.size() && replaceAt == lines.size()) append(newLine);
  }
  return ReplaceFile(path_, text);
}

bool ProfileStore::WriteInt(std::string_view section, std::string_view entry, int32_t value) {
  // 16 bytes hold the longest value, "-2147483648", and its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  return WriteString(section, entry, text);
}

bool ProfileStore::WriteBinary(std::string_view section, std::string_view entry,
                               const std::vector<uint8_t>& value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(value.size() * 2);
  for (uint8_t byte : value) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return WriteString(section, entry, text);
}

std::string UserProfilePath(std::string_view makerKey, std::string_view fileName) {
  std::string folder;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') {
    folder = config;
  } else {
    std::string storage;
    std::string_view home = HomeFolder(&storage);
    if (home.empty()) return {};
    folder = std::string(home) + "/.config";
  }
  return folder + "/" + std::string(makerKey) + "/" + std::string(fileName);
}
