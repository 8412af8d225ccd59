#include "io/io_card_tables.h"

// The order matters: a card text that is no exact keyword takes the first
// entry it begins ("4IN4" is a 4IN4OUT card, "S" an STD4IN card).
// The counts of the surround and CobraNet classes are fixed by the class.
constexpr std::array<AudioCardEntry, 14> AudioCardKeywordTable = {{
    // aliases               type  class                     inputs  outputs
    {"4IN",                    2,  AudioCardClass::Nin,          4,      0},
    {"4OUT",                   3,  AudioCardClass::Nout,         0,      4},
    {"4IN4OUT",                1,  AudioCardClass::In4Out4,      4,      4},
    {"4IN4OUT_NEW",            9,  AudioCardClass::In4Out4,      4,      4},
    {"8IN",                    4,  AudioCardClass::Nin,          8,      0},
    {"8OUT",                   5,  AudioCardClass::Nout,         0,      8},
    {"ADAT_IN",                7,  AudioCardClass::Nin,          8,      0},
    {"ADAT_OUT",               8,  AudioCardClass::Nout,         0,      8},
    {"STD4IN",                10,  AudioCardClass::In4Out4,      4,      0},
    {"STD4OUT",               11,  AudioCardClass::In4Out4,      0,      4},
    {"SURROUND\nSurround",    12,  AudioCardClass::Surround,     0,      0},
    {"COBRANET16",            13,  AudioCardClass::Cobranet,     0,      0},
    {"COBRANET8IN",          240,  AudioCardClass::Nin,          8,      0},
    {"COBRANET8OUT",         241,  AudioCardClass::Nout,         0,      8},
}};

constexpr std::array<GpioCardEntry, 1> GpioCardKeywordTable = {{
    {"GPIO"},
}};
