/*
 * Builds the OUT family: n outputs on one slot, n taken from the statement. An empty type name
 * becomes the count followed by "OUT" once parsing is done. Only output names and the OUT
 * descriptor rows are exposed, and write-back braces each output's record, with ':' between
 * outputs.
 */
#include <string>

#include "dspbuild/setup_text_writer.h"
#include "io/io_card.h"
#include "io/standard/standard_io.h"

namespace OutN {

// Null becomes empty, so the name is made from the count later.
GModule::GModule(const char* name, int32_t moduleNumber, const char* typeName)
    : FamilyModule(name, moduleNumber, StandardIO::OutNShape), typeName_(typeName ? typeName : "") {}

void GModule::OnParsed(const InOutCommon::ParamSet& params) {
  // An empty name is built from the output count, such as "8OUT", while ADAT_OUT is kept.
  if (typeName_.empty()) typeName_ = std::to_string(params.outputs) + "OUT";
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyTypeName(typeName_, buffer, size); }

InOutCommon::ChannelNameTable GModule::GetChannelNameTable() {
  // Only the first GetOutputCount() output names are exposed.
  return {InOutCommon::OutputChannelNames, InOutCommon::OutputChannelNames + GetOutputCount()};
}

// The input direction gets 0 with *table left as it was.
int32_t GModule::GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) {
  if (direction != kOutputDirection) return 0;
  *table = InOutCommon::OutputChannelDescriptors;
  // kOutNDescriptorCount limits the rows, so OUT outputs have no GAIN name even though the output
  // table has one.
  return StandardIO::kOutNDescriptorCount;
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  // The slot is written one-based, then the count, then braced records with ':' only between them.
  // The first failed call ends the chain.
  return writer->PutChar('{') && writer->PutInt(8, GetSlot() + 1) && writer->PutInt(20, GetOutputCount()) &&
         WriteBracedRecords(writer, kOutputDirection, InOutCommon::OutputChannelDescriptors,
                            StandardIO::kOutNDescriptorCount, false);
}

bool CreateGModule(const char* typeName, const char* name, int32_t moduleNumber,
                   const InOutCommon::GModule::SetupParam& param, Ref<IGUIModule>* out) {
  // typeName is forwarded unchanged to the constructor, which turns null into empty.
  return CreateObject<RCObject2<GModule, InOutCommon::GModule::SetupParam>>(param, out, name, moduleNumber,
                                                                           typeName);
}

}  // namespace OutN
