#pragma once
// Cutting a design text into named sections and a section into statements.

#include <string>
#include <vector>

#include "config/config_text_cursor.h"

// Moves the cursor to the '[' of the next section header and gives its name;
// false when no header follows.
bool FindSectionHeader(ConfigTextCursor& cursor, std::string& name);

// Cuts a section body at every ';' that is not inside a group or a string;
// what follows the last ';' is one more statement unless only blanks and
// comments remain. Always true.
bool SplitStatements(ConfigTextCursor body, std::vector<ConfigTextCursor>& statements);

// Writes " !! Load error  '<statement trimmed>'\n" to the log.
void ReportLoadError(const ConfigTextCursor& statement);

// A module name: a quoted string, or words (and '+' / '-') joined without the
// blanks between them.
bool ReadNameToken(ConfigTextCursor* cursor, std::string* name, bool* quoted);
