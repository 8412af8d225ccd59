#pragma once
// Reading one statement of the GROUP section:
//   GROUPn [ (display name) ] [punct] KIND { members } [ punct { min punct max
//   punct step punct mode } ] [ punct { value punct ON|OFF } ]
// where a member is [unit:] name [ (selector) ], members parted by ','.

#include <string>

#include "config/config_text_cursor.h"
#include "config/qex_config_interfaces.h"
#include "control/grouping_set.h"

struct GroupStatement {
  std::string groupWord;    // the whole word, the group's key
  std::string displayName;  // empty without a name bracket
  Ref<IGroupingInfoSet> set;
  Ref<IAction> action;
};

// The set of a member block: kind from the kind word, the members of the own
// unit asked for their grouping infos, the set's action made. The preset is
// carried for callers that file sets per preset; the block does not use it.
bool CreateGroupingInfoSet(IQexConfigSetup* config, int32_t number, const char* groupWord,
                           const char* kindWord, const ConfigTextCursor& members, IPreset* preset,
                           Ref<IAction>* action, Ref<IGroupingInfoSet>* out);

bool ParseGroupStatement(IQexConfigSetup* config, ConfigTextCursor statement, IPreset* preset,
                         GroupStatement* out);

struct IActionMacroSetup;

// Every statement of a section body, in order: parsed, filed in the
// preparation under the default preset, its action put at the front of the
// macro (when there is one). A failing statement writes the load-error line
// and sets *rejected; the later ones are still read and prepared, but their
// actions are no longer added. True only when every statement and every
// action was taken.
bool LoadGroupSection(IQexConfigSetup* config, const ConfigTextCursor& body, IGroupPreparation* preparation,
                      IActionMacroSetup* macro, bool* rejected);
