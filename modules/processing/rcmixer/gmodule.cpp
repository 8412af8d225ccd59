/*
 * Implements the RCMIXER GUI module. Setup text is parsed into rooms and combination switches, a
 * parameter object is built room by room, and terminals are created for rooms plus globals. The
 * same parse feeds bulk setup actions, and WriteParameters produces text in that shape. Parameters
 * are named and found as group r for room r and group rooms + 1 for switch j. Every method after
 * Setup relies on parameters_, which is set only when Setup succeeds.
 */
#include "modules/processing/rcmixer/gmodule.h"

#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "config/keyword_readers.h"
#include "config/last_lookup_error.h"
#include "config/name.h"
#include "config/qex_config_interfaces.h"
#include "control/action_macro.h"
#include "control/bulk_setup_action.h"
#include "dspbuild/param_reference.h"
#include "dspbuild/setup_text_writer.h"
#include "modules/processing/parameter_text.h"
#include "modules/processing/rcmixer/qmodule.h"
#include "modules/processing/rcmixer/rcmixer.h"

namespace RCMixer {

namespace {

constexpr const char* kTypeKeyword = "RCMIXER";
// The text writer's integer code for a count that opens a list of groups.
constexpr int32_t kCountFlags = 20;

// "{level,select,level,input}".
bool ReadRoom(ConfigTextCursor* text, RoomRecord* room) {
  char opening = 0;
  char separator = 0;
  ConfigTextCursor group;
  // The fields are read in order: room level, the mute through the passing-switch reader (O and T
  // pass, F mutes), global level, then global select.
  return text->ReadGroup(&opening, &group) && group.ReadFloat(&room->localLevel) && group.ReadPunct(&separator) &&
         ReadPassingSwitch(&group, &room->localMute) && group.ReadPunct(&separator) &&
         group.ReadFloat(&room->globalLevel) && group.ReadPunct(&separator) && group.ReadInt(&room->globalSelect);
}

// A decimal number; anything else counts as 0, which no range takes.
int32_t NumberOf(const std::string& text) {
  int32_t value = 0;
  // For example, "3" gives 3, while "x" or an empty text gives 0.
  return ParseIntText(text.c_str(), &value) ? value : 0;
}

}  // namespace

bool ParseSetupText(ConfigTextCursor& text, ParamSet* out) {
  *out = ParamSet{};
  char opening = 0;
  char separator = 0;
  ConfigTextCursor group;
  int32_t key = 0;
  // The first group holds a shape key, not a count. FindRoomShape gives the room and global counts
  // for that key.
  if (!text.ReadGroup(&opening, &group) || !group.ReadInt(&key)) return false;
  const RoomShape* shape = FindRoomShape(key);
  // These limits keep every later room and combination index inside its array.
  if (!shape || shape->rooms < 1 || shape->rooms > kMaxRooms || shape->globals > kMaxGlobals) return false;
  out->rooms = shape->rooms;
  out->globals = shape->globals;
  for (int32_t r = 0; r < out->rooms; ++r) {
    // A separator comes before each room group, starting right after the key group.
    if (!text.ReadPunct(&separator) || !ReadRoom(&text, &out->room[r])) return false;
  }
  if (!text.ReadPunct(&separator) || !text.ReadGroup(&opening, &group)) return false;
  // There are rooms - 1 switches, so 3 rooms read a group such as "{O,F}". With one room, the
  // group's content is not read at all.
  return ReadSeparatedItems(&group, out->rooms - 1, [&](int32_t j) {
    bool joined = false;
    if (j >= kMaxRooms - 1 || !ReadOnOff(&group, &joined)) return false;
    out->combination[j] = joined ? 1 : 0;
    return true;
  });
}

bool GModule::Setup(ConfigTextCursor& text, IModuleSetup*, Ref<IAction>* setupAction) {
  ParamSet record;
  if (!ParseSetupText(text, &record)) return false;
  Ref<ParamAndMeter> made;
  // The parameter object is created with the global count only. Rooms are then added one at a
  // time.
  if (!CreateParamAndMeter(record.globals, &made)) return false;
  for (int32_t r = 0; r < record.rooms; ++r) {
    const RoomRecord& room = record.room[r];
    if (!made->AddRoom(room.localLevel, room.localMute != 0, room.globalLevel, room.globalSelect,
                       record.combination[r] != 0)) {
      return false;
    }
  }
  // Inputs cover every room and global, and outputs cover the rooms only.
  if (!CreateInputTerminals(record.rooms + record.globals) || !CreateOutputTerminals(record.rooms)) return false;
  // The new parameters are kept only after every step has succeeded.
  parameters_ = std::move(made);
  if (!setupAction) return true;
  return ::CreateBulkSetupAction(static_cast<IGUIModule*>(this), this, record, setupAction);
}

bool GModule::WriteParameters(ISetupTextWriter* writer) {
  const int32_t rooms = parameters_->GetRooms();
  // The room count is written with the code that opens a list of groups.
  if (!writer->PutChar('{') || !writer->PutInt(kCountFlags, rooms)) return false;
  for (int32_t r = 0; r < rooms; ++r) {
    if (!writer->PutChar('{') ||
        !parameters_->WriteParameterValues(RoomParamTable, kRoomParamCount, writer, r, RoomParamStride) ||
        !writer->PutText(0, "}:")) {
      return false;
    }
  }
  if (!writer->PutChar('{')) return false;
  for (int32_t j = 0; j + 1 < rooms; ++j) {
    if (!parameters_->WriteParameterValues(CombinationEntry, 1, writer, j, CombinationStride) ||
        !writer->PutChar(j + 2 < rooms ? ',' : '}')) {
      return false;
    }
  }
  return true;
}

int32_t GModule::GetTypeName(char* buffer, int32_t size) { return CopyFirstKeyword(kTypeKeyword, buffer, size); }

bool GModule::CreateParameters() {
  Ref<IName2> name;
  if (!GetNameObject(&name)) return false;
  const int32_t rooms = parameters_->GetRooms();
  // Rooms are named from 1, so room r uses the prefix ">r" and parameter index r - 1.
  for (int32_t r = 1; r <= rooms; ++r) {
    std::string prefix(">");
    prefix += std::to_string(r);
    if (!parameters_->CreateChannelUAPs(name.get(), prefix.c_str(), RoomParamTable, kRoomParamCount, r - 1,
                                        RoomParamStride)) {
      return false;
    }
  }
  // The switches follow the rooms as one more group.
  for (int32_t j = 1; j < rooms; ++j) {
    std::string prefix(">");
    // With 3 rooms, the switches are named ">4>1" and ">4>2".
    prefix += std::to_string(rooms + 1);
    prefix += '>';
    prefix += std::to_string(j);
    if (!parameters_->CreateChannelUAPs(name.get(), prefix.c_str(), CombinationEntry, 1, j - 1, CombinationStride)) {
      return false;
    }
  }
  return true;
}

bool GModule::EnumGroupingMembers(Ref<IEnumXXX<IUserAccessibleParameter>>* out) {
  return parameters_->EnumGroupingMembers(out);
}

int32_t GModule::GetGroupingType() { return parameters_->GetGroupingType(); }

bool GModule::Quantize(IQuantizeHelper* helper) {
  Ref<IQuantizedModule> module;
  if (!CreateQModule(GetName(), parameters_.get(), &module)) return false;
  return HandOverTo(module.get(), helper);
}

bool GModule::FindParameter(const char* path, Ref<ICustomParamParser>* parser, Ref<IUserAccessibleParameter>* uap) {
  std::string first, second;
  bool firstQuoted = false, secondQuoted = false;
  if (!ParseTerminalReference(path, &first, &firstQuoted, &second, &secondQuoted)) return false;
  const int32_t rooms = parameters_->GetRooms();
  // Text that is not a number becomes 0, which falls outside every valid group.
  const int32_t group = NumberOf(first);
  if (group >= 1 && group <= rooms) {
    return parameters_->FindParameter(second.c_str(), RoomParamTable, kRoomParamCount, parser, uap, group - 1,
                                      RoomParamStride);
  }
  if (group != rooms + 1) return false;
  const int32_t j = NumberOf(second);
  if (j < 1 || j >= rooms) {
    // Only a bad switch number records an out-of-range error. A bad group just fails.
    SetLastLookupError(kLookupOutOfRange);
    return false;
  }
  // The name part is empty because a switch has a single entry.
  return parameters_->FindParameter("", CombinationEntry, 1, parser, uap, j - 1, CombinationStride);
}

bool GModule::CreateBulkSetupAction(ConfigTextCursor* text, Ref<IAction>* out) {
  ParamSet record;
  if (!ParseSetupText(*text, &record)) return false;
  const int32_t rooms = parameters_->GetRooms();
  // There is room for every room parameter plus one slot per room, which is one more slot than
  // there are switches.
  std::vector<Ref<IAction>> actions(static_cast<size_t>(kRoomParamCount * rooms + rooms));
  int32_t made = 0;
  for (int32_t r = 0; r < rooms; ++r) {
    int32_t filled = 0;
    if (!parameters_->CreateSetActions(RoomParamTable, kRoomParamCount, &record, actions.data() + made,
                                       kRoomParamCount, r, RoomParamStride, &filled)) {
      return false;
    }
    made += filled;
  }
  for (int32_t j = 0; j + 1 < rooms; ++j) {
    int32_t filled = 0;
    if (!parameters_->CreateSetActions(CombinationEntry, 1, &record, actions.data() + made, 1, j, CombinationStride,
                                       &filled)) {
      return false;
    }
    made += filled;
  }
  std::vector<IAction*> range;
  // Only the filled actions, counted in made, enter the merged action.
  return MakeArrayRange(actions.data(), made, &range) && CreateMergedSetupAction(range, out);
}

bool GModule::UpdateAllParameters() { return parameters_->UpdateAllParameters(); }

bool CreateModule(const char* name, const char* label, int32_t moduleNumber, ConfigTextCursor* text,
                  IModuleSetup* setup, Ref<IAction>* setupAction, Ref<IGUIModule>* out) {
  return CreateGUIModuleOf<GModule>(name, label, moduleNumber, text, setup, setupAction, out);
}

}  // namespace RCMixer
