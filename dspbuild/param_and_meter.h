#pragma once
// The parameter side of a design module. Every family keeps its processing
// parameter sets in one ParamAndMeter object derived from ParamAndMeterBase:
// the base builds the sets from the family's PPSDescriptor table and offers
// the table-driven services over its SetupParamDescriptor table (naming and
// registering the parameters, finding one by its path, applying and writing
// back the values of the family's parameter structure, turning them into set
// actions). As IGroupingInfo it shows groups and presets every parameter of
// the module; the family supplies GetGroupingType.
//
//   class ParamAndMeter : public ParamAndMeterBase {
//     int32_t GetGroupingType() override { return kMyGroupingType; }
//   };
//   CreateObject<RCObject2<ParamAndMeter>>(NullStruct{}, &out);
//
// A parameter's name is the module's name object, '>' and the first forms of
// its groups' entries and of its own entry ("Gain1>2>1"). A path finds it by
// any form of each element: "2>1", "SinWave>Freq".
//
// "stride" is an optional SetupParamStride table parallel to the descriptor
// table; "channel" is the 0-based repetition it applies to and is ignored
// without one. Every operation stops at its first failure and answers false;
// what was done before stays.

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/enumerator.h"
#include "control/grouping_interfaces.h"
#include "dspbuild/setup_param_descriptor.h"
#include "params/custom_param_parsers.h"
#include "params/processing_parameter_set.h"

struct IAction;
struct IName2;
struct ISetupTextWriter;

// PPSDescriptor::kind: the set each row creates.
//   kind                 arguments                  set
enum PPSKind : uint16_t {
  kPPSSelector = 1,       // int16 value, min, max    selector list
  kPPSSelectorFlag = 2,   // int16 value, min, max    selector list, flagged
  kPPSAttack = 3,         // float value, min, max, step
  kPPSRelease = 4,        // float value, min, max, step
  kPPSThreshold = 5,      // float value, min, max, step
  kPPSDecay = 6,          // float value, min, max, step
  kPPSOnOff = 7,          // flag
  kPPSCompRatio = 8,      // float value, min, max, step
  kPPSRange = 9,          // float value, min, max, step
  kPPSHold = 10,          // float value, min, max, step
  kPPSFreq = 11,          // float value, min, max, step
  kPPSdBu = 12,           // float value, flag mute
  kPPSGain = 13,          // float value, flag mute    gain, always -60..12
  kPPSLevel = 14,         // float value, min, max, step
  kPPSRatioX = 15,        // float value, min, max, step   ratio with 100 as its extra
  kPPSString = 16,        // pointer to the text (only as a place in the setup data)
};

// One argument: an integer or the bits of a float, or (its bit set in
// argMask) the byte offset of the value in the caller's setup data.
using PPSArg = uint32_t;
constexpr PPSArg PPSFloat(float value) { return std::bit_cast<PPSArg>(value); }
constexpr PPSArg PPSInt(int32_t value) { return static_cast<PPSArg>(value); }

struct PPSDescriptor {
  uint16_t kind;
  uint16_t argMask;  // bit i: args[i] is an offset into the setup data
  PPSArg args[4];
  int32_t setIndex;  // before the index modifier
};

// Maps a table's set index to the index the set is kept at.
class IndexModifier {
 public:
  virtual int32_t Modify(int32_t index) const = 0;

 protected:
  ~IndexModifier() = default;
};

// The identity; its one instance serves every caller that passes none.
class NotModify final : public IndexModifier {
 public:
  int32_t Modify(int32_t index) const override { return index; }
  static const NotModify& Instance();
};

class ParamAndMeterBase : public RCObjectRootEx<RCObjectSingleThreadModel>, public IGroupingInfo {
 public:
  // Creates one set per row and keeps it at the row's modified set index. A
  // kind outside 1..16, an argument that cannot be read or a creator that
  // fails stops the walk.
  bool CreateParameterSets(const PPSDescriptor* table, int32_t count, const void* setupData,
                           const IndexModifier* modifier = nullptr);
  // Keeps set at index, growing the list; a negative index is refused.
  bool SetParameterSet(int32_t index, IProcessingParameterSet* set);
  // The set at index; false (and *out untouched) for an index never filled.
  bool GetParameterSet(int32_t index, Ref<IProcessingParameterSet>* out) const;
  // The same without a reference; null for an index never filled.
  IProcessingParameterSet* ParameterSetAt(int32_t index) const;
  // One past the highest index filled so far.
  int32_t GetParameterSetCount() const { return static_cast<int32_t>(sets_.size()); }

  // Every value is written again: each set queues itself and reports all
  // its parameters changed.
  bool UpdateAllParameters();

  // The parameter a path names, and (when parser is not null) the entry's
  // value parser, possibly null. A failure records the lookup error 2.
  bool FindParameter(const char* path, const SetupParamDescriptor* table, int32_t count,
                     Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* out,
                     int32_t channel = 0, const SetupParamStride* stride = nullptr);

  // Names and registers every parameter of the table; prefix (may be null)
  // goes before the entries' paths.
  bool CreateUAPs(IName2* moduleName, const char* prefix, const SetupParamDescriptor* table,
                  int32_t count);
  // The same for one channel of a repeated block: prefix is the channel's
  // own name part, including its leading '>', and is never closed.
  bool CreateChannelUAPs(IName2* moduleName, const char* prefix, const SetupParamDescriptor* table,
                         int32_t count, int32_t channel, const SetupParamStride* stride);

  // Applies the values of the family's parameter structure (source 0,
  // committed), entries kept out of the text included.
  bool SetParameterValues(const SetupParamDescriptor* table, int32_t count, const void* values,
                          const IndexModifier* modifier = nullptr, int32_t channel = 0,
                          const SetupParamStride* stride = nullptr);
  // One set action per entry with a value, in table order, into
  // actions[0..capacity); *filled (when not null) receives how many were
  // made. Needing more than capacity fails.
  bool CreateSetActions(const SetupParamDescriptor* table, int32_t count, const void* values,
                        Ref<IAction>* actions, int32_t capacity, int32_t channel = 0,
                        const SetupParamStride* stride = nullptr, int32_t* filled = nullptr);
  // The value texts of the entries that belong to the text, each through
  // PutText (flags 8 when a separator follows the entry, else 0); entries
  // without a parameter write an empty text.
  bool WriteParameterValues(const SetupParamDescriptor* table, int32_t count,
                            ISetupTextWriter* writer, int32_t channel = 0,
                            const SetupParamStride* stride = nullptr);

  // The value text of the parameter in slot of the set at index, as the
  // write-back gives it.
  bool GetValueText(int32_t index, int32_t slot, std::string* text) const;

  // IGroupingInfo: every parameter of every set, in set order.
  bool EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) override;

  // Drops the value messages of every parameter of the set at index.
  bool ResetFeedbackMessage(int32_t index);

 protected:
  ParamAndMeterBase() = default;
  virtual ~ParamAndMeterBase();

 private:
  bool NameParameter(IName2* moduleName, const SetupParamDescriptor& entry, int32_t set,
                     int32_t slot, const std::string& suffix);
  std::vector<Ref<IProcessingParameterSet>> sets_;
};

// The first count actions of array as the range the action-macro creators
// take; the array keeps the references and must outlive the range.
bool MakeArrayRange(const Ref<IAction>* array, int32_t count, std::vector<IAction*>* range);

// The bulk setup action of a parsed record: one set action per row of table,
// gathered in one action macro.
bool CreateSetActionMacro(ParamAndMeterBase* params, std::span<const SetupParamDescriptor> table,
                          const void* record, Ref<IAction>* out);

// An enumerator over a snapshot of [first, last), holding each parameter.
bool CreateUAPEnumerator(const Ref<IUserAccessibleParameter>* first,
                         const Ref<IUserAccessibleParameter>* last,
                         Ref<IEnumXXX<IUserAccessibleParameter>>* out);
