#pragma once
// The faces of modules as the configuration and the build see them: named
// objects with input and output terminals; design modules (one per MODULE
// statement) quantize into DSP-side modules.

#include <cstdint>

#include "dspbuild/terminal_interfaces.h"
#include "framework/rc_object.h"

class ConfigTextCursor;
struct IAction;
struct ICustomParamParser;
struct IUserAccessibleParameter;
struct IMeterInfo;
struct ISetupTextWriter;
struct IEnumGroupingInfos;
struct IMirelCustomEntry;
struct IQuantizeHelper;
struct IProcObjBuilder;
struct IWorkMemoryAllocator;
struct IProcTableBuilder;
struct IProcTableWriter;

struct IModuleBase : IUnknown {
  virtual const char* GetName() = 0;
  virtual bool FindTerminal(const char* name, Ref<IUnknown>* out) = 0;
  virtual bool EnumInputTerminals(Ref<IEnumInputTerminal>* out) = 0;
  virtual bool EnumOutputTerminals(Ref<IEnumOutputTerminal>* out) = 0;
};

struct IGUIModule : IModuleBase {
  virtual int32_t GetModuleId() = 0;
  virtual const char* GetLabel() = 0;
  virtual bool Quantize(IQuantizeHelper* helper) = 0;
  virtual bool FindParameter(const char* path, Ref<ICustomParamParser>* parser,
                             Ref<IUserAccessibleParameter>* uap) = 0;
  virtual bool GetMeterInfo(Ref<IMeterInfo>* out) = 0;
  virtual bool CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) = 0;
  virtual bool UpdateAllParameters() = 0;
  virtual bool WriteSetup(ISetupTextWriter* writer) = 0;
  virtual bool CreateGroupingInfos(int32_t a, int32_t b, const ConfigTextCursor& text,
                                   Ref<IEnumGroupingInfos>* out) = 0;
  virtual bool CreateCustomEntry(const ConfigTextCursor& text, Ref<IMirelCustomEntry>* out) = 0;
};

struct IQuantizedModule : IModuleBase {
  virtual int32_t GetType() = 0;
  virtual bool CreateProcObjBuilder(Ref<IProcObjBuilder>* out) = 0;
  virtual bool BindTerminalMemory(IWorkMemoryAllocator* memory, IProcTableBuilder* inputs,
                                  IProcTableBuilder* outputs) = 0;
  virtual int32_t AdoptTerminals(IModuleBase* from) = 0;
  // The writers of the module's parameter words: usually the words in the
  // procedure block and the module's area in a child chunk (either may be
  // null).
  virtual bool SetParamWriter(IProcTableWriter* first, IProcTableWriter* second) = 0;
  virtual bool SetMeterInfo(IMeterInfo* info) = 0;
  virtual bool GetBandCount(int32_t* out) = 0;
  virtual bool SetLevelMeterInfo(IMeterInfo* info) = 0;
};
