/*
 * Builds the IN family: n inputs on one slot, with n read from the statement's slot group. An
 * empty type name is replaced once parsing is done by one made from the count, while a given one
 * such as ADAT_IN is kept. Names and descriptors cover only inputs, and write-back emits each
 * input's level and mute unbraced.
 */
#include <string>

#include "dspbuild/setup_text_writer.h"
#include "io/io_card.h"
#include "io/standard/standard_io.h"

namespace InN {

// A null typeName is treated as empty, so it too gets a name from the count.
GModule::GModule(const char* name, int32_t moduleNumber, const char* typeName)
    : FamilyModule(name, moduleNumber, StandardIO::InNShape), typeName_(typeName ? typeName : "") {}

void GModule::OnParsed(const InOutCommon::ParamSet& params) {
  // Only an empty name is replaced, so for an 8-input module the name becomes "8IN", while ADAT_IN
  // stays as given.
  if (typeName_.empty()) typeName_ = std::to_string(params.inputs) + "IN";
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyTypeName(typeName_, buffer, size); }

InOutCommon::ChannelNameTable GModule::GetChannelNameTable() {
  // Only the first GetInputCount() input names are handed out, so a 4-input module exposes
  // IN1..IN4 and nothing beyond.
  return {InOutCommon::InputChannelNames, InOutCommon::InputChannelNames + GetInputCount()};
}

int32_t GModule::GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) {
  // Returns 0 for outputs without touching *table, so callers must check the count before reading
  // it.
  if (direction != kInputDirection) return 0;
  *table = InOutCommon::InputChannelDescriptors;
  return InOutCommon::kInputDescriptorCount;
}

// The level and mute of each input, unbraced, each record closed by an empty
// text.
bool GModule::WriteParameters(ISetupTextWriter* writer) {
  // Header: '{', the one-based slot, then n; any failed write aborts at once with false.
  if (!writer->PutChar('{') || !writer->PutInt(8, GetSlot() + 1) || !writer->PutInt(22, GetInputCount())) {
    return false;
  }
  // With zero inputs the loop writes nothing and the header alone is returned as success.
  for (int32_t i = 0; i < GetInputCount(); ++i) {
    // Each input writes its two values, then an empty text: with 22 between inputs and 4 after the
    // last. For n = 8 that is seven 22s and one final 4, so the write-back ends with "text 4 ".
    if (!WriteChannelValues(writer, kInputDirection, i, StandardIO::InNWriteDescriptors, 2) ||
        !writer->PutText(i + 1 < GetInputCount() ? 22 : 4, "")) {
      return false;
    }
  }
  return true;
}

bool CreateGModule(const char* typeName, const char* name, int32_t moduleNumber,
                   const InOutCommon::GModule::SetupParam& param, Ref<IGUIModule>* out) {
  // The type name is passed through as given; null and empty both end as an empty name for the
  // constructor.
  return CreateObject<RCObject2<GModule, InOutCommon::GModule::SetupParam>>(param, out, name, moduleNumber,
                                                                           typeName);
}

}  // namespace InN
