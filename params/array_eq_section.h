#pragma once
// The ArrayEQ section: rows of a key and four numbers,
//   { key, A, B, D, C }
// (the third number is D, the fourth C), kept sorted by key and A. A set can
// install its rows as the table LookupArrayEQ searches.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "config/config_text_cursor.h"
#include "params/eq_setup_interfaces.h"

// Copies the rows [first, end) and sorts them by (key, A), rows equal in both
// keeping their order. False when the copy or the object cannot be made.
bool CreateArrayEQParamSet(const ArrayEQParam* first, const ArrayEQParam* end,
                           Ref<IArrayEQParamSet>* out);

// In the installed rows, the first that is not below (key, value): its B, C
// and D. That row may have a greater key when no row of this key reaches the
// value. Null when there is none. The pointer is good until the next install.
const float* LookupArrayEQ(int32_t key, float value);

// One statement; the text after the bracket group is not looked at. False,
// and *row untouched, for a missing or malformed item or anything after the
// fourth number inside the group.
bool ParseArrayEQStatement(ConfigTextCursor statement, ArrayEQParam* row);

// The rows of the section named "ArrayEQ" in the design's section map,
// appended to *rows. A missing section writes "No ArrayEQ section.\n" and is
// no failure; any malformed statement makes the result false (every
// statement is still read).
bool ReadArrayEQSection(const std::map<std::string, ConfigTextCursor>& sections,
                        std::vector<ArrayEQParam>* rows);
