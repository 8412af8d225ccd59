#pragma once
// The I/O module of the network audio card (COBRANET16): 0, 8 or 16
// channels each way, travelling in bundles of eight. Beyond its channels the
// module owns the card's network settings (address, system name, mode,
// master switch) and per bundle its number and, for transmit bundles, two
// small values. Changes of those settings go to the card as commands 90 to
// 114 while the master switch is on; what the card reports comes back
// through its event generators into the module's parameters.
//
//   Net{"Main", "Send"}(4): COBRANET (1, 8, 8, "Stage", 10.0.0.5,
//       00-00-00-00-00-00, "", 0, ON): {0, OFF}: ... :{-10, OFF, OFF}:{12,1}:{13,0,2};
//
// The body holds one label per bundle (receive bundles first); each label
// also names the bundle's channels: "Main">3>2 is input 3's MUTE.

#include <cstdint>
#include <string>

#include "io/inout_common/inout_common.h"
#include "io/io_card.h"
#include "io/param_writer_root.h"

struct IIOCard;
struct IUAP_Custom;
struct IUAP_List;
struct IUAP_OnOff;

namespace Cobranet {

// The kind of every card-setting writer of the module.
struct PW_Dummy {};

inline constexpr int32_t kMaxBundles = 2;
inline constexpr int32_t kBundleChannels = 8;
inline constexpr int32_t kMaxChannels = kMaxBundles * kBundleChannels;
// The channel numbers of names: inputs 1-16, outputs 17-32.
inline constexpr int32_t kFirstOutputNumber = kMaxChannels + 1;
// The write-back reads the system name into a buffer of this size.
inline constexpr int32_t kSystemNameSize = 200;

struct BundleRecord {
  int32_t number;
  int32_t second;
  int32_t third;
};

// The parsed MODULE statement: the channel records and the card settings.
struct ParamSetEx : InOutCommon::ParamSet {
  uint32_t address;  // a.b.c.d as (a << 24) | (b << 16) | (c << 8) | d
  std::string name;
  int32_t mode;  // 0 .. 2; 0 when not given
  uint8_t masterSwitch;  // on when not given
  int32_t receiveBundles;  // inputs / 8
  int32_t transmitBundles;  // outputs / 8
  BundleRecord receive[kMaxBundles];
  BundleRecord transmit[kMaxBundles];
};

// The rest of the statement after COBRANET; a fresh record is filled.
bool ParseSetupText(ConfigTextCursor* rest, ParamSetEx* out);

// How a writer turns a parameter value into what the card is sent.
enum class CommandForm : uint8_t {
  kPlain,     // the value's 32-bit word as it is
  kThreeWay,  // an index 0-2 through the table {0, 1, 2}; others are refused
  kText,      // the characters of a text, as the card's text command
};

// One card command per value, sent only while the gate is on.
bool CreateParamWriterForIOCardCmd2(IIOCard* card, uint32_t code, CommandForm form, IUAP_OnOff* gate,
                                    Ref<IParamWriter>* out);

// One value to each code of a run, in rising order.
struct CommandRun {
  uint32_t first;
  uint32_t last;
};
// The eight status codes of transmit bundle 1 and of transmit bundle 2.
extern const CommandRun TransmitStatusRuns[kMaxBundles];
bool CreateParamWriterForIOCardCmdRange(IIOCard* card, const CommandRun& run, CommandForm form, IUAP_OnOff* gate,
                                        Ref<IParamWriter>* out);

// The parameter words of the module itself, in FindParameter's order.
inline constexpr int32_t kParameterNameCount = 6;
extern const char* const CobranetParameterNames[kParameterNameCount];

extern const InOutCommon::FamilyShape CobranetShape;
inline constexpr int32_t kChannelDescriptorCount = 3;
extern const SetupParamDescriptor InputDescriptors[kChannelDescriptorCount];
extern const SetupParamDescriptor OutputDescriptors[kChannelDescriptorCount];
// Inputs 1-16 then outputs 1-16, inputs 1-8 then outputs 1-16, outputs
// 1-16: each supported pair of counts names a leading part of one of them.
extern const InOutCommon::ChannelNameEntry AllChannelNames[2 * kMaxChannels];
extern const InOutCommon::ChannelNameEntry EightInChannelNames[kBundleChannels + kMaxChannels];
extern const InOutCommon::ChannelNameEntry OutputOnlyChannelNames[kMaxChannels];

class GModule : public InOutCommon::FamilyModule<GModule> {
 public:
  // Module-level settings, by the set that holds them.
  enum Setting : int32_t { kIpAddress, kSystemName, kMode, kMasterSwitch, kSettingCount };
  // The three parameters of a bundle: its number, second and third value.
  enum BundlePart : int32_t { kNumber, kSecond, kThird, kBundlePartCount };
  // The statuses of each channel of a bundle: receive-valid, latency, bit
  // depth.
  static constexpr int32_t kStatusCount = 3;

  GModule(const char* name, int32_t moduleNumber, const char* typeName);
  ~GModule() override;

  // GUIModule
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  // "n>1" / "n>2" with the channel's number (inputs 1-16, outputs 17-32);
  // channel counts inputs first. The texts live in static buffers that the
  // next call overwrites.
  int32_t GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) override;

  // IGUIModule
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser,
                     Ref<IUserAccessibleParameter>* uap) override;
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  bool UpdateAllParameters() override;
  bool WriteSetup(ISetupTextWriter* writer) override;

  // InOutCommon::GModule
  bool Initialize(const SetupParam& param) override;
  bool AfterQuantize(IQuantizeHelper* helper) override;
  // The label of the channel's bundle, channels counted inputs first.
  const char* GetChannelLabel(int32_t channel) override;
  InOutCommon::ChannelNameTable GetChannelNameTable() override;
  bool RegisterChannelShortcuts(IModuleSetup* setup) override;
  int32_t GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) override;

  // The set of a setting; null before initialisation.
  IProcessingParameterSet* GetSettingSet(Setting which) const;
  // The set of a part of a bundle (direction kInputDirection for receive
  // bundles); null for a part the bundle does not have.
  IProcessingParameterSet* GetBundleSet(int32_t direction, int32_t bundle, BundlePart part) const;
  // The status parameter of a bundle's channel; null where none was made.
  IUAP_List* GetChannelStatus(int32_t direction, int32_t bundle, int32_t channel, int32_t status) const;
  int32_t GetBundleCount(int32_t direction) const;

 private:
  struct BundleEntry {
    Ref<IProcessingParameterSet> parts[kBundlePartCount];
    Ref<IUAP_List> status[kBundleChannels][kStatusCount];
  };
  struct BundleBlock {
    int32_t count = 0;
    BundleEntry entries[kMaxBundles];
  };

  const BundleBlock& Block(int32_t direction) const { return direction == kInputDirection ? receive_ : transmit_; }
  bool KeepCard(IModuleSetup* setup);
  bool CreateControlParameters(const ParamSetEx& record);
  bool CreateBundleParameters(int32_t direction, const BundleRecord* records, int32_t firstChannel, int32_t* label);
  bool NameParameter(IUserAccessibleParameter* uap, const char* part, int32_t label);
  bool NameSet(IProcessingParameterSet* set, const char* part, int32_t label);
  bool ConnectCardSource(const char* generator, const char* source, IAction* action);
  bool AddWriter(IProcessingParameterSet* set, uint32_t code, CommandForm form);
  bool ConnectBundleSources(int32_t direction, int32_t bundle);
  int32_t LabelCount() const { return receive_.count + transmit_.count; }

  std::string typeName_;
  Ref<IUAP_Custom> systemDescription_;
  Ref<IUAP_Custom> macAddress_;
  Ref<IUAP_Custom> reportedAddress_;
  Ref<IProcessingParameterSet> settings_[kSettingCount];
  BundleBlock transmit_;
  BundleBlock receive_;
  Ref<IIOCard> card_;
};

bool CreateGModule(const char* name, int32_t moduleNumber, const InOutCommon::GModule::SetupParam& param,
                   Ref<IGUIModule>* out);

}  // namespace Cobranet

// The module factory's callback for COBRANET.
bool CreateCobranetModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                          IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                          Ref<IGUIModule>* out);
