// S-record files as the programmer reads them: each line as a record, the
// file through the reader, its data copied out by address, the Formatter's
// section image and the KV-41 flash image made from it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "programmer/firmware/package_file.h"
#include "programmer/firmware/srecord.h"
#include "programmer/protocol/loader_protocol.h"
#include "tools/fuzzing/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CMotHexLine line;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (line.Parse(text.substr(start, end - start)) >= 0) (void)line.Format();
    start = end + 1;
  }

  fuzzing::MemoryFile file({data, size});
  std::string messages;
  const MessageSink sink = [&messages](const std::string& m) { messages += m; };

  CMotorolaHex hex;
  hex.SetMessageSink(sink);
  if (hex.Open(file.path())) {
    hex.SetReturnHeaderRecords(size % 2 == 0);
    while (hex.ReadNextLine(&line)) (void)line.GetData();
    // A window at the bottom and one that ends at the top of the address space.
    std::array<uint8_t, 4096> low{};
    hex.GetData(low, 0, 0xFFF);
    std::array<uint8_t, 256> high{};
    hex.GetData(high, 0xFFFFFF00u, 0xFFFFFFFFu);
    hex.Close();
  }

  DataBlockForMot part;
  part.SetMessageSink(sink);
  part.Load(file.path().c_str(), 0x1000);

  std::vector<ImageSection> ranges;
  uint32_t startAddress = 0;
  std::string problem;
  if (BuildKv41Image(file.path(), sink, &ranges, &startAddress, &problem)) {
    std::vector<uint8_t> image;
    if (BuildKv41FlashImage(ranges, startAddress, &image, &problem)) BlocksToErase(kKv41ImageStart + static_cast<uint32_t>(image.size()));
  }
  return 0;
}
