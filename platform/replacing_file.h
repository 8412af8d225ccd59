#pragma once
// An output file that replaces its target only when it has been written in
// full: the bytes go to a new file beside the target, and Commit renames it
// over the target. Until then, and after any failure, the old file is
// untouched; an output that is never committed leaves nothing behind.

#include <cstdio>
#include <string>
#include <string_view>

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False when the file cannot be made (Error() tells why). A target that is
  // a symbolic link is followed, so the link keeps pointing at the output.
  bool Create(const std::string& target);
  // Failures are sticky: after one, every later write and Commit fail.
  bool Write(const void* data, size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  bool Commit();
  // Drops the new file; the target stays as it was.
  void Discard();
  int Error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  std::string target_;
  std::string temporary_;
  int error_ = 0;
};

// The platform's text for a file that failed while being written.
std::string FileErrorMessage(const std::string& path, int error);
