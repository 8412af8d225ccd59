/*
 * Fills the speaker equaliser's fixed tables. The keyword list points at the layout rows' own
 * strings, so both keep layout order, and the static checks tie each block size to the filter part
 * plus its tail.
 */
#include "modules/processing/speakereq/tables.h"

#include "params/eq_setup_interfaces.h"

namespace SpeakerEQ {

//   keyword             outputs  block bytes                  delay bytes
constexpr LayoutRow Layouts[kLayoutCount] = {
    {"1\nSingle",        1,       sizeof(SINGLE_PARAM),        0},
    {"2\n2Way",          2,       sizeof(TWOWAY_PARAM),        0},
    {"3\n2xBass_array",  2,       sizeof(BASSARRAY2X_PARAM),   8},
    {"4\n4xBass_array",  4,       sizeof(BASSARRAY4X_PARAM),   16},
};

const char* const LayoutKeywords[kLayoutCount] = {
    Layouts[kSingle].keyword, Layouts[kTwoWay].keyword, Layouts[kBassArray2x].keyword,
    Layouts[kBassArray4x].keyword};

const char* const ParameterWords[kParameterWordCount] = {"1", "2\nSEL\nSel"};

static_assert(kFilterPartBytes == 148);
static_assert(sizeof(TWOWAY_PARAM) == kFilterPartBytes + 2 * kCrossoverPartBytes);
// One 4-byte delay word per output: 2 × 4 = 8 and 4 × 4 = 16, as in the rows' delay bytes.
static_assert(sizeof(BASSARRAY2X_PARAM) == kFilterPartBytes + 8 && sizeof(BASSARRAY4X_PARAM) == kFilterPartBytes + 16);

}  // namespace SpeakerEQ
