#pragma once
// Terminals: the named signal ports of modules. An output feeds any number of
// inputs; an input has at most one source. Unlike the other model objects,
// terminals answer QueryInterface for their own faces.

#include <cstdint>

#include "config/enumerator.h"
#include "framework/rc_object.h"

struct IModuleBase;
struct IProcTableWriter;
struct IProcTableAddress;
struct IInputTerminal;
struct IOutputTerminal;
struct IInputTerminalTrait;
struct IOutputTerminalTrait;
struct IReplaceTerminal;

// {A3F1C6D2-4B7E-4E19-9C05-62D8E1F7B340}
inline constexpr IID IID_ITerminal = {0xA3F1C6D2, 0x4B7E, 0x4E19,
                                      {0x9C, 0x05, 0x62, 0xD8, 0xE1, 0xF7, 0xB3, 0x40}};
// {4E92B0A7-1C3D-4A86-B7F2-9D05C3E8A161}
inline constexpr IID IID_IInputTerminal = {0x4E92B0A7, 0x1C3D, 0x4A86,
                                           {0xB7, 0xF2, 0x9D, 0x05, 0xC3, 0xE8, 0xA1, 0x61}};
// {D07A5E3C-8F21-4B6D-A49E-31C7F2B06D92}
inline constexpr IID IID_IOutputTerminal = {0xD07A5E3C, 0x8F21, 0x4B6D,
                                            {0xA4, 0x9E, 0x31, 0xC7, 0xF2, 0xB0, 0x6D, 0x92}};

using IEnumInputTerminal = IEnumXXX<IInputTerminal>;
using IEnumOutputTerminal = IEnumXXX<IOutputTerminal>;

struct ITerminal : IUnknown {
  virtual int32_t IsOutput() = 0;
  virtual int32_t GetIndex() = 0;
  virtual const char* GetName() = 0;
  virtual void SetModule(IModuleBase* module) = 0;
  virtual bool GetModule(Ref<IModuleBase>* out) = 0;
  virtual bool GetAddress(int32_t* out) = 0;
};

struct IInputTerminal : ITerminal {
  virtual bool AttachSource(IOutputTerminal* source) = 0;
  virtual IOutputTerminal* DetachSource(IOutputTerminal* source) = 0;
  virtual bool GetSource(Ref<IOutputTerminal>* out) = 0;
  virtual bool SetAddressWriter(IProcTableWriter* writer) = 0;
  virtual bool SolveAddress() = 0;
  virtual bool AddTrait(IInputTerminalTrait* trait) = 0;
};

struct IOutputTerminal : ITerminal {
  virtual bool Connect(IInputTerminal* input) = 0;
  virtual bool ReplaceInput(IInputTerminal* old, IEnumInputTerminal* replacements) = 0;
  virtual bool EnumConnectedInputs(Ref<IEnumInputTerminal>* out) = 0;
  virtual bool SetAddress(IProcTableAddress* address) = 0;
  virtual bool SetTrait(IOutputTerminalTrait* trait) = 0;
  // Prepares (does not carry out) the reroute of this output across a cut
  // between two DSPs: a new input on the sending side, a proxy output on the
  // receiving side that is to take over inputsToMove.
  virtual bool SplitForInterconnect(IEnumInputTerminal* inputsToMove, const char* newInputName,
                                    const char* proxyOutputName, Ref<IReplaceTerminal>* out) = 0;
};
