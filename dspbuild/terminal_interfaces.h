#pragma once
// Terminals: the named signal ports of modules. An output feeds any number of
// inputs; an input has at most one source. Unlike the other model objects,
// terminals answer QueryInterface for their own faces.
//
// How an input writes its source-address word and how an output names its
// signal address is left to small trait objects, so that a routing output can
// give the address of whatever feeds its selected input.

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

// The DSP address written into the source-address word of an input that
// nothing feeds (and into the unused slots of the inter-DSP links).
inline constexpr uint32_t NullSignalAddress = 0x28564;

// Terminal lists are enumerators with their own position over a shared body.
// Their Next differs from the snapshot enumerators in one point: it answers
// S_OK whenever the position was inside the list, also when count is 0, and
// S_FALSE only at or past the end.
using IEnumInputTerminal = IEnumXXX<IInputTerminal>;
using IEnumOutputTerminal = IEnumXXX<IOutputTerminal>;

struct ITerminal : IUnknown {
  virtual int32_t IsOutput() = 0;
  virtual int32_t GetIndex() = 0;
  virtual const char* GetName() = 0;
  // The owner is not counted: the module holds its terminals.
  virtual void SetModule(IModuleBase* module) = 0;
  virtual bool GetModule(Ref<IModuleBase>* out) = 0;
  virtual bool GetAddress(int32_t* out) = 0;
};

// A prepared reroute of an output across a cut between two DSPs (made by
// IOutputTerminal::SplitForInterconnect); Apply carries it out.
struct IReplaceTerminal : IUnknown {
  virtual bool GetProxyOutput(Ref<IOutputTerminal>* out) = 0;
  virtual bool GetProxyInput(Ref<IInputTerminal>* out) = 0;
  virtual bool Apply() = 0;
};

struct IInputTerminal : ITerminal {
  virtual bool AttachSource(IOutputTerminal* source) = 0;
  // Answers the source held before the call.
  virtual IOutputTerminal* DetachSource(IOutputTerminal* source) = 0;
  virtual bool GetSource(Ref<IOutputTerminal>* out) = 0;
  // Hands every trait the writer of this input's word and queues the input
  // for SolveTerminalAddresses.
  virtual bool SetAddressWriter(IProcTableWriter* writer) = 0;
  virtual bool SolveAddress() = 0;
  // The first trait added replaces the normal one; later ones join it.
  virtual bool AddTrait(IInputTerminalTrait* trait) = 0;
};

struct IOutputTerminal : ITerminal {
  virtual bool Connect(IInputTerminal* input) = 0;
  // Disconnects old and connects each of replacements (null: none) instead.
  virtual bool ReplaceInput(IInputTerminal* old, IEnumInputTerminal* replacements) = 0;
  // The output's own enumerator, the same object on every call: its position
  // is shared, so reset it before reading.
  virtual bool EnumConnectedInputs(Ref<IEnumInputTerminal>* out) = 0;
  virtual bool SetAddress(IProcTableAddress* address) = 0;
  virtual bool SetTrait(IOutputTerminalTrait* trait) = 0;
  // Prepares (does not carry out) the reroute of this output across a cut
  // between two DSPs: a new input on the sending side, a proxy output on the
  // receiving side that is to take over inputsToMove.
  virtual bool SplitForInterconnect(IEnumInputTerminal* inputsToMove, const char* newInputName,
                                    const char* proxyOutputName, Ref<IReplaceTerminal>* out) = 0;
};

// The face an input shows its traits.
struct IAssocOutputHolder : IUnknown {
  virtual bool GetSource(Ref<IOutputTerminal>* out) = 0;
};

// The face an output shows its trait.
struct IAssocInputHolder : IUnknown {
  virtual bool SolveConnectedInputs() = 0;
};

struct IInputTerminalTrait : IUnknown {
  // Null when the terminal lets the trait go.
  virtual bool SetTerminal(IAssocOutputHolder* terminal) = 0;
  virtual bool GetSourceAddress(IOutputTerminal* source, int32_t* out) = 0;
  virtual bool SetWriter(IProcTableWriter* writer) = 0;
  virtual bool WriteSourceAddress(IOutputTerminal* source) = 0;
};

struct IOutputTerminalTrait : IUnknown {
  virtual bool SetTerminal(IAssocInputHolder* terminal) = 0;
  virtual bool SetAddress(IProcTableAddress* address) = 0;
  virtual bool GetAddress(int32_t* out) = 0;
};

// The writing face of a terminal list. Add and Remove succeed only while no
// clone of the list is alive.
template <class I>
struct ITerminalListBuilder : IUnknown {
  // The list's own enumerator (not a copy).
  virtual bool GetEnum(Ref<IEnumXXX<I>>* out) = 0;
  virtual bool Add(I* terminal) = 0;
  virtual bool AddAll(IEnumXXX<I>* source) = 0;
  // Erases the first entry equal to terminal.
  virtual bool Remove(I* terminal) = 0;
};

using IInputTerminalListBuilder = ITerminalListBuilder<IInputTerminal>;
using IOutputTerminalListBuilder = ITerminalListBuilder<IOutputTerminal>;

// Creators; false leaves *out untouched. index is -1 for a terminal made by
// name.
bool CreateInputTerminal(const char* name, int32_t index, Ref<IInputTerminal>* out);
bool CreateOutputTerminal(const char* name, int32_t index, Ref<IOutputTerminal>* out);

bool CreateInputTerminalList(Ref<IInputTerminalListBuilder>* out);
bool CreateOutputTerminalList(Ref<IOutputTerminalListBuilder>* out);
bool CreateSingleInputTerminalList(IInputTerminal* terminal, Ref<IEnumInputTerminal>* out);
bool CreateSingleOutputTerminalList(IOutputTerminal* terminal, Ref<IEnumOutputTerminal>* out);

// Writes the word of every input queued by SetAddressWriter, the one queued
// last first, and empties the queue. Run once the processing table is laid
// out.
bool SolveTerminalAddresses();
