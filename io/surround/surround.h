#pragma once
// The I/O module of the surround decoder card: eight decoded input channels
// and no outputs. Beyond the channel levels of every I/O module it owns the
// decoder's controls: six settings it sends to the card as commands 80-85
// (input selection, system-tune mode, playback source, playback channel,
// system-tune mute, X-curve) and three states the card reports back through
// its event generators (input format, room type, X-curve).
//
//   Theater{"Main", "R", "C", "LFE", "LS", "RS", "BL", "BR"}(4):
//     SURROUND (2): {A, N, S, 0, 0, 0, -10, -3, -3, 0, 0, F, B, OFF, L, L, ON, F};
//
// binds to the decoder card in slot 2 with automatic input selection, the
// eight levels, system-tune mode off, playback source L, playback channel L,
// system-tune mute on and X-curve off. The values after the eighth level
// may be left out.

#include <cstdint>
#include <string>

#include "dspbuild/setup_param_descriptor.h"
#include "io/inout_common/inout_common.h"
#include "io/param_writer_root.h"

struct IIOCard;
struct IParamWriter;
struct IUAP_List;

namespace Surround {

// The parsed parameters: the common record of an I/O module and the
// decoder's values.
struct ParamSetEx {
  InOutCommon::ParamSet io;
  int32_t inputSelection;  // 0 optical, 1 coaxial, 2 automatic
  int32_t inputType;       // read, not used: the card reports the format
  int32_t roomType;        // read, not used: the card reports it
  int32_t spare;           // never read or written
  int32_t fixed12;         // only F (0) is accepted
  int32_t fixed13;         // only B (0) is accepted
  uint8_t sysTuneOn;
  int32_t playbackSource;   // 0-3
  int32_t playbackChannel;  // 0-7
  uint8_t mute;             // system-tune mute
  int32_t xCurve;           // 0 off, 1 on, 2 automatic
};

// The module's control sets, by place.
enum Control : int32_t {
  kInputSelection = 0,   // list 0-3, command 80
  kInputFormat = 1,      // list 0-65535, "Format" generator
  kRoomType = 2,         // list 0-65535, "RoomType" generator
  kSysTuneMode = 3,      // on/off, command 81
  kPlaybackSource = 4,   // list 0-3, command 82
  kPlaybackChannel = 5,  // list 0-7, command 83
  kSysTuneMute = 6,      // on/off, command 84
  kXCurve = 7,           // list 0-2, command 85
  kControlCount = 8,
};
// Where a table row points that names no control: the level of an input
// channel (set 1 of its channel object).
inline constexpr int32_t kTargetLevel = 16;

inline constexpr int32_t kChannels = 8;
inline constexpr int32_t kFieldMask = InOutCommon::kFieldInputLevel | InOutCommon::kFieldInputMute |
                                      InOutCommon::kFieldInputPolarity;

// The 18 values of the statement, read by ParseSetupParameters. Set index
// is a Control, kTargetLevel (rows 3-10, channel = row - 3) or
// kSetNoParameter (the fixed values of rows 11 and 12).
inline constexpr int32_t kSetupEntryCount = 18;
inline constexpr int32_t kFirstLevelEntry = 3;
extern const SetupParamDescriptor SurroundSetupTable[kSetupEntryCount];

// The module's own parameter names, which differ from the statement's.
struct ParameterName {
  const char* aliases;
  int32_t target;   // a Control or kTargetLevel
  int32_t channel;  // of a level
  int32_t kind;     // kUapKind*
};
inline constexpr int32_t kParameterNameCount = 16;
extern const ParameterName SurroundParameterNames[kParameterNameCount];

// The slot group, one optional punctuation character and the value group.
bool ParseSetupText(ConfigTextCursor* text, ParamSetEx* out);

// --- card commands ----------------------------------------------------------------

// The kind tag of the card-command writers.
struct PW_Dummy {};

// The command value of the 32-bit word a set hands its writer; false when
// the word has no command value (an index beyond the command's table).
using IOCardCmdValueCnv = bool (*)(const void* value, uint32_t size, uint32_t* command);
bool IOCardCmdValueCnv_InputSel(const void* value, uint32_t size, uint32_t* command);
bool IOCardCmdValueCnv_SysTune_Mode(const void* value, uint32_t size, uint32_t* command);
bool IOCardCmdValueCnv_SysTune_PlaybackSrc(const void* value, uint32_t size, uint32_t* command);
bool IOCardCmdValueCnv_SysTune_PlaybackCh(const void* value, uint32_t size, uint32_t* command);
bool IOCardCmdValueCnv_SysTune_Mute(const void* value, uint32_t size, uint32_t* command);
bool IOCardCmdValueCnv_SysTune_XCurve(const void* value, uint32_t size, uint32_t* command);

// Turns a parameter value into one card command. The answer is the card's:
// 0 (false) while no host is attached.
class ParamWriterForIOCardCmd : public RCObjectRootEx<RCObjectSingleThreadModel>,
                                public ParamWriterRoot<PW_Dummy> {
 public:
  ParamWriterForIOCardCmd(IIOCard* card, uint32_t code, IOCardCmdValueCnv converter);
  bool WriteTyped(PW_Dummy*, const void* value, uint32_t size, int32_t flag) override;

 protected:
  ~ParamWriterForIOCardCmd() override;

 private:
  Ref<IIOCard> card_;
  uint32_t code_;
  IOCardCmdValueCnv converter_;
};

template <uint32_t Code, IOCardCmdValueCnv Converter>
class ParamWriterForIOCardCmd_Template : public ParamWriterForIOCardCmd {
 public:
  explicit ParamWriterForIOCardCmd_Template(IIOCard* card) : ParamWriterForIOCardCmd(card, Code, Converter) {}
};

template <uint32_t Code, IOCardCmdValueCnv Converter>
bool CreateParamWriterForIOCardCmd(IIOCard* card, Ref<IParamWriter>* out) {
  if (!card) return false;
  Ref<ParamWriterRoot<PW_Dummy>> made;
  if (!CreateObject<RCObject2Ex<ParamWriterForIOCardCmd_Template<Code, Converter>>>(NullStruct{}, &made, card)) {
    return false;
  }
  *out = made->GetWriterFace();
  return true;
}

// The writers the module makes at quantize time, one per commanded set.
struct CardWriterRow {
  Control set;
  bool (*create)(IIOCard* card, Ref<IParamWriter>* out);
};
inline constexpr int32_t kCardWriterCount = 6;
extern const CardWriterRow CardWriterTable[kCardWriterCount];

// --- the design module -------------------------------------------------------------

class GModule : public InOutCommon::GModule {
 public:
  GModule(const char* name, int32_t moduleNumber, const char* typeName);
  ~GModule() override;

  // GUIModule
  bool WriteParameters(ISetupTextWriter* writer) override;
  int32_t GetTypeName(char* buffer, int32_t size) override;
  bool CreateParameters() override;

  // IGUIModule
  bool FindParameter(const char* path, Ref<ICustomParamParser>* parser,
                     Ref<IUserAccessibleParameter>* uap) override;
  bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) override;
  bool UpdateAllParameters() override;
  bool WriteSetup(ISetupTextWriter* writer) override;

  // InOutCommon::GModule
  bool Initialize(const SetupParam& param) override;
  bool AfterQuantize(IQuantizeHelper* helper) override;
  InOutCommon::ChannelNameTable GetChannelNameTable() override;
  bool RegisterChannelShortcuts(IModuleSetup* setup) override;
  int32_t GetChannelDescriptors(int32_t direction, const SetupParamDescriptor** table) override;
  bool SetInputChannel(int32_t index, InputCardParamAndMeter* channel) override;
  InputCardParamAndMeter* GetInputChannel(int32_t index) override;
  bool SetOutputChannel(int32_t, OutputCardParamAndMeter*) override { return false; }
  OutputCardParamAndMeter* GetOutputChannel(int32_t) override { return nullptr; }

  // The input selection and the eight levels of a record as one action.
  bool CreateSetupActions(const ParamSetEx& record, Ref<IAction>* out);
  // Performs that action at once, as a module setup does; offered.
  bool ApplySetupRecord(const ParamSetEx& record);

  IProcessingParameterSet* GetControlSet(Control control) const;
  // The list that follows the card's X-curve reports.
  IUAP_List* GetXCurveListener() const { return xCurveListener_.get(); }

 protected:
  // The setup action holds the whole surround record; Initialize makes it.
  bool MakeSetupAction(const InOutCommon::ParamSet&, Ref<IAction>*) override { return false; }

 private:
  bool CreateControlSets(const ParamSetEx& record);
  // The parameter a table row names: a control's or a channel's level.
  IUserAccessibleParameter* TargetOf(int32_t target, int32_t channel) const;
  bool AttachStatusListener(const char* name, IUAP_List* parameter);
  // Takes the card writers off their sets.
  void DetachWriters();

  Ref<InputCardParamAndMeter> channels_[InOutCommon::kMaxChannels];
  std::string typeName_;
  Ref<IProcessingParameterSet> controls_[kControlCount];
  Ref<IUAP_List> xCurveListener_;
  Ref<IIOCard> card_;
  Ref<IParamWriter> writers_[kCardWriterCount];
};

}  // namespace Surround

// The module factory's callback for "SURROUND".
bool CreateSurroundModule(const char* name, ConfigTextCursor* body, int32_t moduleNumber, ConfigTextCursor* rest,
                          IModuleSetup* setup, IIOCardModuleMapper* mapper, Ref<IAction>* setupAction,
                          Ref<IGUIModule>* out);
