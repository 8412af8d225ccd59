/*
 * Builds the 4IN4OUT family: four inputs and four outputs on one card slot. The constructor fixes
 * its shape, and the keyword it was created with is kept and handed back as its type name. The
 * name table and descriptor tables come from shared static arrays, and WriteParameters writes the
 * slot, then every input record and every output record back in the order the statement gives
 * them.
 */
#include "dspbuild/setup_text_writer.h"
#include "io/io_card.h"
#include "io/standard/standard_io.h"

namespace In4Out4 {

// The keyword is copied into a std::string, so the caller's text need not outlive the module.
GModule::GModule(const char* name, int32_t moduleNumber, const char* keyword)
    : FamilyModule(name, moduleNumber, StandardIO::In4Out4Shape), typeName_(keyword) {}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyTypeName(typeName_, buffer, size); }

InOutCommon::ChannelNameTable GModule::GetChannelNameTable() {
  // All eight entries, inputs first, so channel 5 is the first output (the tests find OUT1's LEVEL
  // as "5>1").
  return {std::begin(StandardIO::In4Out4ChannelNames), std::end(StandardIO::In4Out4ChannelNames)};
}

int32_t GModule::GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) {
  // Any direction other than input gets the output table, since this family has both sides.
  if (direction == kInputDirection) {
    *table = InOutCommon::InputChannelDescriptors;
    return InOutCommon::kInputDescriptorCount;
  }
  *table = InOutCommon::OutputChannelDescriptors;
  return InOutCommon::kOutputDescriptorCount;
}

// {slot: {input}: {input}: {input}: {input}: {output}: ... {output}
bool GModule::WriteParameters(ISetupTextWriter* writer) {
  // The slot is stored zero-based and written one-based: a statement "(2)" parses to slot 1 and is
  // written back as 2. The true flag on the input records is what puts ':' after the fourth input
  // as well, separating inputs from outputs; the write-back test counts 8 calls per input and 5
  // per output plus three ':'. && stops at the first failing call, leaving the writer
  // part-written.
  return writer->PutChar('{') && writer->PutInt(20, GetSlot() + 1) &&
         WriteBracedRecords(writer, kInputDirection, InOutCommon::InputChannelDescriptors,
                            InOutCommon::kInputDescriptorCount, true) &&
         WriteBracedRecords(writer, kOutputDirection, InOutCommon::OutputChannelDescriptors,
                            InOutCommon::kOutputDescriptorCount, false);
}

}  // namespace In4Out4
