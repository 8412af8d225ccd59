#pragma once
// Firmware package files and the Formatter's parts.
//
// Package file: records of { length n (not 0), flash address, n image bytes },
// 32-bit little-endian, one after another without padding, ended by a
// length of 0. No header, no count, no checksum.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "programmer/firmware/srecord.h"

enum class FormatterLayout { kSh3, kSh2a, kBootImage };
enum class PartClass { kSRecord, kBitFile };

struct FormatterPartRow {
  FormatterLayout layout;
  const char* part;
  int zone;  // the drop zone's control id
  PartClass part_class;
  uint32_t destination;
  const char* section;  // settings section; shared between layouts
};

// The parts of a layout in the order every output takes them.
std::span<const FormatterPartRow> FormatterLayoutRows(FormatterLayout layout);

// One part of the Formatter: the source file it was loaded from and the
// image it contributes.
class DataBlock {
 public:
  virtual ~DataBlock() = default;

  // Loads path, or with null reloads the stored file (false at once when the
  // part is not valid). On failure the part keeps its previous state.
  virtual bool Load(const char* path, uint32_t destination) = 0;
  virtual std::string GetDropHint() const = 0;

  bool IsValid() const { return valid_; }
  const std::string& GetFileName() const { return file_name_; }
  const std::string& GetFolder() const { return folder_; }
  // Seconds since 1970 (UTC) of the source file's last write at load time.
  int64_t GetFileTime() const { return file_time_; }
  uint32_t GetDestination() const { return destination_; }
  const std::vector<uint8_t>& GetImage() const { return image_; }

  // What the settings remember of a part; its image stays empty until the
  // file is loaded again.
  void SetStoredState(bool valid, std::string file_name, std::string folder, int64_t file_time);
  // Where the S-record reader's message about a bad line goes.
  void SetMessageSink(MessageSink sink) { sink_ = std::move(sink); }

 protected:
  bool ResolvePath(const char* path, std::string* full) const;
  void Adopt(const std::string& full, uint32_t destination, std::vector<uint8_t> image,
             int64_t file_time);

  MessageSink sink_;

 private:
  bool valid_ = false;
  std::string file_name_;
  std::string folder_;
  int64_t file_time_ = 0;
  uint32_t destination_ = 0;
  std::vector<uint8_t> image_;
};

// Every part but the FPGA one: an S-record file becomes a section image.
class DataBlockForMot : public DataBlock {
 public:
  bool Load(const char* path, uint32_t destination) override;
  std::string GetDropHint() const override { return "Drop a .mot file here"; }
};

// The FPGA part: a bit file, header checked, taken whole.
class DataBlockForBit : public DataBlock {
 public:
  bool Load(const char* path, uint32_t destination) override;
  std::string GetDropHint() const override { return "Drop a .bit file here"; }
};

// The parts passed to the writers are those of the layout, in table order.
//
// Writes the package and, in the SH-2A layout, the two binary files (each
// just the end mark). Outputs replace existing files only when all of them
// were written. True when the Formatter may close.
bool WritePackageFile(FormatterLayout layout, std::span<const DataBlock* const> parts,
                      const std::string& output_path, const std::string& bin_mpu_path,
                      const std::string& bin_dsp_path, const MessageSink& sink);

// Asks for the IPL file (choose_file gets the path; false is a cancel),
// then writes "qex_for_production.mot" in folder: the IPL's records, the
// parts as S3 records, the IPL's end record.
bool WriteProductionFile(std::span<const DataBlock* const> parts, const std::filesystem::path& folder,
                         const MessageSink& sink,
                         const std::function<bool(std::string* path)>& choose_file);

// Writes "MPU_.mot" in folder: a header record, the parts as S3 records and
// the end record.
bool WritePartsMotFile(std::span<const DataBlock* const> parts, const std::filesystem::path& folder,
                       const MessageSink& sink);
