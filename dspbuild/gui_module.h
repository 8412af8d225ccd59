#pragma once
// The base of every family's design module (its "GModule"): one MODULE
// statement with its name, number and label, its terminals, and the defaults
// a family may keep.

#include <cstdint>
#include <string>

#include "dspbuild/module_root.h"
#include "config/config_text_cursor.h"
#include "config/enumerator.h"

struct IName2;
struct IModuleSetup;
struct IMirelCustomEntry;

// The custom-panel entry of a whole module.
struct IMirelCustomEntry : IUnknown {
  virtual int32_t GetLabel(char* buffer, int32_t size) = 0;
  virtual int32_t GetLevelMute(uint32_t channel, Ref<IUserAccessibleParameter>* level,
                               Ref<IUserAccessibleParameter>* mute) = 0;
};

class GUIModule : public RCObjectRootEx<RCObjectSingleThreadModel>, public Module<IGUIModule> {
 public:
  // What a family's creator hands its design module.
  struct SetupParam {
    ConfigTextCursor text;
    IModuleSetup* setup = nullptr;
    Ref<IAction>* setupAction = nullptr;
  };

  GUIModule(const char* name, const char* label, int32_t moduleNumber);
  ~GUIModule() override;

  // Run by every family's creator right after construction.
  bool Initialize(SetupParam& param);
  // The creatable wrapper's second step for families set up through
  // Initialize; other set-up values keep the plain one.
  using RCObjectRootEx::Init;
  bool Init(const SetupParam& param) {
    SetupParam copy = param;
    return Initialize(copy);
  }

  // The family's part.
  virtual bool Setup(ConfigTextCursor& parameterText, IModuleSetup* setup, Ref<IAction>* setupAction) = 0;
  virtual bool WriteParameters(ISetupTextWriter* writer) = 0;
  virtual int32_t GetTypeName(char* buffer, int32_t size) = 0;
  virtual bool CreateParameters() = 0;
  virtual bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) = 0;
  virtual int32_t GetGroupingType() = 0;
  // The label when there is one, else the name; at most size - 1 characters,
  // terminated; the length.
  virtual int32_t GetDisplayName(char* buffer, int32_t size);
  // Number of channels with a level and a mute; 0 when channel is out of
  // range.
  virtual int32_t GetLevelMuteNames(uint32_t channel, const char** levelPath, const char** mutePath) = 0;
  virtual int32_t GetLevelMute(int32_t channel, Ref<IUserAccessibleParameter>* level,
                               Ref<IUserAccessibleParameter>* mute);

  // IGUIModule defaults.
  int32_t GetModuleId() override { return moduleNumber_; }
  const char* GetLabel() override { return label_.c_str(); }
  bool GetMeterInfo(Ref<IMeterInfo>*) override { return false; }
  bool WriteSetup(ISetupTextWriter* writer) override;
  bool CreateGroupingInfos(int32_t a, int32_t b, const ConfigTextCursor& text,
                           Ref<IEnumGroupingInfos>* out) override;
  bool CreateCustomEntry(const ConfigTextCursor& text, Ref<IMirelCustomEntry>* out) override;

  bool IsHighQ() const { return highQ_; }
  // Gives the module's terminals to its DSP module and registers that with
  // the build.
  bool HandOverTo(IQuantizedModule* module, IQuantizeHelper* helper);
  bool GetNameObject(Ref<IName2>* out);
  bool CreateChildName(const char* suffix, Ref<IName2>* out);

  // The characters of alias before its first line feed, terminated; their
  // number, or -1 as soon as the terminator would not fit.
  static int32_t CopyFirstKeyword(const char* alias, char* buffer, int32_t size);

  HRESULT InternalQueryInterface(const IID&, void**) { return E_NOINTERFACE; }

 protected:
  void SetLabel(const char* label) { label_ = label ? label : ""; }

 private:
  bool MakeName(const char* suffix, Ref<IName2>* out);

  Ref<IName2> nameObject_;
  int32_t moduleNumber_;
  std::string label_;
  bool highQ_ = true;
};

// The module factory's callback for a processing family whose design module
// Family is made from (name, label, module number) and set up through
// GUIModule::Initialize with the parameter text after the type word. The
// module and its setup action are handed out together, or neither; no text
// makes nothing.
template <class Family>
bool CreateGUIModuleOf(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                       IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  if (!text) return false;
  // The setup action holds the module: it goes out only with a module that
  // was made in full.
  Ref<IAction> action;
  GUIModule::SetupParam param;
  param.text = *text;
  param.setup = setup;
  param.setupAction = &action;
  if (!CreateObject<RCObject2<Family, GUIModule::SetupParam>>(param, out, name, label, moduleNumber)) return false;
  if (setupAction) *setupAction = std::move(action);
  return true;
}
