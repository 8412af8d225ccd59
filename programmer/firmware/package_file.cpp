/*
 * Loads firmware part images and writes them out as a binary package or as Motorola S-record
 * files. A DataBlock subclass loads one part, either from an .mot file through the S-record reader
 * or from a bit file through a stream, and keeps its path, file time, destination and image. The
 * writers then take a span of loaded parts. kLayoutRows lists the parts of each formatter layout,
 * and every writer builds its output in a ReplacingFile and reports problems through an optional
 * message sink.
 */
#include "programmer/firmware/package_file.h"

#include <chrono>
#include <new>

#include "programmer/firmware/bit_file_header.h"
#include "programmer/firmware/file_stream.h"
#include "programmer/firmware/part_image.h"
#include "platform/replacing_file.h"

namespace {

//  layout                      part                    zone  class                destination  section
constexpr FormatterPartRow kLayoutRows[] = {
  {FormatterLayout::kSh3,       "MPU firmware",         1017, PartClass::kSRecord, 0x10000,     "FmtForMPU"},
  {FormatterLayout::kSh3,       "DSP firmware",         1018, PartClass::kSRecord, 0x400000,    "FmtForDSP"},
  {FormatterLayout::kSh3,       "FPGA configuration",   1019, PartClass::kBitFile, 0x480000,    "FmtForFPGA"},
  {FormatterLayout::kSh2a,      "MPU firmware",         1017, PartClass::kSRecord, 0x20000,     "FmtForMPU"},
  {FormatterLayout::kSh2a,      "DSP firmware",         1018, PartClass::kSRecord, 0x500000,    "FmtForDSP"},
  {FormatterLayout::kSh2a,      "Default NetList",      1035, PartClass::kSRecord, 0x580000,    "FmtForFPGA"},
  {FormatterLayout::kSh2a,      "Default Project File", 1029, PartClass::kSRecord, 0x5A0000,    "FmtForBin"},
  {FormatterLayout::kBootImage, "Boot Image",           1031, PartClass::kSRecord, 0,           "FmtForMPU"},
  {FormatterLayout::kBootImage, "Recovery Image",       1033, PartClass::kSRecord, 0x600000,    "FmtForDSP"},
};

constexpr char kLineEnd[] = "\r\n";
constexpr char kProductionFileName[] = "qex_for_production.mot";
constexpr char kPartsMotFileName[] = "MPU_.mot";
constexpr char kPartsMotHeader[] = "S00A00007165782E6D6F7429";
constexpr char kEndRecord[] = "S9030400F8";
// An S3 record carries at most 16 data bytes.
constexpr uint16_t kS3DataBytes = 16;

// Returns seconds since 1970, rounded down, or 0 when the time cannot be read.
int64_t LastWriteSeconds(const std::string& path) {
  std::error_code ec;
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return 0;
  const auto since_1970 = std::chrono::file_clock::to_sys(time).time_since_epoch();
  return std::chrono::floor<std::chrono::seconds>(since_1970).count();
}

// Each part's image as S3 records of 16 data bytes (the last one shorter)
// at the part's destination plus the offset in the image.
bool WritePartRecords(ReplacingFile* out, std::span<const DataBlock* const> parts) {
  CMotHexLine line;
  for (const DataBlock* part : parts) {
    const std::vector<uint8_t>& image = part->GetImage();
    // A 40-byte image at destination 0x10000 gives two 16-byte records at 0x10000 and 0x10010,
    // then an 8-byte record at 0x10020. The first failed write stops everything and returns false.
    for (size_t offset = 0; offset < image.size(); offset += kS3DataBytes) {
      const auto n = static_cast<uint16_t>(std::min<size_t>(kS3DataBytes, image.size() - offset));
      line.SetRecord(3, n, image.data() + offset);
      line.SetAddress(part->GetDestination() + static_cast<uint32_t>(offset));
      if (!out->Write(line.Format()) || !out->Write(kLineEnd)) return false;
    }
  }
  return true;
}

// Writes `value` as four little-endian bytes.
bool WriteWord(ReplacingFile* out, uint32_t value) {
  std::vector<uint8_t> bytes;
  PutLittleEndian32(&bytes, value);
  return out->Write(bytes.data(), bytes.size());
}

void Tell(const MessageSink& sink, const std::string& text) {
  // An empty sink is allowed; messages then go nowhere.
  if (sink) sink(text);
}

}  // namespace

// Returns the first contiguous run of rows with this layout, so each layout's rows must stay
// adjacent in the table. For kSh2a, first is 3 and end is 7, giving four rows. A layout with no
// rows gives an empty span at the table's end.
std::span<const FormatterPartRow> FormatterLayoutRows(FormatterLayout layout) {
  size_t first = 0;
  while (first < std::size(kLayoutRows) && kLayoutRows[first].layout != layout) ++first;
  size_t end = first;
  while (end < std::size(kLayoutRows) && kLayoutRows[end].layout == layout) ++end;
  return {kLayoutRows + first, end - first};
}

void DataBlock::SetStoredState(bool valid, std::string file_name, std::string folder,
                               int64_t file_time) {
  valid_ = valid;
  file_name_ = std::move(file_name);
  folder_ = std::move(folder);
  file_time_ = file_time;
}

// An explicit path wins. Otherwise the folder and name kept from the last load or SetStoredState
// are joined, and false means there is nothing to reload.
bool DataBlock::ResolvePath(const char* path, std::string* full) const {
  if (path) {
    *full = path;
    return true;
  }
  if (!valid_) return false;
  *full = (std::filesystem::path(folder_) / file_name_).string();
  return true;
}

// The path is split back into folder and name so that a later Load with a null path reopens the
// same file.
void DataBlock::Adopt(const std::string& full, uint32_t destination, std::vector<uint8_t> image,
                      int64_t file_time) {
  const std::filesystem::path p(full);
  valid_ = true;
  file_name_ = p.filename().string();
  folder_ = p.parent_path().string();
  file_time_ = file_time;
  destination_ = destination;
  image_ = std::move(image);
}

bool DataBlockForMot::Load(const char* path, uint32_t destination) {
  try {
    std::string full;
    // Nothing is changed before Adopt, so a failed load leaves the block's previous state intact.
    // Of exceptions, only std::bad_alloc is caught.
    if (!ResolvePath(path, &full)) return false;
    CMotorolaHex hex;
    hex.SetMessageSink(sink_);
    if (!hex.Open(full)) return false;
    SectionCollector sections;
    CMotHexLine line;
    // A bad line ends the file with the reader's message; what came before
    // it is kept. A file that stops at a line end before its end record is
    // just as cut short and gets the same message, so that nobody builds a
    // package from half an image unawares; the user decides whether to.
    while (hex.ReadNextLine(&line)) sections.AddRecord(line.GetAddress(), line.GetData());
    if (hex.EndedWithoutEndRecord()) Tell(sink_, "The file contains an invalid format.");
    std::vector<uint8_t> image = BuildSectionImage(sections.TakeSections(), hex.GetEntryAddress());
    Adopt(full, destination, std::move(image), LastWriteSeconds(full));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DataBlockForBit::Load(const char* path, uint32_t destination) {
  try {
    std::string full;
    if (!ResolvePath(path, &full)) return false;
    Ref<IStream> stream;
    Ref<IPersistFile> file;
    if (!CreateFileStream(&stream) || !QueryFace(stream.get(), IID_IPersistFile, &file)) return false;
    if (FAILED(file->Load(full, STGM_READ | STGM_SHARE_DENY_WRITE))) return false;
    BitFileHeader header;
    if (!header.Read(stream.get())) return false;
    STATSTG stat;
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return false;
    // The image carries the file's size in one word, and the padded image
    // must fit one package record.
    if (stat.cbSize > 0xFFFFFFF8u) return false;
    const auto size = static_cast<uint32_t>(stat.cbSize);
    // Reading the header moved the stream, so it is rewound; the whole file, header included, goes
    // to BuildBitFileImage.
    if (FAILED(stream->Seek(0, STREAM_SEEK_SET, nullptr))) return false;
    std::vector<uint8_t> bytes(size);
    uint32_t got = 0;
    if (FAILED(stream->Read(bytes.data(), size, &got)) || got < size) return false;
    // mtime is divided as nanoseconds and rounded toward minus infinity: -1 becomes -1 second, and
    // 1999999999 becomes 1.
    const int64_t seconds = stat.mtime >= 0 ? stat.mtime / 1000000000
                                            : -((-stat.mtime + 999999999) / 1000000000);
    Adopt(full, destination, BuildBitFileImage(bytes), seconds);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WritePackageFile(FormatterLayout layout, std::span<const DataBlock* const> parts,
                      const std::string& output_path, const std::string& bin_mpu_path,
                      const std::string& bin_dsp_path, const MessageSink& sink) {
  ReplacingFile package;
  if (!package.Create(output_path)) {
    Tell(sink, "Can't create file '" + output_path + "'");
    return false;
  }
  // Only the kSh2a layout also writes the two Bin files, and they receive nothing but a
  // terminating zero word.
  const bool sh2a = layout == FormatterLayout::kSh2a;
  ReplacingFile bin_mpu;
  ReplacingFile bin_dsp;
  if (sh2a) {
    if (!bin_mpu.Create(bin_mpu_path)) {
      Tell(sink, "Can't create Bin MPU file '" + bin_mpu_path + "'");
      return false;
    }
    if (!bin_dsp.Create(bin_dsp_path)) {
      Tell(sink, "Can't create Bin DSP '" + bin_dsp_path + "'");
      return false;
    }
  }

  // Each part with a non-empty image becomes a record: its size word, its destination word, then
  // its bytes. The package ends with a zero word. A failed write ends the loop, and the error
  // check below reports it.
  for (const DataBlock* part : parts) {
    const std::vector<uint8_t>& image = part->GetImage();
    if (image.empty()) continue;
    if (!WriteWord(&package, static_cast<uint32_t>(image.size())) ||
        !WriteWord(&package, part->GetDestination()) || !package.Write(image.data(), image.size())) {
      break;
    }
  }
  WriteWord(&package, 0);
  if (sh2a) {
    WriteWord(&bin_mpu, 0);
    WriteWord(&bin_dsp, 0);
  }

  // Every output is complete before any of them replaces its old file.
  struct Output {
    ReplacingFile* file;
    const std::string* path;
  };
  const Output outputs[] = {{&package, &output_path}, {&bin_mpu, &bin_mpu_path}, {&bin_dsp, &bin_dsp_path}};
  // The array always names all three files, but without kSh2a only the package was created, so
  // only it is checked and committed.
  const size_t count = sh2a ? 3 : 1;
  for (size_t i = 0; i < count; ++i) {
    if (outputs[i].file->Error()) {
      Tell(sink, FileErrorMessage(*outputs[i].path, outputs[i].file->Error()));
      return false;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (!outputs[i].file->Commit()) {
      Tell(sink, FileErrorMessage(*outputs[i].path, outputs[i].file->Error()));
      return false;
    }
  }
  return true;
}

bool WriteProductionFile(std::span<const DataBlock* const> parts, const std::filesystem::path& folder,
                         const MessageSink& sink,
                         const std::function<bool(std::string* path)>& choose_file) {
  Tell(sink, "Choose IPL program in .mot extension");
  std::string boot_path;
  // Without a chooser, or when none is chosen, the function stops without a message.
  if (!choose_file || !choose_file(&boot_path)) return false;

  CMotorolaHex boot;
  boot.SetMessageSink(sink);
  if (!boot.Open(boot_path)) {
    Tell(sink, "Cannot open the boot file.");
    return false;
  }
  const std::string output_path = (folder / kProductionFileName).string();
  ReplacingFile out;
  if (!out.Create(output_path)) {
    Tell(sink, std::string("Cannot open the output file '") + kProductionFileName + "'.");
    return false;
  }

  // Header records are requested so the boot file's type-0 lines are copied with their exact text;
  // every other record is rewritten by Format.
  boot.SetReturnHeaderRecords(true);
  CMotHexLine line;
  while (boot.ReadNextLine(&line)) {
    out.Write(line.GetType() == 0 ? line.GetLineText() : line.Format());
    out.Write(kLineEnd);
  }
  // Only a file that ended in its end record has one to close the output
  // with; the line's type tells whether reading stopped there.
  const bool has_end = line.GetType() >= 7 && line.GetType() <= 9;
  const std::string end_line = has_end ? line.GetLineText() : std::string();

  // The parts follow the boot file's records and come before its end record, which stays last.
  WritePartRecords(&out, parts);
  if (has_end) {
    out.Write(end_line);
    out.Write(kLineEnd);
  }
  // Individual writes are not checked here; the outcome is read from Commit and Error.
  if (!out.Commit()) {
    Tell(sink, FileErrorMessage(output_path, out.Error()));
    return false;
  }
  return true;
}

bool WritePartsMotFile(std::span<const DataBlock* const> parts, const std::filesystem::path& folder,
                       const MessageSink& sink) {
  const std::string output_path = (folder / kPartsMotFileName).string();
  ReplacingFile out;
  if (!out.Create(output_path)) {
    // The message names the file without its underscore, as it always has.
    Tell(sink, "Cannot open the output file 'MPU.mot'.");
    return false;
  }
  // The output is always a fixed header record, the parts' S3 records, then a fixed end record.
  out.Write(kPartsMotHeader);
  out.Write(kLineEnd);
  WritePartRecords(&out, parts);
  out.Write(kEndRecord);
  out.Write(kLineEnd);
  if (!out.Commit()) {
    Tell(sink, FileErrorMessage(output_path, out.Error()));
    return false;
  }
  return true;
}
