#include <string>

#include "dspbuild/setup_text_writer.h"
#include "io/standard/standard_io.h"

namespace StandardIO {

template <class Family, int32_t Direction>
InOutCommon::ChannelNameTable OneWayModule<Family, Direction>::GetChannelNameTable() {
  return {Side().names, Side().names + this->GetChannelCount(Direction)};
}

template <class Family, int32_t Direction>
int32_t OneWayModule<Family, Direction>::GetChannelDescriptors(int32_t direction,
                                                               const SetupParamDescriptor** table) {
  if (direction != Direction) return 0;
  *table = Side().descriptors;
  return rows_;
}

template <class Family, int32_t Direction>
bool OneWayModule<Family, Direction>::WriteParameters(ISetupTextWriter* writer) {
  return writer->PutChar('{') && writer->PutInt(8, this->GetSlot() + 1) &&
         writer->PutInt(20, this->GetChannelCount(Direction)) &&
         this->WriteBracedRecords(writer, Direction, Side().descriptors, rows_, false);
}

template <int32_t Direction>
Std4Module<Direction>::Std4Module(const char* name, int32_t moduleNumber)
    : Base(name, moduleNumber, *Base::Side().std4Shape, Base::Side().std4Rows) {}

template <int32_t Direction>
int32_t Std4Module<Direction>::GetTypeName(char* buffer, int32_t size) {
  return GUIModule::CopyFirstKeyword(Base::Side().std4Keyword, buffer, size);
}

template <int32_t Direction>
CountedModule<Direction>::CountedModule(const char* name, int32_t moduleNumber, const char* typeName)
    : Base(name, moduleNumber, *Base::Side().countedShape, Base::Side().countedRows),
      typeName_(typeName ? typeName : "") {}

template <int32_t Direction>
void CountedModule<Direction>::OnParsed(const InOutCommon::ParamSet& params) {
  const int32_t count = Direction == kInputDirection ? params.inputs : params.outputs;
  if (typeName_.empty()) typeName_ = std::to_string(count) + Base::Side().countSuffix;
}

template <int32_t Direction>
int32_t CountedModule<Direction>::GetTypeName(char* buffer, int32_t size) {
  return this->CopyTypeName(typeName_, buffer, size);
}

// Inputs write back only their level and mute, unbraced, each record closed
// by an empty text.
template <int32_t Direction>
bool CountedModule<Direction>::WriteParameters(ISetupTextWriter* writer) {
  if constexpr (Direction != kInputDirection) return Base::WriteParameters(writer);
  const int32_t count = this->GetInputCount();
  if (!writer->PutChar('{') || !writer->PutInt(8, this->GetSlot() + 1) || !writer->PutInt(22, count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (!this->WriteChannelValues(writer, kInputDirection, i, InNWriteDescriptors, 2) ||
        !writer->PutText(i + 1 < count ? 22 : 4, "")) {
      return false;
    }
  }
  return true;
}

template class Std4Module<kInputDirection>;
template class Std4Module<kOutputDirection>;
template class CountedModule<kInputDirection>;
template class CountedModule<kOutputDirection>;

}  // namespace StandardIO
