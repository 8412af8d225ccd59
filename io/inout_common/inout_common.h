#pragma once
// The common base of every I/O module family. An I/O module stands for the
// audio channels of one card: its output terminals are the card's inputs
// (signals entering the processor), its input terminals the card's outputs.
// The base reads the channel records of the MODULE statement and the channel
// labels of its body, binds to the audio card in its slot and takes global
// channel numbers for the card's channels, makes one channel object per
// channel, names the channel parameters ("IN2>GAIN", "2>2", or the label,
// '>', GAIN), and splits into one DSP input or output module per channel
// when the design is quantized. A family fixes its type keyword, its channel
// counts, the fields of its records and its channel-name table.

#include <cstdint>
#include <string>

#include "control/bulk_setup_action.h"
#include "dspbuild/gui_module.h"
#include "dspbuild/setup_param_descriptor.h"
#include "io/inout_common/card_channel.h"
#include "io/io_card.h"

struct IIOCardModuleMapper;
struct IQuantizeHelper;

namespace InOutCommon {

// Channels per direction an I/O module can have.
inline constexpr int32_t kMaxChannels = 32;

// Bits of a family's field mask: the fields its channel records hold.
enum ChannelField : int32_t {
  kFieldInputType = 0x001,
  kFieldInputGain = 0x002,
  kFieldInputLevel = 0x004,
  kFieldInputMute = 0x008,
  kFieldInputPhantom = 0x010,
  kFieldInputPolarity = 0x020,
  kFieldOutputGain = 0x100,
  kFieldOutputLevel = 0x200,
  kFieldOutputMute = 0x400,
  kFieldOutputPolarity = 0x800,
};

struct InputChannelSetup {
  int32_t fieldMask;  // the low byte of the family's mask
  uint8_t microphone;
  float gain;
  float level;
  uint8_t mute;
  uint8_t phantom;
  uint8_t polarity;
};

struct OutputChannelSetup {
  int32_t fieldMask;  // the family's mask without its low byte
  float gain;
  float level;
  uint8_t mute;
  uint8_t polarity;
};

// The parsed parameters of an I/O module.
struct ParamSet {
  int32_t slot;  // 0 .. 7; the text gives 1 .. 8
  int32_t inputs;
  int32_t outputs;
  InputChannelSetup in[kMaxChannels];
  OutputChannelSetup out[kMaxChannels];
};

// The channel descriptor tables; OutN uses the first three output rows.
inline constexpr int32_t kInputDescriptorCount = 6;
inline constexpr int32_t kOutputDescriptorCount = 4;
extern const SetupParamDescriptor InputChannelDescriptors[kInputDescriptorCount];
extern const SetupParamDescriptor OutputChannelDescriptors[kOutputDescriptorCount];

// One channel a module can be asked for by name.
struct ChannelNameEntry {
  const char* aliases;  // "1\nIN1"
  uint16_t direction;   // kInputDirection or kOutputDirection
  uint16_t index;       // within its direction
};

struct ChannelNameTable {
  const ChannelNameEntry* first;
  const ChannelNameEntry* end;
  int32_t Count() const { return static_cast<int32_t>(end - first); }
};

// "1\nIN1" .. "32\nIN32" (inputs 0 to 31) and "1\nOUT1" .. "32\nOUT32".
extern const ChannelNameEntry InputChannelNames[kMaxChannels];
extern const ChannelNameEntry OutputChannelNames[kMaxChannels];

// The entry a channel part names (an exact form first, else the first entry
// it begins), or -1.
int32_t FindChannelEntry(const ChannelNameEntry* entries, int32_t count, const char* name, bool plain);

// How a family's statement reads: the slot group, the channel counts and
// the fields of its records.
struct FamilyShape {
  bool countInSlotGroup;  // "(slot, n)": n channels of the one direction it has
  int32_t inputs;         // fixed counts; with countInSlotGroup, 1 marks the direction of n
  int32_t outputs;
  int32_t fieldMask;
  int32_t maxInputs;  // checked after parsing
  int32_t maxOutputs;
};

// The slot group, one punctuation character and the channel records.
bool ParseIOModuleText(ConfigTextCursor* text, const FamilyShape& shape, ParamSet* params);
// The channel records after the slot group; slot and counts are set.
bool ParseIOChannelRecords(ConfigTextCursor* text, int32_t fieldMask, ParamSet* params);

class GModule : public GUIModule {
 public:
  // What the module factory hands a family's creator.
  struct SetupParam {
    ConfigTextCursor* rest;  // after the type keyword
    ConfigTextCursor* body;  // the braced body: the channel labels
    IModuleSetup* setup;
    IIOCardModuleMapper* mapper;
    Ref<IAction>* setupAction;
  };

  GModule(const char* name, int32_t moduleNumber, const FamilyShape& shape);
  ~GModule() override;

  // The creatable wrapper's second step.
  bool Init(const SetupParam& param) { return Initialize(param); }

  // GUIModule: I/O modules are set up through Initialize only.
  bool Setup(ConfigTextCursor&, IModuleSetup*, Ref<IAction>*) override { return false; }
  bool CreateParameters() override;
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>*) override { return false; }
  int32_t GetGroupingType() override { return 0; }
  // "n>3" / "n>4" for input channel n, "n>1" / "n>2" for an output, counting
  // inputs first; the count is inputs + outputs. The texts live in static
  // buffers that the next call overwrites.
  int32_t GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) override;

  // IGUIModule
  bool Quantize(IQuantizeHelper* helper) override;
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser,
                     Ref<IUserAccessibleParameter>* uap) override;
  bool GetMeterInfo(Ref<IMeterInfo>* out) override;
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  bool UpdateAllParameters() override;
  bool WriteSetup(ISetupTextWriter* writer) override;
  bool CreateGroupingInfos(int32_t groupWord, int32_t mainUnit, const ConfigTextCursor& text,
                           Ref<IEnumGroupingInfos>* out) override;
  bool CreateCustomEntry(const ConfigTextCursor& text, Ref<IMirelCustomEntry>* out) override;

  virtual bool Initialize(const SetupParam& param);
  virtual bool BeforeQuantize(IQuantizeHelper*) { return true; }
  virtual bool AfterQuantize(IQuantizeHelper*) { return true; }
  // Label place channel, counting inputs first; "" when none.
  virtual const char* GetChannelLabel(int32_t channel);
  virtual ChannelNameTable GetChannelNameTable() = 0;
  virtual bool RegisterChannelShortcuts(IModuleSetup* setup);
  // The descriptor table of a direction and its row count; 0 for a
  // direction the family does not have.
  virtual int32_t GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) = 0;
  // The channel objects within the family's range; outside it the setter
  // fails and the getter answers null.
  virtual bool SetInputChannel(int32_t index, InputCardParamAndMeter* channel);
  virtual InputCardParamAndMeter* GetInputChannel(int32_t index);
  virtual bool SetOutputChannel(int32_t index, OutputCardParamAndMeter* channel);
  virtual OutputCardParamAndMeter* GetOutputChannel(int32_t index);

  int32_t GetSlot() const { return slot_; }
  int32_t GetInputCount() const { return inputs_; }
  int32_t GetOutputCount() const { return outputs_; }
  int32_t GetChannelCount(int32_t direction) const { return direction == kInputDirection ? inputs_ : outputs_; }
  const FamilyShape& GetShape() const { return shape_; }

 protected:
  // Families whose type name depends on the parsed counts set it here,
  // between the count checks and the labels.
  virtual void OnParsed(const ParamSet&) {}
  // The family's setup action holding a copy of the record.
  virtual bool MakeSetupAction(const ParamSet& params, Ref<IAction>* out) = 0;

  // The value texts of one channel through a descriptor table; false for a
  // missing channel.
  bool WriteChannelValues(ISetupTextWriter* writer, int32_t direction, int32_t index,
                          const SetupParamDescriptor* table, int32_t count);
  // Every channel of a direction as "{values}", ':' after each but the last
  // (after the last too when lastSeparated).
  bool WriteBracedRecords(ISetupTextWriter* writer, int32_t direction, const SetupParamDescriptor* table,
                          int32_t count, bool lastSeparated);
  // The type name into buffer; -1 when it is not shorter than size.
  static int32_t CopyTypeName(const std::string& name, char* buffer, int32_t size);

  bool BindToCard(const ParamSet& params, IModuleSetup* setup);
  bool CreateChannelSetActions(const ParamSet& params, Ref<IAction>* out);
  // The level-and-mute set of channel n, counting inputs first.
  IProcessingParameterSet* LevelMuteSet(int32_t channel);
  // The steps of Initialize that a family with its own initialisation runs.
  bool ReadChannelLabels(ConfigTextCursor* body, int32_t count);
  bool AttachToConfiguration(IModuleSetup* setup, IIOCardModuleMapper* mapper);

 private:
  bool CreateChannelName(const ChannelNameEntry& entry, int32_t place, Ref<IName2>* out);
  ParamAndMeterBase* ChannelOf(const ChannelNameEntry& entry);

  const FamilyShape& shape_;
  std::string labels_[2 * kMaxChannels];
  int32_t slot_ = 0;
  int32_t inputs_ = 0;
  int32_t outputs_ = 0;
  Ref<InputCardParamAndMeter> inputChannels_[kMaxChannels];
  Ref<OutputCardParamAndMeter> outputChannels_[kMaxChannels];
};

// A family's module: the setup action it hands out keeps the family class.
template <class Family>
class FamilyModule : public GModule {
 public:
  using GModule::GModule;

 protected:
  bool MakeSetupAction(const ParamSet& params, Ref<IAction>* out) override;
};

template <class Family>
bool FamilyModule<Family>::MakeSetupAction(const ParamSet& params, Ref<IAction>* out) {
  return ::CreateBulkSetupAction<Family, ParamSet, IGUIModule>(static_cast<IGUIModule*>(this),
                                                               static_cast<Family*>(this), params, out);
}

}  // namespace InOutCommon
