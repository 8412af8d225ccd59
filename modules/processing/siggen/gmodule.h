#pragma once
// The design modules of a SIGGENERATOR statement, one class per kind. Their
// parameters follow the class's table: "1" is the type; a sine has "1>1",
// "1>2" and "1>3" (frequency, gain, mute); a noise has its gain and mute
// under both "2>1"/"2>2" and "3>1"/"3>2"; a sweep has "4>1" to "4>4" (gain,
// fast, repeat, trigger).

#include <cstdint>
#include <string>

#include "config/name.h"
#include "control/message_formatter.h"
#include "dspbuild/gui_module.h"
#include "modules/processing/siggen/param_and_meter.h"
#include "modules/processing/siggen/tables.h"

namespace SignalGenerator {

// "{kind}" and a separator, then "{values}" of that kind; text after the
// values is not read. Values are not range-checked here.
bool ParseSetupText(ConfigTextCursor& text, ParamSet* out);

// What a module's set-up gets from the create callback: the parsed record
// and where its setup action goes.
struct SetupParamEx {
  ParamSet record;
  Ref<IAction>* setupAction = nullptr;
};

class GModule_Base : public GUIModule {
 public:
  using GUIModule::GUIModule;

  // Parameters, output "B1", parameter names and the setup action from the
  // parsed record.
  bool Init(const SetupParamEx& setup);

  // The create callback sets the module up, not the MODULE loader.
  bool Setup(ConfigTextCursor&, IModuleSetup*, Ref<IAction>*) override { return false; }
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override;
  int32_t GetGroupingType() override;
  // One channel per row of the level/mute table; an empty place gives null.
  int32_t GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) override;
  // The parameters wrapped so that their messages read as the row says.
  int32_t GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                       Ref<IUserAccessibleParameter>* mute) override;

  bool Quantize(IQuantizeHelper* helper) override;
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) override;
  // A SIGGENERATOR text of a kind the class takes.
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  bool UpdateAllParameters() override;

  // The class's level/mute rows; their number.
  virtual int32_t GetLevelMuteTable(const LevelMuteRow** rows);
  // Sets every parameter of the table from the record.
  bool ApplySetupRecord(const ParamSet& record);

  ParamAndMeter_Base* Params() const { return params_.get(); }

  virtual ~GModule_Base() = default;

 protected:
  virtual bool MakeParameters(const ParamSet& record) = 0;
  virtual bool MakeQModule(Ref<IQuantizedModule>* out) = 0;
  // The steps after the output exists; the sine's and the sweep's order.
  virtual bool FinishSetup(const SetupParamEx& setup);
  bool MakeSetupAction(const SetupParamEx& setup);
  const GeneratorClass& Kind() const { return params_->Kind(); }

  // Made only by the noise module.
  Ref<IMessageFormatter> typeFormatter_;
  Ref<ParamAndMeter_Base> params_;
};

class GModule_Sin : public GModule_Base {
 public:
  using GModule_Base::GModule_Base;
  int32_t GetLevelMuteTable(const LevelMuteRow** rows) override;

 protected:
  bool MakeParameters(const ParamSet& record) override;
  bool MakeQModule(Ref<IQuantizedModule>* out) override;
};

class GModule_Noise : public GModule_Base {
 public:
  using GModule_Base::GModule_Base;

  // The noise parameters' names: gain and mute read "Gen>2>1" and "Gen>2>2"
  // while the type is white noise, "Gen>3>1" and "Gen>3>2" while it is pink.
  class UapNameResolver2 : public RCObjectRootEx<RCObjectSingleThreadModel>, public IName2 {
   public:
    UapNameResolver2(IName2* moduleName, IUAP_List* type, const char* suffix)
        : moduleName_(moduleName), type_(type), suffix_(suffix) {}

    uint8_t GetFlag(uint32_t index) override { return moduleName_->GetFlag(index); }
    // The module's name, '>', the digit of the current type and the suffix;
    // -1 when that and its NUL do not fit.
    int32_t GetName(uint32_t index, char* buffer, int32_t size) override;

    virtual ~UapNameResolver2() = default;

   private:
    Ref<IName2> moduleName_;
    Ref<IUAP_List> type_;
    std::string suffix_;
  };

  bool CreateParameters() override;
  // White or pink by the current type; no rows when it cannot be read.
  int32_t GetLevelMuteTable(const LevelMuteRow** rows) override;

 protected:
  bool MakeParameters(const ParamSet& record) override;
  bool MakeQModule(Ref<IQuantizedModule>* out) override;
  // The setup action before the names, then the type formatter.
  bool FinishSetup(const SetupParamEx& setup) override;

 private:
  bool NameNoiseParameter(const char* path, IName2* moduleName, IUAP_List* type, const char* suffix);
};

class GModule_Sweep : public GModule_Base {
 public:
  using GModule_Base::GModule_Base;
  int32_t GetLevelMuteTable(const LevelMuteRow** rows) override;

 protected:
  bool MakeParameters(const ParamSet& record) override;
  bool MakeQModule(Ref<IQuantizedModule>* out) override;
};

bool CreateUapNameResolver2(IName2* moduleName, IUAP_List* type, const char* suffix, Ref<IName2>* out);

}  // namespace SignalGenerator
