// The statements of the MISC, CARDS, MODULE, CONNECTION and CREATOR sections,
// and the entries of the sections whose readers live with their subsystems.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "dspbuild/connection.h"
#include "dspbuild/module_factory.h"
#include "dspbuild/module_interfaces.h"
#include "config/group_statement.h"
#include "config/keyword_readers.h"
#include "config/qex_configuration.h"
#include "config/section_splitter.h"
#include "config/trace_log.h"
#include "control/action_interfaces.h"
#include "io/io_card.h"
#include "params/array_eq_section.h"
#include "params/speaker_eq_section.h"

namespace {

// ReadKeyword returns an index into this table: 0 is the DSP count and 1 is the EQ optimization,
// and ParseMiscStatement tells the two apart by that index.
constexpr const char* kMiscKeys[] = {"DSP", "EQ_OPTIMIZATION"};
// Index 1 sets m_highQ; index 0 clears it.
constexpr const char* kEqOptimizationValues[] = {"MIN_RESOURCES", "HIGH_Q"};

// The common frame of a section step: cut into statements, read each, report
// every rejected one and go on; true only when all were accepted.
template <class Reader>
bool ReadStatements(const ConfigTextCursor& body, Reader read) {
  // SplitStatements always returns true, so its result is not checked; an empty body gives no
  // statements, and the step then succeeds.
  std::vector<ConfigTextCursor> statements;
  SplitStatements(body, statements);
  bool ok = true;
  for (ConfigTextCursor& statement : statements) {
    // Reading continues after a rejected statement, so a single pass reports every bad statement
    // in the section.
    if (!read(statement)) ok = false;
  }
  return ok;
}

// Consumes one punctuation character and succeeds only when it is '='; on anything else the cursor
// is restored, so the caller's cursor moves only on success.
bool ExpectEquals(ConfigTextCursor* cursor) {
  char c = 0;
  ConfigTextCursor at(*cursor);
  if (cursor->ReadPunct(&c) && c == '=') return true;
  *cursor = at;
  return false;
}

}  // namespace

// --- MISC --------------------------------------------------------------------

bool QexConfiguration::LoadMisc(SectionMap& sections) {
  // Set before any error can be recorded in this step.
  m_errorSection = kSectionMisc;
  bool ok = true;
  // MISC may be absent; the DSP count check below still applies, so the count must then come from
  // the caller.
  auto it = sections.find("MISC");
  if (it != sections.end()) {
    ok = ReadStatements(it->second, [&](ConfigTextCursor& statement) {
      if (ParseMiscStatement(statement)) return true;
      SetError(kErrorRejected);
      ReportLoadError(statement);
      return false;
    });
  }
  // This check runs even when every statement was accepted: if no nonzero count was set, the step
  // fails, and "DSP = 0" leaves the count at zero, so it fails too.
  if (m_dspCount == 0) {
    WriteLog("Not specified number of DSPs.\n");
    return false;
  }
  return ok;
}

bool QexConfiguration::ParseMiscStatement(ConfigTextCursor statement) {
  int32_t key = -1;
  // A statement has the form KEY = value; for "DSP = 4", the keyword index is 0 and the count is
  // 4.
  if (!ReadKeyword(&statement, &key, kMiscKeys, 2) || !ExpectEquals(&statement)) return false;
  if (key == 0) {
    // A count given by the caller or by an earlier statement stands.
    if (m_dspCount != 0) return true;
    int32_t count = 0;
    if (!statement.ReadInt(&count)) return false;
    // Taken as written: a count the processor does not have is the build's
    // to refuse.
    m_dspCount = count;
    return true;
  }
  int32_t value = -1;
  // For "EQ_OPTIMIZATION = HIGH_Q", value is 1 and m_highQ becomes true; an unknown word refuses
  // the statement and leaves m_highQ as it was.
  if (!ReadKeyword(&statement, &value, kEqOptimizationValues, 2)) return false;
  m_highQ = value == 1;
  return true;
}

// --- CARDS -------------------------------------------------------------------

bool QexConfiguration::LoadCards(SectionMap& sections) {
  m_errorSection = kSectionCards;
  // CARDS is required: without it, the step fails before any card is read.
  auto it = sections.find("CARDS");
  if (it == sections.end()) {
    SetError(kErrorMissing);
    return false;
  }
  return ReadStatements(it->second, [&](ConfigTextCursor& statement) {
    Ref<IIOCard> card;
    // The parser gives 0 to 7 for SLOT1 to SLOT8, 8 and 9 for GPSLOT1 and GPSLOT2, or -1 when it
    // refused the statement.
    int32_t slot = ParseCardStatement(statement, &card);
    if (slot < 0 || slot > 9) {
      SetError(kErrorFailed);
      ReportLoadError(statement);
      return false;
    }
    // A slot with nothing after '=' is accepted and stores nothing.
    if (!card) return true;
    Ref<IUnknown> port;
    // A card that answers the GPIO kind with a port is kept in m_gpio under a key built from this
    // unit and the slot, so a later card in the same slot of the same unit replaces it; any other
    // card goes into the audio card table under its own identity.
    if (card->QueryCardInterface(kGpioCardKind, &port) && port) {
      m_gpio[MakeCardSlotKey(static_cast<uint32_t>(m_unitId), static_cast<uint32_t>(slot))] =
          GpioEntry{port, nullptr};
    } else {
      // A card of the same identity replaces the earlier one; its module stays.
      m_audioCards[card->GetCardId()].card = card;
    }
    return true;
  });
}

int32_t QexConfiguration::ParseCardStatement(ConfigTextCursor statement, Ref<IIOCard>* card) {
  std::string key;
  // A statement has the form KEY = card text, as in "SLOT3 = ...".
  if (!ReadWordString(&statement, &key) || !ExpectEquals(&statement)) {
    SetError(kErrorRejected);
    return -1;
  }
  int32_t slot = -1;
  int32_t kind = kAudioCardKind;
  // Only the prefix is compared, and atoi reads the digits after it: "SLOT3" gives n 3 and slot 2,
  // and "GPSLOT2" gives slot 9, while "SLOT9", "SLOT0" and "SLOTX" (for which atoi gives 0) all
  // leave slot at -1.
  if (key.compare(0, 4, "SLOT") == 0) {
    int32_t n = std::atoi(key.c_str() + 4);
    if (n >= 1 && n <= 8) slot = n - 1;
  } else if (key.compare(0, 6, "GPSLOT") == 0) {
    int32_t n = std::atoi(key.c_str() + 6);
    if (n == 1 || n == 2) slot = n + 7;
    kind = kGpioCardKind;
  }
  if (slot < 0) {
    SetError(kErrorRejected);
    return -1;
  }
  std::string text;
  // The trimmed text after '=' describes the card, and CreateIOCard receives it together with the
  // unit, slot and kind.
  statement.GetTrimmedText(&text);
  // An empty slot is a valid answer, and no card is made for it.
  if (text.empty()) return slot;
  if (!CreateIOCard(static_cast<uint32_t>(m_unitId), static_cast<uint32_t>(slot), kind, text.c_str(),
                    card)) {
    SetError(kErrorRejected);
    return -1;
  }
  return slot;
}

// --- MODULE ------------------------------------------------------------------

bool QexConfiguration::LoadModules(SectionMap& sections) {
  m_errorSection = kSectionModule;
  // MODULE is required.
  auto it = sections.find("MODULE");
  if (it == sections.end()) {
    SetError(kErrorMissing);
    return false;
  }
  m_errorModuleId = 0;
  bool failed = false;
  // The result of ReadStatements is not used: a duplicate below keeps its statement accepted but
  // must still fail the step, so failed records both kinds of failure.
  ReadStatements(it->second, [&](ConfigTextCursor& statement) {
    int32_t number = -1;
    Ref<IAction> action;
    Ref<IGUIModule> module;
    if (!ParseModuleStatement(statement, &number, &action, &module)) {
      SetError(kErrorMissing);
      ReportLoadError(statement);
      failed = true;
      return false;
    }
    const char* name = module->GetName();
    // The first module with a given name keeps it; a later one is logged and left out of the name
    // table, but its number and label are still registered.
    if (!m_modulesByName.try_emplace(name, module).second) {
      SetError(kErrorRejected);
      WriteLog(" Module name '%s' duplicated.\n", name);
      failed = true;
    }
    // A module without a number (-1) is kept by name only.
    if (number != -1 && !m_modulesByNumber.try_emplace(static_cast<uint32_t>(number), module).second) {
      SetError(kErrorRejected);
      WriteLog(" Module ID %d duplicated.\n", number);
      failed = true;
    }
    const char* label = module->GetLabel();
    // A null or empty label is not registered.
    if (label && *label) RegisterModuleLabel(label, module.get());
    // Position 0 appends, so the default preset holds the module actions in statement order. Once
    // any failure has happened, no further actions are added, and when the macro is null, no
    // actions are collected at all.
    if (!failed && m_defaultPresetMacro && !m_defaultPresetMacro->AddAction(action.get(), 0)) failed = true;
    return true;
  });
  return !failed;
}

bool QexConfiguration::ParseModuleStatement(ConfigTextCursor statement, int32_t* number,
                                            Ref<IAction>* action, Ref<IGUIModule>* module) {
  // Cleared for each statement, so a number read for an earlier module does not stay set for this
  // one.
  m_errorModuleId = 0;
  std::string name;
  bool quoted = false;
  if (!ReadNameToken(&statement, &name, &quoted)) return false;

  *number = -1;
  // When no '{' group follows, the body passed on is this cursor at the current position.
  ConfigTextCursor body(statement.cur, statement.cur, true);
  for (;;) {
    char opening = 0;
    ConfigTextCursor inner;
    // Groups are read until none follows; a later '{' group replaces an earlier one, and groups
    // with other openings are skipped.
    if (!statement.ReadGroup(&opening, &inner)) break;
    if (opening == '{') {
      body = inner;
    } else if (opening == '(') {
      std::string word;
      if (!ReadWordString(&inner, &word)) return false;
      // A number too large for its field is refused, not turned into "no
      // number".
      char* end = nullptr;
      // For "(7)" the number is 7; "(-1)" and any value above INT32_MAX are refused.
      long long value = std::strtoll(word.c_str(), &end, 10);
      if (value < 0 || value > INT32_MAX) {
        if (end != word.c_str()) return false;
        value = 0;
      }
      *number = static_cast<int32_t>(value);
      m_errorModuleId = *number;
    }
  }
  char punct = 0;
  // One punctuation character must follow the groups, but which character it is is not checked.
  if (!statement.ReadPunct(&punct)) {
    SetError(kErrorRejected);
    return false;
  }
  // The module receives this configuration as its setup and card mapper, along with the statement
  // text after that punctuation.
  if (!CreateGUIModule(name.c_str(), body, *number, statement, static_cast<IModuleSetup*>(this),
                       static_cast<IIOCardModuleMapper*>(this), action, module)) {
    SetError(kErrorRejected);
    return false;
  }
  return true;
}

// --- CONNECTION --------------------------------------------------------------

bool QexConfiguration::LoadConnections(SectionMap& sections) {
  m_errorSection = kSectionConnection;
  // CONNECTION is required.
  auto it = sections.find("CONNECTION");
  if (it == sections.end()) {
    SetError(kErrorMissing);
    return false;
  }
  return ReadStatements(it->second, [&](ConfigTextCursor& statement) {
    Ref<IConnection> connection;
    if (!ParseConnectionStatement(statement, &connection)) {
      SetError(kErrorRejected);
      ReportLoadError(statement);
      return false;
    }
    Ref<IOutputTerminal> output;
    connection->GetOutputTerminal(&output);
    bool ok = true;
    // Each input of the connection is joined to its single output. Every refusal, or a missing
    // output, is logged separately, and the remaining inputs are still tried before the statement
    // fails.
    for (const Ref<IInputTerminal>& input : connection->GetInputRange()) {
      if (output && output->Connect(input.get())) continue;
      SetError(kErrorRejected);
      WriteLog(" conflict connection : ");
      ReportLoadError(statement);
      ok = false;
    }
    return ok;
  });
}

// Looks the module up among those that the MODULE step registered by name, so that step must run
// first; finding the terminal is left to the module.
bool QexConfiguration::FindModuleTerminal(const std::string& module, const char* terminal,
                                          Ref<IUnknown>* out) {
  auto it = m_modulesByName.find(module);
  if (it == m_modulesByName.end()) {
    WriteLog("Module name '%s' in CONNECTION section was not defined.\n", module.c_str());
    return false;
  }
  return it->second->FindTerminal(terminal, out);
}

bool QexConfiguration::ParseConnectionStatement(ConfigTextCursor statement,
                                                Ref<IConnection>* connection) {
  std::string name;
  // The result of reading the connection name is not checked, but the ':' after it is required.
  ReadWordString(&statement, &name);
  if (!ExpectPunct(&statement, ':')) return false;

  std::vector<Ref<IUnknown>> terminals;
  bool bad = false;
  bool haveOutput = false;
  for (;;) {
    std::string module;
    bool quoted = false;
    if (!ReadNameToken(&statement, &module, &quoted)) return false;
    char opening = 0;
    ConfigTextCursor inner;
    std::string terminalName;
    // Each item is a module name followed by a group whose first word is the terminal name; the
    // group's opening character is not checked.
    if (!statement.ReadGroup(&opening, &inner) || !ReadWordString(&inner, &terminalName)) return false;
    Ref<IUnknown> terminal;
    if (!FindModuleTerminal(module, terminalName.c_str(), &terminal)) {
      bad = true;
      continue;
    }
    auto* face = static_cast<ITerminal*>(terminal.get());
    // A connection has a single output: a second output marks the statement bad.
    if (face->IsOutput() == 1) {
      if (haveOutput) {
        bad = true;
        continue;
      }
      haveOutput = true;
    }
    terminals.push_back(terminal);
    // Items may be separated by any punctuation; a ';' or the end of the statement ends the list.
    if (statement.AtEnd()) break;
    char punct = 0;
    if (!statement.ReadPunct(&punct)) return false;
    if (punct == ';') break;
  }
  // "L : Mixer(out), Amp(in)" has two terminals, one of them an output, so the connection is made;
  // an unknown terminal, a missing output or a lone terminal refuses the statement.
  if (bad || !haveOutput || terminals.size() < 2) return false;
  std::vector<ITerminal*> faces;
  for (auto& t : terminals) faces.push_back(static_cast<ITerminal*>(t.get()));
  return CreateConnection(name.c_str(), faces, connection);
}

// --- CREATOR -----------------------------------------------------------------

bool QexConfiguration::LoadCreator(SectionMap& sections) {
  m_errorSection = kSectionCreator;
  auto it = sections.find("CREATOR");
  if (it == sections.end()) {
    // Recorded, but the load goes on: a design without a CREATOR section
    // still builds.
    SetError(kErrorMissing);
    return true;
  }
  // The whole section text is kept before its statements are read, so it stays even when a
  // statement is rejected.
  m_creator.creatorText = CreatorTextOf(it->second);
  return ReadStatements(it->second, [&](ConfigTextCursor& statement) {
    if (ParseCreatorStatement(statement, &m_creator)) return true;
    SetError(kErrorRejected);
    ReportLoadError(statement);
    return false;
  });
}

// --- sections read by other subsystems ----------------------------------------

bool QexConfiguration::LoadSpeakerEQ(SectionMap& sections) {
  WriteLog("Loading SpeakerEQ.\n");
  m_errorSection = kSectionSpeakerEQ;
  // The registry exists from here on, also for a design without presets.
  if (!CreateSpeakerEQParamSet(&m_speakerEQ)) return false;
  auto it = sections.find("SpeakerEQ");
  if (it == sections.end()) {
    WriteLog("No SpeakerEQ section.\n");
    return true;
  }
  // A rejected preset is reported but records no error of its own.
  return ReadStatements(it->second, [&](ConfigTextCursor& statement) {
    // Each preset statement is read into the registry created above.
    if (ParseSpeakerEQStatement(statement, m_speakerEQ.get())) return true;
    ReportLoadError(statement);
    return false;
  });
}

bool QexConfiguration::LoadArrayEQ(SectionMap& sections) {
  WriteLog("Loading ArrayEQ.\n");
  m_errorSection = kSectionArrayEQ;
  std::vector<ArrayEQParam> rows;
  // The reader finds its own section in the map. When there are no rows, no parameter set is made
  // and m_arrayEQ is left as it was.
  if (!ReadArrayEQSection(sections, &rows)) return false;
  if (rows.empty()) return true;
  return CreateArrayEQParamSet(rows.data(), rows.data() + rows.size(), &m_arrayEQ);
}

bool QexConfiguration::LoadGroups(SectionMap& sections) {
  WriteLog("Loading GROUP.\n");
  m_errorSection = kSectionGroup;
  Ref<IGroupPreparation> preparation;
  if (!CreateGroupPreparation(&preparation)) return false;
  // Stored before the section lookup, so the preparation exists even without a GROUP section.
  m_groupPreparation = preparation;
  auto it = sections.find("GROUP");
  if (it == sections.end()) {
    WriteLog("No GROUP section.\n");
    return true;
  }
  bool rejected = false;
  // Group statements may add to the default preset macro. A rejected statement is recorded as an
  // error here, while the step's result is whatever LoadGroupSection returns.
  const bool ok = LoadGroupSection(SetupFace(), it->second, preparation.get(), m_defaultPresetMacro.get(), &rejected);
  if (rejected) SetError(kErrorRejected);
  return ok;
}
