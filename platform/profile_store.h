#pragma once
// A program's settings profile kept in an INI file: sections in square
// brackets, "entry=value" lines beneath them. It stands in for both the
// per-user registry profile and the private profile file the tools were
// written against, with their reading rules: an entry that is absent reads as
// the caller's default, an entry that is present but empty reads as empty.
// Section and entry names compare without regard to case.
//
// Every read goes to the file and every write replaces it whole (written
// beside it and renamed over it), so two programs sharing a profile never see
// half a file, and a profile edited by hand is picked up on the next read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ProfileStore {
 public:
  explicit ProfileStore(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // The entry's text with blanks at both ends removed, or `fallback` when the
  // file, the section or the entry is missing.
  std::string GetString(std::string_view section, std::string_view entry,
                        std::string_view fallback) const;
  // The entry read as a decimal integer (leading digits; 0 when there are
  // none), or `fallback` when it is missing.
  int32_t GetInt(std::string_view section, std::string_view entry, int32_t fallback) const;
  // Binary entries are stored as two hexadecimal digits per byte; nothing when
  // the entry is missing or is not such a text.
  std::optional<std::vector<uint8_t>> GetBinary(std::string_view section,
                                                std::string_view entry) const;

  // False when the file cannot be written, or when a name or value would
  // change the file's structure (a line break, a '=' or leading '[' or ';'
  // in an entry name, a ']' in a section name): such a value could otherwise
  // plant entries of its own.
  bool WriteString(std::string_view section, std::string_view entry, std::string_view value);
  bool WriteInt(std::string_view section, std::string_view entry, int32_t value);
  bool WriteBinary(std::string_view section, std::string_view entry,
                   const std::vector<uint8_t>& value);

 private:
  std::optional<std::string> Find(std::string_view section, std::string_view entry) const;

  std::string path_;
};

// The per-user profile: $XDG_CONFIG_HOME (or ~/.config when that is unset,
// empty or not absolute) / `makerKey` / `fileName`. Empty when no home folder
// can be found; reads of such a profile give defaults and writes fail.
std::string UserProfilePath(std::string_view makerKey, std::string_view fileName);
