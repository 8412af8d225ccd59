/*
 * Reads the GROUP section of a design. LoadGroupSection splits the body into statements, and
 * ParseGroupStatement reads each statement's word, optional display name, kind word and member
 * block. CreateGroupingInfoSet then builds the set by asking each named module of the loading unit
 * for its grouping infos, and the optional range and initial blocks go to that set afterwards.
 * Each parsed statement is filed in the preparation under the default preset and its action is put
 * at the front of the macro; a failing statement is logged and the later ones are still parsed.
 */
#include "config/group_statement.h"

#include <climits>
#include <cstring>
#include <vector>

#include "config/section_splitter.h"
#include "control/action_interfaces.h"
#include "dspbuild/module_interfaces.h"

namespace {

constexpr char kGroupPrefix[] = "GROUP";
// The length without the terminating NUL, 5.
constexpr size_t kGroupPrefixLength = sizeof(kGroupPrefix) - 1;

// The number of a group word: the digits right after the prefix. No digit, a
// zero value or a number beyond int range are refused.
bool GroupNumberOf(const std::string& word, int32_t* number) {
  // A case-sensitive prefix test: "Group1" fails here.
  if (word.compare(0, kGroupPrefixLength, kGroupPrefix) != 0) return false;
  int64_t value = 0;
  size_t i = kGroupPrefixLength;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    value = value * 10 + (word[i] - '0');
    // Checked after each digit, so the int64 never overflows: "GROUP99999999999" is refused at its
    // tenth digit, since 9999999999 exceeds INT32_MAX.
    if (value > INT32_MAX) return false;
  }
  // Only the digits right after the prefix count: "GROUP7x" gives 7 and "GROUP01" gives 1, while
  // "GROUP" and "GROUP0" are refused.
  if (i == kGroupPrefixLength || value == 0) return false;
  *number = static_cast<int32_t>(value);
  return true;
}

bool IsOpeningBracket(char c) { return c == '(' || c == '{' || c == '['; }

// An optional "unit:" before a member; the cursor stays when there is none.
int32_t ReadUnitPrefix(ConfigTextCursor* block, int32_t ownUnit) {
  // Reads on a copy, so a member without "unit:" is left to be read from its start.
  ConfigTextCursor probe(*block);
  int32_t unit = 0;
  char c = 0;
  if (probe.ReadInt(&unit) && probe.ReadPunct(&c) && c == ':') {
    *block = probe;
    return unit;
  }
  return ownUnit;
}

bool AddModuleMembers(IQexConfigSetup* config, GroupingInfoSet* set, const std::string& name, bool byLabel,
                      const ConfigTextCursor& selector, bool mainUnit) {
  Ref<IGUIModule> module;
  if (!config->FindModule(name.c_str(), byLabel, &module) || !module) return false;
  Ref<IEnumGroupingInfos> infos;
  if (!module->CreateGroupingInfos(set->GetGroupNumber(), mainUnit ? 1 : 0, selector, &infos) || !infos) {
    return false;
  }
  const int32_t kind = GroupingKind(infos->GetGroupingType());
  // The first module fixes a kind that is still "any"; each later module must yield the same kind
  // or the block fails.
  if (set->GetGroupKind() != kGroupKindAny && set->GetGroupKind() != kind) return false;
  set->SetKind(kind);
  infos->Reset();
  for (;;) {
    Ref<IGroupingInfo> info;
    // A result other than S_OK, or a null info, ends the members.
    if (infos->Next(1, &info, nullptr) != S_OK || !info) break;
    set->AddMember(info.get());
  }
  return true;
}

bool ReadMemberBlock(IQexConfigSetup* config, ConfigTextCursor block, GroupingInfoSet* set) {
  const int32_t ownUnit = config->GetUnitId();
  const bool mainUnit = config->IsMainUnit();
  while (!block.AtEnd()) {
    // A member of another unit is still parsed, including its selector, but its module is never
    // looked up, so "2:Nowhere" loads with no members.
    const int32_t unit = ReadUnitPrefix(&block, ownUnit);
    std::string name;
    bool quoted = false;
    if (!ReadNameToken(&block, &name, &quoted)) return false;
    ConfigTextCursor selector;
    char opening = 0;
    ConfigTextCursor inner;
    if (block.ReadGroup(&opening, &inner)) {
      selector = inner;
    } else if (IsOpeningBracket(opening)) {
      return false;  // a bracket without its closer
    }
    // Members of other units are grouped by their own unit.
    if (unit == ownUnit && !AddModuleMembers(config, set, name, quoted, selector, mainUnit)) return false;
    char punct = 0;
    // Members are parted by ','; any other punctuation fails the block, and with none at all the
    // loop goes on to the next name.
    if (block.ReadPunct(&punct) && punct != ',') return false;
  }
  // The set gets its action only after every member has been accepted.
  Ref<IActionForGroupBuilder> action;
  if (!CreateActionForGroup(&action)) return false;
  set->SetAction(action.get());
  set->SetMainUnit(mainUnit);
  return true;
}

// A punctuation character other than ';' followed by a bracket; false when
// the character is there but the bracket is not. *present tells whether the
// block was written.
bool ReadOptionalBlock(ConfigTextCursor* statement, bool* present, ConfigTextCursor* inner) {
  ConfigTextCursor at(*statement);
  char punct = 0;
  *present = false;
  // No punctuation, or a ';', means the block was not written: the cursor is put back and the call
  // still succeeds.
  if (!statement->ReadPunct(&punct) || punct == ';') {
    *statement = at;
    return true;
  }
  char opening = 0;
  // Punctuation without a bracket after it fails the statement, as a trailing ',' does.
  if (!statement->ReadGroup(&opening, inner)) return false;
  *present = true;
  return true;
}

}  // namespace

bool CreateGroupingInfoSet(IQexConfigSetup* config, int32_t number, const char* /*groupWord*/,
                           const char* kindWord, const ConfigTextCursor& members, IPreset* /*preset*/,
                           Ref<IAction>* action, Ref<IGroupingInfoSet>* out) {
  if (!config) return false;
  Ref<GroupingInfoSet> set;
  // The set carries the group number before any member is read, because AddModuleMembers passes it
  // on to each module.
  if (!CreateEmptyGroupingInfoSet(FindGroupKind(kindWord), number, &set)) return false;
  if (!ReadMemberBlock(config, members, set.get())) return false;
  Ref<IAction> made;
  if (!set->GetAction(&made)) return false;
  *action = std::move(made);
  *out = set.get();
  return true;
}

bool ParseGroupStatement(IQexConfigSetup* config, ConfigTextCursor statement, IPreset* preset,
                         GroupStatement* out) {
  GroupStatement parsed;
  int32_t number = 0;
  // The whole word is kept as the key, while only its leading digits become the number.
  if (!ReadWordString(&statement, &parsed.groupWord) || !GroupNumberOf(parsed.groupWord, &number)) return false;

  char opening = 0;
  ConfigTextCursor inner;
  if (statement.ReadGroup(&opening, &inner)) {
    // Only the first word inside the name bracket is kept; an empty bracket, or one not starting
    // with a word, fails.
    if (!ReadWordString(&inner, &parsed.displayName)) return false;
  } else if (IsOpeningBracket(opening)) {
    return false;
  }
  char punct = 0;
  // One optional punctuation between name and kind, such as the ':' in "GROUP1 (Main Hall): GAIN".
  statement.ReadPunct(&punct);

  std::string kindWord;
  if (!ReadWordString(&statement, &kindWord)) return false;
  ConfigTextCursor members;
  // The member block is required but may be empty, as in "GROUP1 S {}".
  if (!statement.ReadGroup(&opening, &members)) return false;
  if (!CreateGroupingInfoSet(config, number, parsed.groupWord.c_str(), kindWord.c_str(), members, preset,
                             &parsed.action, &parsed.set)) {
    return false;
  }

  bool present = false;
  ConfigTextCursor block;
  if (!ReadOptionalBlock(&statement, &present, &block)) return false;
  if (present) {
    // An initial block is looked for only after a range block.
    if (!parsed.set->ParseRange(block)) return false;
    if (!ReadOptionalBlock(&statement, &present, &block)) return false;
    if (present && !parsed.set->ParseInitial(block)) return false;
  }
  // Anything left over, such as a trailing word, fails the statement.
  if (!statement.AtEnd()) return false;
  *out = std::move(parsed);
  return true;
}

bool LoadGroupSection(IQexConfigSetup* config, const ConfigTextCursor& body, IGroupPreparation* preparation,
                      IActionMacroSetup* macro, bool* rejected) {
  *rejected = false;
  Ref<IPreset> preset;
  if (!preparation || !GetDefaultPreset(&preset)) return false;
  std::vector<ConfigTextCursor> statements;
  if (!SplitStatements(body, statements)) return false;
  bool ok = true;
  for (ConfigTextCursor& statement : statements) {
    GroupStatement parsed;
    // A parse failure and a refusal by AddGroup are reported alike, with the statement's text.
    if (!ParseGroupStatement(config, statement, preset.get(), &parsed) ||
        !preparation->AddGroup(parsed.groupWord.c_str(), parsed.displayName.c_str(), preset.get(),
                               parsed.set.get())) {
      ReportLoadError(statement);
      *rejected = true;
      ok = false;
      continue;
    }
    // After a failure the load is lost anyway: the macro stays as it was.
    if (ok && macro && parsed.action && !macro->AddAction(parsed.action.get(), 1)) ok = false;
  }
  return ok;
}
