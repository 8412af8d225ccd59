#pragma once
// The GPO module: a design's control over the eight output pins of a GPIO
// card. Each pin is an on/off parameter named "1" .. "8" under the module;
// a change sends the pin's card command (10 + pin, value 1 or 0) to the
// card. The module has no terminals and no DSP code: its DSP-side module
// takes part in the build with the dummy builder and adds no figures.
//
//   Pins(7): GPO (2): {ON, OFF, O, F, 1, 0, On, Off};
//
// binds to the second GPIO slot (slot 9) with pins 1, 3, 5 and 7 on.

#include <cstdint>

#include "control/bulk_setup_action.h"
#include "dspbuild/gui_module.h"
#include "dspbuild/param_and_meter.h"
#include "dspbuild/param_module.h"
#include "dspbuild/quantize_module.h"
#include "dspbuild/setup_param_descriptor.h"
#include "io/gpo_param_writer.h"

struct IIOCard;
struct IIOCardModuleMapper;

namespace GPO {

// The parsed parameter text.
struct ParamSet {
  int32_t pinCardIndex;          // GPIO slot number of the text minus 1
  uint8_t pins[kGpioPinCount];  // initial states, 1 on
};

// "1" .. "8": pin i is set i, on/off byte i of ParamSet::pins.
extern const SetupParamDescriptor SetupParamTable[kGpioPinCount];

inline constexpr int32_t kGroupingType = 28;
inline constexpr int32_t kQModuleType = 60;

// A bracket group starting with the slot number 1 .. 8, ':', and a bracket
// group of eight on/off words, each optionally followed by one punctuation
// character. False when any of it is missing.
bool ParseGPOText(ConfigTextCursor* text, ParamSet* out);

struct IParamWriterSetup : IUnknown {
  virtual bool AttachToParameterSet(IProcessingParameterSet* set) = 0;

 protected:
  ~IParamWriterSetup() = default;
};

// A writer that listens to one parameter set once it is attached, and
// leaves it again when detached or destroyed.
class ParamWriterBase3 : public RCObjectRootEx<RCObjectSingleThreadModel>,
                         public InterfaceImpl<IParamWriter, IParamWriterSetup> {
 public:
  ~ParamWriterBase3() override;

  bool GetMergeKeyOnOff(bool, Ref<IUnknown>*) override { return false; }
  bool GetMergeKeyAnalog(float, Ref<IUnknown>*) override { return false; }
  bool GetMergeKeyList(uint16_t, Ref<IUnknown>*) override { return false; }
  // Replaces an earlier attachment.
  bool AttachToParameterSet(IProcessingParameterSet* set) override;
  // The set and the writer hold each other while attached; the owner of the
  // writer breaks that here when it goes.
  void Detach();

 private:
  Ref<IProcessingParameterSet> set_;
};

// Sends pin's command to the card whenever its set changes.
class ParamWriterForGPOPin : public ParamWriterBase3 {
 public:
  ParamWriterForGPOPin(IIOCard* card, int32_t pin);
  ~ParamWriterForGPOPin() override;

  // The card's answer does not matter: the pin follows the next change.
  bool Write(const void* value, uint32_t size, int32_t flag) override;

 private:
  Ref<IIOCard> card_;
  int32_t pin_;
};

// The eight pin sets, the card and the pins' writers.
class ParamAndMeter : public ParamAndMeterBase {
 public:
  explicit ParamAndMeter(IIOCard* card);
  ~ParamAndMeter() override;

  // One on/off set per pin with its initial state, and its writer.
  bool Init(const ParamSet& params);
  int32_t GetGroupingType() override { return kGroupingType; }
  ParamWriterForGPOPin* GetWriter(int32_t pin) const { return writers_[pin].get(); }

 private:
  Ref<IIOCard> card_;
  Ref<ParamWriterForGPOPin> writers_[kGpioPinCount];
};

// What the creator hands the module.
struct CreateParam {
  ConfigTextCursor* rest;  // after the type keyword
  IModuleSetup* setup;
  IIOCardModuleMapper* mapper;
  Ref<IAction>* setupAction;
};

class GModule : public ParamModule<ParamAndMeter> {
 public:
  GModule(const char* name, const char* label, int32_t moduleNumber);
  ~GModule() override;

  // Parses, binds to the GPIO card of the slot and attaches to the slot.
  bool Init(const CreateParam& param);

  // GUIModule: the creator does the set-up itself.
  bool Setup(ConfigTextCursor&, IModuleSetup*, Ref<IAction>*) override { return false; }
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;
  int32_t GetLevelMuteNames(uint32_t, const char**, const char**) override { return 0; }

  // IGUIModule
  bool Quantize(IQuantizeHelper* helper) override;
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser,
                     Ref<IUserAccessibleParameter>* uap) override;
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;

  int32_t GetSlot() const { return slot_; }

 private:
  bool BindToCard(const ParamSet& params, IModuleSetup* setup, Ref<IIOCard>* card);

  int32_t slot_ = 0;
};

// The DSP-side module: type 60, no DSP code.
class QModule : public QuantizeModule {
 public:
  using QuantizeModule::QuantizeModule;
  int32_t GetType() override { return kQModuleType; }
  bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) override;
};

}  // namespace GPO

// The module factory's callback for "GPO".
bool CreateGPOModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                     IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                     Ref<IGUIModule>* out);
