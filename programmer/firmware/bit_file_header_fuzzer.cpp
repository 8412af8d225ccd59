// FPGA bit files as the Formatter takes them: the header read through the
// file stream, and the whole file made into its package image.

#include <cstdint>

#include "programmer/firmware/bit_file_header.h"
#include "programmer/firmware/file_stream.h"
#include "programmer/firmware/package_file.h"
#include "tools/fuzzing/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::MemoryFile file({data, size});

  Ref<IStream> stream;
  Ref<IPersistFile> persist;
  if (CreateFileStream(&stream) && QueryFace(stream.get(), IID_IPersistFile, &persist) &&
      SUCCEEDED(persist->Load(file.path(), STGM_READ | STGM_SHARE_DENY_WRITE))) {
    BitFileHeader header;
    if (header.Read(stream.get())) {
      // The bit stream the header announces, read in pieces as far as it goes.
      uint8_t piece[512];
      uint32_t left = header.GetBitStreamLength(), got = 0;
      while (left > 0 && SUCCEEDED(stream->Read(piece, sizeof piece, &got)) && got > 0) {
        left = got < left ? left - got : 0;
      }
    }
  }

  DataBlockForBit part;
  part.Load(file.path().c_str(), 0x2000);
  return 0;
}
