#pragma once
// Motorola S-record files: one record (CMotHexLine) and a reader that walks a
// file record by record (CMotorolaHex). The MPU and DSP firmware, the KV-41
// images and the Formatter's production outputs all come through here.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Where the programmer's modal messages go; the window layer shows them in a
// box with an OK button, tests collect them. An empty sink drops them.
using MessageSink = std::function<void(const std::string& text)>;

class CMotHexLine {
 public:
  CMotHexLine() = default;
  virtual ~CMotHexLine() = default;

  // The record type, or -1 when the text is not a record. Types 4 to 6 come
  // back as such; the caller decides what to make of them.
  int Parse(std::string_view text);
  // The record without line end: S1 to S3 in full, S9 as the fixed record
  // of entry 0x0400, anything else as "S" alone.
  std::string Format() const;
  // Copies the data; the address is set separately.
  void SetRecord(int type, uint16_t length, const uint8_t* data);

  int GetType() const { return type_; }
  uint16_t GetLength() const { return length_; }
  uint32_t GetAddress() const { return address_; }
  void SetAddress(uint32_t address) { address_ = address; }
  std::span<const uint8_t> GetData() const { return {data_.data(), length_}; }
  uint8_t GetChecksum() const { return checksum_; }
  const std::string& GetLineText() const { return line_text_; }
  void SetLineText(std::string_view text) { line_text_ = text; }

 private:
  void Reserve(size_t size);

  int8_t type_ = 0;
  uint16_t length_ = 0;
  uint32_t address_ = 0;
  // Grown as needed and never shrunk: one record object is reused for every
  // line of a file.
  std::vector<uint8_t> data_;
  uint8_t checksum_ = 0;
  std::string line_text_;
};

class CMotorolaHex {
 public:
  CMotorolaHex() = default;
  virtual ~CMotorolaHex();
  CMotorolaHex(const CMotorolaHex&) = delete;
  CMotorolaHex& operator=(const CMotorolaHex&) = delete;

  // False when a file is already open (that file stays open) or the file
  // cannot be opened for reading; *error then holds the errno value.
  bool Open(const std::string& path, int* error = nullptr);
  // True for a data record, and for a header record when those are
  // returned; false at the end record, at the end of the file, or at a line
  // that is not a valid record (after telling the message sink).
  bool ReadNextLine(CMotHexLine* line);
  void Rewind();
  // Reads the whole file from its start and copies every data byte whose
  // address lies in [first, last] to destination[address - first]; bytes
  // the file does not hold leave the destination as it was, and nothing is
  // written past the end of the destination.
  bool GetData(std::span<uint8_t> destination, uint32_t first, uint32_t last);
  uint32_t GetEntryAddress() const { return entry_address_; }
  // True once reading has run out of file without meeting an end record: a
  // file copied while still being written, or a download cut short at a
  // line end, reads like a whole one up to there.
  bool EndedWithoutEndRecord() const { return ended_without_end_record_; }
  void SetReturnHeaderRecords(bool on) { return_header_records_ = on; }
  void SetMessageSink(MessageSink sink) { sink_ = std::move(sink); }
  void Close();

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  bool NextLine(std::string* line);

  std::unique_ptr<std::FILE, FileCloser> file_;
  std::vector<char> buffer_;
  size_t fill_ = 0;
  size_t position_ = 0;
  bool at_end_ = false;
  // Set after a line longer than the buffer was handed out: its rest, up to
  // the next line end, is dropped rather than read as a line of its own.
  bool skip_rest_ = false;
  uint32_t entry_address_ = 0;
  bool ended_without_end_record_ = false;
  bool return_header_records_ = false;
  MessageSink sink_;
  // The line being read, kept for its storage across the file's records.
  std::string text_;
};
