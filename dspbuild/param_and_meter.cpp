/*
 * Turns descriptor tables into processing parameter sets and then reaches their parameters to
 * name, find, set, turn into actions and write as text. CreateParameterSets decodes each
 * PPSDescriptor row's four arguments using its kind's formats, builds a set through the kPPSKinds
 * creator and stores it in sets_ at the index the modifier gives. The SetupParamDescriptor walks
 * compute a Place for each entry, offset per channel by an optional stride, and find the user
 * parameter at that set and slot. Sets therefore have to be created before any naming, lookup or
 * value call, since a missing set makes those calls fail.
 */
#include "dspbuild/param_and_meter.h"

#include <array>
#include <cstring>
#include <new>
#include <string>

#include "config/config_text_cursor.h"
#include "config/last_lookup_error.h"
#include "config/message_buffer.h"
#include "config/name.h"
#include "control/action_macro.h"
#include "control/action_uap.h"
#include "dspbuild/setup_text_writer.h"
#include "params/pps_creators.h"
#include "params/uap_accessors.h"

namespace {

// How an argument is read.
enum ArgFormat : uint8_t {
  kArgNone = 0,
  kArgInt16 = 1,    // the low half of the argument or of the word at the offset
  // An immediate float is the argument's 32 bits reinterpreted; at an offset it reads a float from
  // the data.
  kArgFloat = 2,
  kArgFlag = 3,     // an immediate counts when non-zero; an offset reads one byte
  kArgPointer = 4,  // only at an offset: a 32-bit argument cannot carry an address
};

// One field per argument position; a position fills only the field its format names and leaves the
// others zero.
struct PPSArgs {
  uint16_t word[4] = {};
  float real[4] = {};
  bool flag[4] = {};
  const char* text = nullptr;
};

using PPSCreator = bool (*)(const PPSArgs&, Ref<IProcessingParameterSet>*);

using ArgFormats = std::array<ArgFormat, 4>;

// The four argument formats of a kind, together with the creator that consumes the decoded
// arguments.
struct PPSKindRow {
  ArgFormats formats;
  PPSCreator create;
};

// Adapts a four-float creator to the common PPSCreator signature by passing real[0..3].
template <bool (*Make)(float, float, float, float, Ref<IProcessingParameterSet>*)>
bool MakeAnalog(const PPSArgs& a, Ref<IProcessingParameterSet>* out) {
  return Make(a.real[0], a.real[1], a.real[2], a.real[3], out);
}

// The selector kinds read three 16-bit words and skip the fourth position.
constexpr ArgFormats kSelectorArgs = {kArgInt16, kArgInt16, kArgInt16, kArgNone};
constexpr ArgFormats kAnalogArgs = {kArgFloat, kArgFloat, kArgFloat, kArgFloat};
// A float at position 0 and a flag at position 1, as the dBu and gain creators take them.
constexpr ArgFormats kLevelMuteArgs = {kArgFloat, kArgFlag, kArgNone, kArgNone};
constexpr ArgFormats kFlagArgs = {kArgFlag, kArgNone, kArgNone, kArgNone};
// Text can come only through a pointer stored in the setup data.
constexpr ArgFormats kTextArgs = {kArgPointer, kArgNone, kArgNone, kArgNone};

// Indexed by kind - 1.
//   formats          creator
constexpr PPSKindRow kPPSKinds[] = {
    {kSelectorArgs, [](const PPSArgs& a, Ref<IProcessingParameterSet>* out) {
      // The two selector rows differ only in the fourth argument: false here, true in the next
      // row.
      return CreateProcessingPS_Selector(a.word[0], a.word[1], a.word[2], false, out);
    }},
    {kSelectorArgs, [](const PPSArgs& a, Ref<IProcessingParameterSet>* out) {
      return CreateProcessingPS_Selector(a.word[0], a.word[1], a.word[2], true, out);
    }},
    {kAnalogArgs, MakeAnalog<CreateProcessingPS_Attack>},
    {kAnalogArgs, MakeAnalog<CreateProcessingPS_Release>},
    {kAnalogArgs, MakeAnalog<CreateProcessingPS_Threshold>},
    {kAnalogArgs, MakeAnalog<CreateProcessingPS_Decay>},
    {kFlagArgs, [](const PPSArgs& a, Ref<IProcessingParameterSet>* out) { return CreateProcessingPS_OnOff(a.flag[0], out); }},
    {kAnalogArgs, MakeAnalog<CreateProcessingPS_CompRatio>},
    {kAnalogArgs, MakeAnalog<CreateProcessingPS_Range>},
    {kAnalogArgs, MakeAnalog<CreateProcessingPS_Hold>},
    {kAnalogArgs, MakeAnalog<CreateProcessingPS_Freq>},
    {kLevelMuteArgs, [](const PPSArgs& a, Ref<IProcessingParameterSet>* out) {
      return CreateProcessingPS_dBu(a.real[0], a.flag[1], out);
    }},
    // The table's range is not asked: a gain row is always -60..12 dB.
    {kLevelMuteArgs, [](const PPSArgs& a, Ref<IProcessingParameterSet>* out) {
      return CreateProcessingPS_Gain(a.real[0], a.flag[1], 12.0f, -60.0f, false, out);
    }},
    {kAnalogArgs, MakeAnalog<CreateProcessingPS_Level>},
    {kAnalogArgs, [](const PPSArgs& a, Ref<IProcessingParameterSet>* out) {
      // A fixed 100.0f is passed ahead of the four decoded floats.
      return CreateProcessingPS_RatioX(100.0f, a.real[0], a.real[1], a.real[2], a.real[3], out);
    }},
    {kTextArgs, [](const PPSArgs& a, Ref<IProcessingParameterSet>* out) { return CreateProcessingPS_String(a.text, out); }},
};
// Keeps the table at 16 rows, matching the 1..16 kind check in CreateParameterSets.
static_assert(sizeof kPPSKinds / sizeof kPPSKinds[0] == 16);

// Copies through memcpy so a misaligned offset is read without an alignment fault; the offset
// counts bytes.
template <class T>
T ReadAt(const void* data, uint32_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(data) + offset, sizeof value);
  return value;
}

// With atOffset, arg is a byte offset into data; without it, arg is the value itself. An immediate
// kArgInt16 of 0x00120034 gives 0x0034. kArgNone succeeds even when data is null.
bool DecodeArg(ArgFormat format, bool atOffset, PPSArg arg, const void* data, int32_t i, PPSArgs* out) {
  if (format == kArgNone) return true;
  // An offset read with no data fails instead of dereferencing null.
  if (atOffset && !data) return false;
  switch (format) {
    case kArgInt16:
      out->word[i] = atOffset ? ReadAt<uint16_t>(data, arg) : static_cast<uint16_t>(arg & 0xFFFFu);
      return true;
    case kArgFloat:
      out->real[i] = atOffset ? ReadAt<float>(data, arg) : std::bit_cast<float>(arg);
      return true;
    case kArgFlag:
      out->flag[i] = atOffset ? ReadAt<uint8_t>(data, arg) != 0 : arg != 0;
      return true;
    case kArgPointer:
      // An immediate pointer is refused.
      if (!atOffset) return false;
      // The text pointer is read out of the setup data, so that data must hold a pointer at the
      // offset.
      out->text = ReadAt<const char*>(data, arg);
      return true;
    default:
      return false;
  }
}

// Where entry i puts its value for one channel.
struct Place {
  int32_t set;
  int32_t slot;
  int32_t offset;
};

// Adds channel times the entry's stride to each field: setIndex 3, stride 2 and channel 1 give set
// 5. A null stride ignores the channel.
Place PlaceOf(const SetupParamDescriptor* table, int32_t i, int32_t channel, const SetupParamStride* stride) {
  Place p{table[i].setIndex, table[i].uapIndex, table[i].offset};
  if (stride) {
    p.set += channel * stride[i].setIndex;
    p.slot += channel * stride[i].uapIndex;
    p.offset += channel * stride[i].offset;
  }
  return p;
}

template <class T>
T ValueAt(const void* values, int32_t offset) {
  return ReadAt<T>(values, static_cast<uint32_t>(offset));
}

// The value text of the parameter in slot of set. The buffer grows with the
// value: a text that does not fit comes out empty, so an empty answer is
// tried again in a larger buffer.
bool ValueText(IProcessingParameterSet* set, int32_t slot, std::string* text) {
  // The capacity goes 64, 256, 1024 and so on up to 1048576; an empty text at that size is
  // accepted as empty.
  constexpr uint32_t kFirstCapacity = 64;
  constexpr uint32_t kLargestCapacity = 1u << 20;
  for (uint32_t capacity = kFirstCapacity;; capacity *= 4) {
    RCObject2WithoutDeleting<TmpMsgBufImpl> buffer(capacity);
    if (!WriteUapText(set, slot, true, &buffer)) return false;
    if (buffer.GetLength() > 0 || capacity >= kLargestCapacity) {
      text->assign(buffer.GetText(), buffer.GetLength());
      return true;
    }
  }
}

}  // namespace

// One shared instance stands in whenever a caller passes no modifier.
const NotModify& NotModify::Instance() {
  static const NotModify instance;
  return instance;
}

ParamAndMeterBase::~ParamAndMeterBase() = default;

bool ParamAndMeterBase::CreateParameterSets(const PPSDescriptor* table, int32_t count,
                                            const void* setupData, const IndexModifier* modifier) {
  // A null modifier means the row's set index is used unchanged.
  if (!modifier) modifier = &NotModify::Instance();
  for (int32_t i = 0; i < count; ++i) {
    const PPSDescriptor& row = table[i];
    // Checked before indexing kPPSKinds, because kind 0 or 17 would read outside the table.
    if (row.kind < 1 || row.kind > 16) return false;
    const PPSKindRow& kind = kPPSKinds[row.kind - 1];
    PPSArgs args;
    for (int32_t n = 0; n < 4; ++n) {
      // Bit n of argMask chooses an offset read for argument n, so mask 0b0010 reads argument 1
      // from setupData and the rest as immediates.
      if (!DecodeArg(kind.formats[n], (row.argMask >> n) & 1u, row.args[n], setupData, n, &args)) return false;
    }
    Ref<IProcessingParameterSet> set;
    if (!kind.create(args, &set)) return false;
    // The set goes to the modifier's index; on any failure the loop stops, and sets stored by
    // earlier rows stay in place.
    if (!SetParameterSet(modifier->Modify(row.setIndex), set.get())) return false;
  }
  return true;
}

bool ParamAndMeterBase::SetParameterSet(int32_t index, IProcessingParameterSet* set) {
  if (index < 0) return false;
  try {
    if (static_cast<size_t>(index) >= sets_.size()) sets_.resize(static_cast<size_t>(index) + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Storing over an index releases the vector's reference to the earlier set.
  sets_[static_cast<size_t>(index)] = set;
  return true;
}

IProcessingParameterSet* ParamAndMeterBase::ParameterSetAt(int32_t index) const {
  // Returns null both for an index past the end and for a gap.
  if (index < 0 || static_cast<size_t>(index) >= sets_.size()) return nullptr;
  return sets_[static_cast<size_t>(index)].get();
}

bool ParamAndMeterBase::GetParameterSet(int32_t index, Ref<IProcessingParameterSet>* out) const {
  IProcessingParameterSet* set = ParameterSetAt(index);
  if (!set) return false;
  *out = set;
  return true;
}

// Gaps are skipped, and the loop always returns true.
bool ParamAndMeterBase::UpdateAllParameters() {
  for (const Ref<IProcessingParameterSet>& set : sets_) {
    if (!set) continue;
    set->QueueUpdate();
    set->NotifyAllChanged();
  }
  return true;
}

bool ParamAndMeterBase::FindParameter(const char* path, const SetupParamDescriptor* table, int32_t count,
                                      Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* out,
                                      int32_t channel, const SetupParamStride* stride) {
  // Every failure path records kLookupOutOfRange before returning false.
  auto fail = [] {
    SetLastLookupError(kLookupOutOfRange);
    return false;
  };
  if (!table || count <= 0) return fail();
  ConfigTextCursor cursor(path ? path : "", true);
  const SetupParamDescriptor* current = table;
  const SetupParamDescriptor* rangeBegin = table;
  const SetupParamDescriptor* const rangeEnd = table + count;
  const char* word = nullptr;
  int32_t length = 0;
  while (cursor.ReadWord(&word, &length)) {
    WordBuffer element(word, static_cast<uint32_t>(length));
    // The last element names a parameter, every other one a block opener.
    bool last = cursor.AtEnd();
    // Only the final word may match a parameter entry; earlier words must match block openers.
    const SetupParamDescriptor* found = FindSetupParamIn(element.data(), rangeBegin, rangeEnd, last);
    if (!found) return fail();
    current = found;
    // The next word is searched only among entries after the one just found, so a path has to
    // follow table order.
    rangeBegin = found + 1;
    char punct = 0;
    // The separator is consumed and its value is ignored.
    cursor.ReadPunct(&punct);
  }
  // A negative set index marks a label or a non-parameter row, which cannot be returned.
  if (current->setIndex < 0) return fail();
  Place place = PlaceOf(table, static_cast<int32_t>(current - table), channel, stride);
  IProcessingParameterSet* set = ParameterSetAt(place.set);
  Ref<IUserAccessibleParameter> uap;
  if (!set || !set->GetUap(place.slot, &uap) || !uap) return fail();
  // The parser is optional for the caller and comes from the matched entry.
  if (parser) *parser = current->parser;
  *out = std::move(uap);
  return true;
}

// Combines the module name with the suffix into the parameter's name and sets it along with the
// entry's parser.
bool ParamAndMeterBase::NameParameter(IName2* moduleName, const SetupParamDescriptor& entry, int32_t set,
                                      int32_t slot, const std::string& suffix) {
  IProcessingParameterSet* owner = ParameterSetAt(set);
  Ref<IUserAccessibleParameter> uap;
  if (!owner || !owner->GetUap(slot, &uap) || !uap) return false;
  Ref<IName2> name;
  if (!CreateComplexName(moduleName, suffix.c_str(), &name)) return false;
  return uap->SetNameAndParser(name.get(), entry.parser);
}

// Keeps a stack of group paths: prefix "Eq", label "Band" and parameter "Gain" name the parameter
// ">Eq>Band>Gain". A row without a keyword closes the innermost group, and each entry uses its own
// set and slot with no channel.
bool ParamAndMeterBase::CreateUAPs(IName2* moduleName, const char* prefix, const SetupParamDescriptor* table,
                                   int32_t count) {
  std::vector<std::string> groups;
  if (prefix) groups.emplace_back(prefix);
  std::string form;
  for (int32_t i = 0; i < count; ++i) {
    const SetupParamDescriptor& entry = table[i];
    if (!entry.keyword) {
      // A closing row with nothing open fails; the prefix itself can be closed here.
      if (groups.empty()) return false;
      groups.pop_back();
      continue;
    }
    CopyKeywordAlternative(&form, entry, 0);
    // Uses the keyword's first alternative; an empty form yields an empty path, and with no open
    // group the form stands alone.
    std::string path = form.empty() || groups.empty() ? form : groups.back() + ">" + form;
    if (entry.setIndex == kSetGroupLabel) {
      groups.push_back(std::move(path));
    } else if (entry.setIndex != kSetNoParameter) {
      if (!NameParameter(moduleName, entry, entry.setIndex, entry.uapIndex, ">" + path)) return false;
    }
  }
  return true;
}

// Like CreateUAPs, except that the names carry no leading ">", an empty form takes the enclosing
// group's path, and set and slot come from PlaceOf for the channel.
bool ParamAndMeterBase::CreateChannelUAPs(IName2* moduleName, const char* prefix,
                                          const SetupParamDescriptor* table, int32_t count, int32_t channel,
                                          const SetupParamStride* stride) {
  // The channel's own part stays at the bottom: only groups opened here
  // close.
  std::vector<std::string> groups{prefix ? prefix : ""};
  std::string form;
  for (int32_t i = 0; i < count; ++i) {
    const SetupParamDescriptor& entry = table[i];
    if (!entry.keyword) {
      // Only groups opened within this table can close; popping the bottom entry would fail.
      if (groups.size() < 2) return false;
      groups.pop_back();
      continue;
    }
    CopyKeywordAlternative(&form, entry, 0);
    std::string path = form.empty() ? groups.back() : groups.back() + ">" + form;
    if (entry.setIndex == kSetGroupLabel) {
      groups.push_back(std::move(path));
    } else if (entry.setIndex != kSetNoParameter) {
      Place place = PlaceOf(table, i, channel, stride);
      if (!NameParameter(moduleName, entry, place.set, place.slot, path)) return false;
    }
  }
  return true;
}

bool ParamAndMeterBase::SetParameterValues(const SetupParamDescriptor* table, int32_t count, const void* values,
                                           const IndexModifier* modifier, int32_t channel,
                                           const SetupParamStride* stride) {
  // The modifier changes the set index only; the slot and value offset come from PlaceOf.
  if (!modifier) modifier = &NotModify::Instance();
  for (int32_t i = 0; i < count; ++i) {
    const SetupParamDescriptor& entry = table[i];
    // Skips closing rows and any row with a negative set index.
    if (!entry.keyword || entry.setIndex < 0) continue;
    Place place = PlaceOf(table, i, channel, stride);
    IProcessingParameterSet* set = ParameterSetAt(modifier->Modify(place.set));
    Ref<IUserAccessibleParameter> uap;
    if (!set || !set->GetUap(place.slot, &uap) || !uap) return false;
    bool ok = true;
    switch (entry.valueType) {
      case kValueNone:
        break;
      case kValueAnalog:
        ok = SetUapAnalog(uap.get(), ValueAt<float>(values, place.offset), 0, false);
        break;
      case kValueList:
        // A list value is read as int32 and only its low 16 bits are used.
        ok = SetUapList(uap.get(), static_cast<uint16_t>(ValueAt<int32_t>(values, place.offset) & 0xFFFF), 0,
                        false);
        break;
      case kValueOnOff:
        ok = SetUapOnOff(uap.get(), ValueAt<uint8_t>(values, place.offset) != 0, 0, false);
        break;
      // An unknown value type fails the whole call.
      default:
        return false;
    }
    if (!ok) return false;
  }
  return true;
}

// Fills actions[0..made) in table order; filled reports the count even on failure, so the caller
// knows which entries hold actions. No modifier is applied here.
bool ParamAndMeterBase::CreateSetActions(const SetupParamDescriptor* table, int32_t count, const void* values,
                                         Ref<IAction>* actions, int32_t capacity, int32_t channel,
                                         const SetupParamStride* stride, int32_t* filled) {
  int32_t made = 0;
  auto report = [&](bool result) {
    if (filled) *filled = made;
    return result;
  };
  for (int32_t i = 0; i < count; ++i) {
    const SetupParamDescriptor& entry = table[i];
    // Rows with kValueNone make no action and use no capacity.
    if (!entry.keyword || entry.setIndex < 0 || entry.valueType == kValueNone) continue;
    // Capacity is checked before creating, so a full array fails only when another action is still
    // due.
    if (made >= capacity) return report(false);
    Place place = PlaceOf(table, i, channel, stride);
    IProcessingParameterSet* set = ParameterSetAt(place.set);
    if (!set) return report(false);
    bool ok = false;
    switch (entry.valueType) {
      case kValueAnalog:
        ok = CreateActionAbsByIndex(set, place.slot, ValueAt<float>(values, place.offset), &actions[made]);
        break;
      case kValueList:
        ok = CreateActionListSetByIndex(
            set, place.slot, static_cast<uint16_t>(ValueAt<int32_t>(values, place.offset) & 0xFFFF), &actions[made]);
        break;
      case kValueOnOff:
        ok = CreateActionSetByIndex(set, place.slot, ValueAt<uint8_t>(values, place.offset) != 0, &actions[made]);
        break;
      default:
        break;
    }
    if (!ok) return report(false);
    ++made;
  }
  return report(true);
}

// Writes one text for each row that is not hidden and not a group label; a row with a negative set
// index writes an empty text with flags 0.
bool ParamAndMeterBase::WriteParameterValues(const SetupParamDescriptor* table, int32_t count,
                                             ISetupTextWriter* writer, int32_t channel,
                                             const SetupParamStride* stride) {
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    const SetupParamDescriptor& entry = table[i];
    if ((entry.flags & kParamNotInText) || entry.setIndex == kSetGroupLabel) continue;
    text.clear();
    int32_t textFlags = 0;
    if (entry.setIndex >= 0) {
      Place place = PlaceOf(table, i, channel, stride);
      if (!GetValueText(place.set, place.slot, &text)) return false;
      // Flag value 8 is passed only when the entry marks a separator after it.
      textFlags = (entry.flags & kParamSeparatorFollows) ? 8 : 0;
    }
    if (!writer->PutText(textFlags, text.c_str())) return false;
  }
  return true;
}

bool ParamAndMeterBase::GetValueText(int32_t index, int32_t slot, std::string* text) const {
  IProcessingParameterSet* set = ParameterSetAt(index);
  // Fails when the set is missing or no string was given.
  return set && text && ValueText(set, slot, text);
}

// Gathers every user parameter of every stored set, in set order, into one enumerator; gaps are
// skipped and an allocation failure returns false.
bool ParamAndMeterBase::EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  std::vector<Ref<IUserAccessibleParameter>> members;
  try {
    for (const Ref<IProcessingParameterSet>& set : sets_) {
      if (!set) continue;
      Ref<IEnumXXX<IUserAccessibleParameter>> uaps;
      if (!set->EnumUaps(&uaps) || !uaps) return false;
      uaps->Reset();
      Ref<IUserAccessibleParameter> uap;
      while (uaps->Next(1, &uap, nullptr) == S_OK) members.push_back(std::move(uap));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return CreateUAPEnumerator(members.data(), members.data() + members.size(), out);
}

bool ParamAndMeterBase::ResetFeedbackMessage(int32_t index) {
  IProcessingParameterSet* set = ParameterSetAt(index);
  if (!set) return false;
  // Resets the feedback message on the whole set; the call always succeeds once the set exists.
  set->SetFeedbackMessageAll(1, nullptr);
  return true;
}

// The range borrows raw pointers, so the Ref array must outlive it.
bool MakeArrayRange(const Ref<IAction>* array, int32_t count, std::vector<IAction*>* range) {
  range->clear();
  try {
    for (int32_t i = 0; i < count; ++i) range->push_back(array[i].get());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CreateSetActionMacro(ParamAndMeterBase* params, std::span<const SetupParamDescriptor> table,
                          const void* record, Ref<IAction>* out) {
  if (!params) return false;
  const int32_t rows = static_cast<int32_t>(table.size());
  std::vector<Ref<IAction>> actions(table.size());
  int32_t filled = 0;
  // Capacity equals the row count, so it never limits; channel 0 and no stride give each entry's
  // own place.
  if (!params->CreateSetActions(table.data(), rows, record, actions.data(), rows, 0, nullptr, &filled)) return false;
  std::vector<IAction*> range;
  // Only the filled actions go into the macro, because rows without a value leave trailing entries
  // empty.
  if (!MakeArrayRange(actions.data(), filled, &range)) return false;
  return CreateActionMacroFromRange(range, out);
}

// Builds an enumerator over the half-open range [first, last).
bool CreateUAPEnumerator(const Ref<IUserAccessibleParameter>* first, const Ref<IUserAccessibleParameter>* last,
                         Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  return CreateEnumerator<IUserAccessibleParameter>(first, last, out);
}
