/*
 * Defines the four-output standard I/O module: it takes its counts and field mask from
 * Std4OutShape, answers only the output direction with the common output descriptors, and names
 * its channels from the first four common output names. WriteParameters writes the setup as a
 * brace, the one-based slot, the output count and then the braced output records.
 */
#include "dspbuild/setup_text_writer.h"
#include "io/io_card.h"
#include "io/standard/standard_io.h"

namespace Std4Out {

namespace {
constexpr const char* kKeyword = "STD4OUT";
}  // namespace

GModule::GModule(const char* name, int32_t moduleNumber)
    : FamilyModule(name, moduleNumber, StandardIO::Std4OutShape) {}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kKeyword, buffer, size); }

InOutCommon::ChannelNameTable GModule::GetChannelNameTable() {
  return {InOutCommon::OutputChannelNames, InOutCommon::OutputChannelNames + 4};
}

int32_t GModule::GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) {
  // Any other direction gets zero descriptors and leaves *table untouched.
  if (direction != kOutputDirection) return 0;
  *table = InOutCommon::OutputChannelDescriptors;
  return InOutCommon::kOutputDescriptorCount;
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  // The && chain stops at the first failed put and returns false, leaving the writer part-written.
  return writer->PutChar('{') && writer->PutInt(8, GetSlot() + 1) && writer->PutInt(20, GetOutputCount()) &&
         WriteBracedRecords(writer, kOutputDirection, InOutCommon::OutputChannelDescriptors,
                            InOutCommon::kOutputDescriptorCount, false);
}

bool CreateGModule(const char* name, int32_t moduleNumber, const InOutCommon::GModule::SetupParam& param,
                   Ref<IGUIModule>* out) {
  return CreateObject<RCObject2<GModule, InOutCommon::GModule::SetupParam>>(param, out, name, moduleNumber);
}

}  // namespace Std4Out
