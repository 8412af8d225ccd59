#pragma once
// The I/O module families of the plain audio cards, each a thin layer over
// InOutCommon::GModule that fixes its type keyword, channel counts, record
// fields, channel names and write-back:
//
//   family    keywords                   slot group   inputs  outputs  field mask
//   In4Out4   4IN4OUT, 4IN4OUT_NEW       (slot)       4       4        0xE3F
//   Std4In    STD4IN                     (slot)       4       0        0x03F
//   Std4Out   STD4OUT                    (slot)       0       4        0xE00
//   InN       IN, ADAT_IN                (slot, n)    n       0        0x00C
//   OutN      OUT, ADAT_OUT              (slot, n)    0       n        0xE00

#include <cstdint>
#include <string>

#include "io/inout_common/inout_common.h"

namespace StandardIO {

extern const InOutCommon::FamilyShape In4Out4Shape;
extern const InOutCommon::FamilyShape Std4InShape;
extern const InOutCommon::FamilyShape Std4OutShape;
extern const InOutCommon::FamilyShape InNShape;
extern const InOutCommon::FamilyShape OutNShape;

// "1\nIN1" .. "4\nIN4", then "5\nOUT1" .. "8\nOUT4".
extern const InOutCommon::ChannelNameEntry In4Out4ChannelNames[8];
// Level and mute of an N-in record, as IN modules write them back.
extern const SetupParamDescriptor InNWriteDescriptors[2];

}  // namespace StandardIO

namespace In4Out4 {

class GModule : public InOutCommon::FamilyModule<GModule> {
 public:
  // keyword: the one the module was created with, written back as its type.
  GModule(const char* name, int32_t moduleNumber, const char* keyword);
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  InOutCommon::ChannelNameTable GetChannelNameTable() override;
  int32_t GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) override;

 private:
  std::string typeName_;
};

}  // namespace In4Out4

namespace StandardIO {

// The families whose channels all go one way, by direction (input, output):
// what they read and write for their channels.
struct OneWaySide {
  const char* std4Keyword;  // the type name of the STD4 family
  const InOutCommon::FamilyShape* std4Shape;
  const InOutCommon::FamilyShape* countedShape;  // IN's and OUT's
  const char* countSuffix;                       // an IN module of 8 channels is an "8IN"
  const InOutCommon::ChannelNameEntry* names;
  const SetupParamDescriptor* descriptors;
  int32_t std4Rows;  // descriptor rows of a channel
  int32_t countedRows;
};
extern const OneWaySide OneWaySides[2];

// What the one-way families share: the channel names and descriptor rows of
// their direction, and the write-back "{slot, count}:" with each channel's
// record in braces.
template <class Family, int32_t Direction>
class OneWayModule : public InOutCommon::FamilyModule<Family> {
 public:
  InOutCommon::ChannelNameTable GetChannelNameTable() override;
  int32_t GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) override;
  bool WriteParameters(ISetupTextWriter* writer) override;

 protected:
  static const OneWaySide& Side() { return OneWaySides[Direction]; }
  OneWayModule(const char* name, int32_t moduleNumber, const InOutCommon::FamilyShape& shape, int32_t rows)
      : InOutCommon::FamilyModule<Family>(name, moduleNumber, shape), rows_(rows) {}

 private:
  int32_t rows_;
};

// STD4IN and STD4OUT: four channels.
template <int32_t Direction>
class Std4Module : public OneWayModule<Std4Module<Direction>, Direction> {
  using Base = OneWayModule<Std4Module<Direction>, Direction>;

 public:
  Std4Module(const char* name, int32_t moduleNumber);
  int32_t GetTypeName(char* buffer, int32_t size) override;
};

// IN and OUT, and their ADAT forms: n channels, n given in the slot group.
template <int32_t Direction>
class CountedModule : public OneWayModule<CountedModule<Direction>, Direction> {
  using Base = OneWayModule<CountedModule<Direction>, Direction>;

 public:
  // typeName: "ADAT_IN", or empty for one made from the count ("8IN").
  CountedModule(const char* name, int32_t moduleNumber, const char* typeName);
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool WriteParameters(ISetupTextWriter* writer) override;

 protected:
  void OnParsed(const InOutCommon::ParamSet& params) override;

 private:
  std::string typeName_;
};

// Both directions are instantiated once, beside the members' definitions.
extern template class Std4Module<kInputDirection>;
extern template class Std4Module<kOutputDirection>;
extern template class CountedModule<kInputDirection>;
extern template class CountedModule<kOutputDirection>;

}  // namespace StandardIO

namespace Std4In {
using GModule = StandardIO::Std4Module<kInputDirection>;
}
namespace Std4Out {
using GModule = StandardIO::Std4Module<kOutputDirection>;
}
namespace InN {
using GModule = StandardIO::CountedModule<kInputDirection>;
}
namespace OutN {
using GModule = StandardIO::CountedModule<kOutputDirection>;
}

namespace StandardIO {

// The type names the families are made with; an empty one is made from the
// channel count ("8IN").
inline constexpr char k4In4Out[] = "4IN4OUT";
inline constexpr char k4In4OutNew[] = "4IN4OUT_NEW";
inline constexpr char kAdatIn[] = "ADAT_IN";
inline constexpr char kAdatOut[] = "ADAT_OUT";
inline constexpr char kFromCount[] = "";

// The module factory's callback for family G: its module made from the
// name, the module number and, where G takes one, TypeName, and set up from
// the statement's cursors.
template <class G, const char*... TypeName>
bool CreateModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                  IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                  Ref<IGUIModule>* out) {
  const InOutCommon::GModule::SetupParam param{rest, body, setup, mapper, setupAction};
  return CreateObject<RCObject2<G, InOutCommon::GModule::SetupParam>>(param, out, name, moduleNumber, TypeName...);
}

}  // namespace StandardIO
