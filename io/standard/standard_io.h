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
// what they read for their channels and what names them.
struct OneWaySide {
  const char* std4Keyword;  // the type name of the STD4 family
  const InOutCommon::FamilyShape* std4Shape;
  const InOutCommon::FamilyShape* countedShape;  // IN's and OUT's
  const char* countSuffix;                       // an IN module of 8 channels is an "8IN"
  const InOutCommon::ChannelNameEntry* names;
  const SetupParamDescriptor* descriptors;
  int32_t rows;  // the direction's descriptor rows; OUT names its outputs by fewer
};
extern const OneWaySide OneWaySides[2];

// What the one-way families share: the channel names and descriptor rows of
// their direction. Each family writes itself back.
template <class Family, int32_t Direction>
class OneWayModule : public InOutCommon::FamilyModule<Family> {
 public:
  InOutCommon::ChannelNameTable GetChannelNameTable() override;
  int32_t GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) override;

 protected:
  static const OneWaySide& Side() { return OneWaySides[Direction]; }
  // rows: the descriptor rows its channels are named by.
  OneWayModule(const char* name, int32_t moduleNumber, const InOutCommon::FamilyShape& shape, int32_t rows)
      : InOutCommon::FamilyModule<Family>(name, moduleNumber, shape), rows_(rows) {}

  // "{slot, n}:" and each channel's values of the first rows descriptor rows
  // in braces, ':' between.
  bool WriteBracedChannels(ISetupTextWriter* writer, int32_t rows);

 private:
  int32_t rows_;
};

// STD4IN and STD4OUT: four channels, named by every row of their direction.
template <int32_t Direction>
class Std4Module : public OneWayModule<Std4Module<Direction>, Direction> {
  using Base = OneWayModule<Std4Module<Direction>, Direction>;

 public:
  Std4Module(const char* name, int32_t moduleNumber);
  int32_t GetTypeName(char* buffer, int32_t size) override;
  // "{slot, 4}:" and each channel's whole record in braces.
  bool WriteParameters(ISetupTextWriter* writer) override;
};

// What IN and OUT, and their ADAT forms, share: n channels, n given in the
// slot group, and a type name that may be made from n.
template <class Family, int32_t Direction>
class CountedModule : public OneWayModule<Family, Direction> {
  using Base = OneWayModule<Family, Direction>;

 public:
  int32_t GetTypeName(char* buffer, int32_t size) override;

 protected:
  // typeName as the family's constructor takes it, rows as OneWayModule's.
  CountedModule(const char* name, int32_t moduleNumber, const char* typeName, int32_t rows);
  void OnParsed(const InOutCommon::ParamSet& params) override;

 private:
  std::string typeName_;
};

}  // namespace StandardIO

namespace Std4In {
using GModule = StandardIO::Std4Module<kInputDirection>;
}
namespace Std4Out {
using GModule = StandardIO::Std4Module<kOutputDirection>;
}

namespace InN {

// IN and ADAT_IN: n inputs, named by every input row.
class GModule : public StandardIO::CountedModule<GModule, kInputDirection> {
 public:
  // typeName: "ADAT_IN", or empty for one made from the count ("8IN").
  GModule(const char* name, int32_t moduleNumber, const char* typeName);
  // "{slot, n}:" and each input's level and mute, unbraced, each closed by an
  // empty text.
  bool WriteParameters(ISetupTextWriter* writer) override;
};

}  // namespace InN

namespace OutN {

// OUT and ADAT_OUT: n outputs. Their outputs have no GAIN name: LEVEL, MUTE
// and POLARITY, the first three output rows, name them.
class GModule : public StandardIO::CountedModule<GModule, kOutputDirection> {
 public:
  // typeName: "ADAT_OUT", or empty for one made from the count ("8OUT").
  GModule(const char* name, int32_t moduleNumber, const char* typeName);
  // "{slot, n}:" and each output's level, mute and polarity in braces.
  bool WriteParameters(ISetupTextWriter* writer) override;

 private:
  static constexpr int32_t kRows = 3;
};

}  // namespace OutN

namespace StandardIO {

// The templates are instantiated once, beside the members' definitions.
extern template class Std4Module<kInputDirection>;
extern template class Std4Module<kOutputDirection>;
extern template class CountedModule<InN::GModule, kInputDirection>;
extern template class CountedModule<OutN::GModule, kOutputDirection>;

// The type names the families are made with; an empty one is made from the
// channel count ("8IN").
inline constexpr char k4In4Out[] = "4IN4OUT";
inline constexpr char k4In4OutNew[] = "4IN4OUT_NEW";
inline constexpr char kAdatIn[] = "ADAT_IN";
inline constexpr char kAdatOut[] = "ADAT_OUT";
inline constexpr char kFromCount[] = "";

// The module factory's callback for family G: its module made from the
// name, the module number and TypeName, and set up from the statement's
// cursors.
template <class G, const char* TypeName>
bool CreateModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                  IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                  Ref<IGUIModule>* out) {
  const InOutCommon::GModule::SetupParam param{rest, body, setup, mapper, setupAction};
  return CreateObject<RCObject2<G, InOutCommon::GModule::SetupParam>>(param, out, name, moduleNumber, TypeName);
}

// The same for the STD4 families, which fix their own type name.
template <class G>
bool CreateModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                  IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                  Ref<IGUIModule>* out) {
  const InOutCommon::GModule::SetupParam param{rest, body, setup, mapper, setupAction};
  return CreateObject<RCObject2<G, InOutCommon::GModule::SetupParam>>(param, out, name, moduleNumber);
}

}  // namespace StandardIO
