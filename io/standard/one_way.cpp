/*
 * Holds what the one-way families share. OneWayModule gives every family its direction's channel
 * names and descriptor rows, read from OneWaySides by direction, plus a braced write-back of the
 * slot, count and per-channel records. Std4Module fixes four channels, takes every row and uses
 * its family's keyword as its type name. CountedModule keeps a type name that is filled from the
 * parsed count when left empty. InN and OutN build on it, each writing itself back in its own
 * form.
 */
#include <string>

#include "dspbuild/setup_text_writer.h"
#include "io/standard/standard_io.h"

namespace StandardIO {

template <class Family, int32_t Direction>
InOutCommon::ChannelNameTable OneWayModule<Family, Direction>::GetChannelNameTable() {
  // The table is cut to the module's channel count in this direction, so names past the count are
  // never found.
  return {Side().names, Side().names + this->GetChannelCount(Direction)};
}

template <class Family, int32_t Direction>
int32_t OneWayModule<Family, Direction>::GetChannelDescriptors(int32_t direction,
                                                               const SetupParamDescriptor** table) {
  // The other direction gets 0 and an untouched *table. For OUT, rows_ is 3, which is why its
  // outputs have LEVEL, MUTE and POLARITY but no GAIN name.
  if (direction != Direction) return 0;
  *table = Side().descriptors;
  return rows_;
}

template <class Family, int32_t Direction>
bool OneWayModule<Family, Direction>::WriteBracedChannels(ISetupTextWriter* writer, int32_t rows) {
  // Records use the false flag, so ':' goes only between channels and not after the last. The slot
  // is written one-based.
  return writer->PutChar('{') && writer->PutInt(8, this->GetSlot() + 1) &&
         writer->PutInt(20, this->GetChannelCount(Direction)) &&
         this->WriteBracedRecords(writer, Direction, Side().descriptors, rows, false);
}

template <int32_t Direction>
Std4Module<Direction>::Std4Module(const char* name, int32_t moduleNumber)
    : Base(name, moduleNumber, *Base::Side().std4Shape, Base::Side().rows) {}

template <int32_t Direction>
int32_t Std4Module<Direction>::GetTypeName(char* buffer, int32_t size) {
  // The type name comes from the direction's fixed STD4 keyword, not from anything parsed.
  return GUIModule::CopyFirstKeyword(Base::Side().std4Keyword, buffer, size);
}

template <int32_t Direction>
bool Std4Module<Direction>::WriteParameters(ISetupTextWriter* writer) {
  return this->WriteBracedChannels(writer, Base::Side().rows);
}

template <class Family, int32_t Direction>
CountedModule<Family, Direction>::CountedModule(const char* name, int32_t moduleNumber, const char* typeName,
                                                int32_t rows)
    : Base(name, moduleNumber, *Base::Side().countedShape, rows), typeName_(typeName ? typeName : "") {}

template <class Family, int32_t Direction>
void CountedModule<Family, Direction>::OnParsed(const InOutCommon::ParamSet& params) {
  // The count that names the module follows the template's direction, so an IN module reads inputs
  // and an OUT module reads outputs.
  const int32_t count = Direction == kInputDirection ? params.inputs : params.outputs;
  // Only an empty name is built from the count, such as 8 outputs becoming "8" plus the output
  // suffix; a given name such as ADAT_OUT is kept.
  if (typeName_.empty()) typeName_ = std::to_string(count) + Base::Side().countSuffix;
}

template <class Family, int32_t Direction>
int32_t CountedModule<Family, Direction>::GetTypeName(char* buffer, int32_t size) {
  return this->CopyTypeName(typeName_, buffer, size);
}

// These explicit instantiations pair with the extern template declarations in the header: other
// translation units rely on the members being compiled here.
template class Std4Module<kInputDirection>;
template class Std4Module<kOutputDirection>;
template class CountedModule<InN::GModule, kInputDirection>;
template class CountedModule<OutN::GModule, kOutputDirection>;

}  // namespace StandardIO

namespace InN {

GModule::GModule(const char* name, int32_t moduleNumber, const char* typeName)
    : CountedModule(name, moduleNumber, typeName, Side().rows) {}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  const int32_t count = GetInputCount();
  if (!writer->PutChar('{') || !writer->PutInt(8, GetSlot() + 1) || !writer->PutInt(22, count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    // Same framing as the braced families' header, but each input's level and mute go unbraced,
    // each followed by an empty text: 22 between inputs and 4 after the last.
    if (!WriteChannelValues(writer, kInputDirection, i, StandardIO::InNWriteDescriptors, 2) ||
        !writer->PutText(i + 1 < count ? 22 : 4, "")) {
      return false;
    }
  }
  return true;
}

}  // namespace InN

namespace OutN {

GModule::GModule(const char* name, int32_t moduleNumber, const char* typeName)
    : CountedModule(name, moduleNumber, typeName, kRows) {}

// Each output is written with the same three rows it is named by.
bool GModule::WriteParameters(ISetupTextWriter* writer) { return WriteBracedChannels(writer, kRows); }

}  // namespace OutN
