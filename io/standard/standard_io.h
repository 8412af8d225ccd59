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
// OutN uses the first three output rows: its outputs have no GAIN name.
inline constexpr int32_t kOutNDescriptorCount = 3;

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

bool CreateGModule(const char* keyword, const char* name, int32_t moduleNumber,
                   const InOutCommon::GModule::SetupParam& param, Ref<IGUIModule>* out);

}  // namespace In4Out4

namespace Std4In {

class GModule : public InOutCommon::FamilyModule<GModule> {
 public:
  GModule(const char* name, int32_t moduleNumber);
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  InOutCommon::ChannelNameTable GetChannelNameTable() override;
  int32_t GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) override;
};

bool CreateGModule(const char* name, int32_t moduleNumber, const InOutCommon::GModule::SetupParam& param,
                   Ref<IGUIModule>* out);

}  // namespace Std4In

namespace Std4Out {

class GModule : public InOutCommon::FamilyModule<GModule> {
 public:
  GModule(const char* name, int32_t moduleNumber);
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  InOutCommon::ChannelNameTable GetChannelNameTable() override;
  int32_t GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) override;
};

bool CreateGModule(const char* name, int32_t moduleNumber, const InOutCommon::GModule::SetupParam& param,
                   Ref<IGUIModule>* out);

}  // namespace Std4Out

namespace InN {

class GModule : public InOutCommon::FamilyModule<GModule> {
 public:
  // An empty type name is made from the count: "8IN".
  GModule(const char* name, int32_t moduleNumber, const char* typeName);
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  InOutCommon::ChannelNameTable GetChannelNameTable() override;
  int32_t GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) override;

 protected:
  void OnParsed(const InOutCommon::ParamSet& params) override;

 private:
  std::string typeName_;
};

// typeName: "" for IN, "ADAT_IN" for ADAT_IN.
bool CreateGModule(const char* typeName, const char* name, int32_t moduleNumber,
                   const InOutCommon::GModule::SetupParam& param, Ref<IGUIModule>* out);

}  // namespace InN

namespace OutN {

class GModule : public InOutCommon::FamilyModule<GModule> {
 public:
  GModule(const char* name, int32_t moduleNumber, const char* typeName);
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  InOutCommon::ChannelNameTable GetChannelNameTable() override;
  int32_t GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) override;

 protected:
  void OnParsed(const InOutCommon::ParamSet& params) override;

 private:
  std::string typeName_;
};

bool CreateGModule(const char* typeName, const char* name, int32_t moduleNumber,
                   const InOutCommon::GModule::SetupParam& param, Ref<IGUIModule>* out);

}  // namespace OutN

// The module factory's callbacks, one per keyword of the I/O table.
bool Create4In4OutModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                         IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                         Ref<IGUIModule>* out);
bool Create4In4OutNewModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                            IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                            Ref<IGUIModule>* out);
bool CreateInModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                    IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                    Ref<IGUIModule>* out);
bool CreateAdatInModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                        IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                        Ref<IGUIModule>* out);
bool CreateOutModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                     IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                     Ref<IGUIModule>* out);
bool CreateAdatOutModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                         IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                         Ref<IGUIModule>* out);
bool CreateStd4InModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                        IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                        Ref<IGUIModule>* out);
bool CreateStd4OutModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                         IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                         Ref<IGUIModule>* out);
