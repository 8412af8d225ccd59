/*
 * Holds the constant tables that the card factory and the card event generators search. A keyword
 * string holds several aliases separated by newlines, and a lookup walks a table in order, so a
 * text that is no exact alias goes to the earlier entry. The audio table gives each card type its
 * type code, its class and the channel counts the class works from. The surround and network
 * tables turn generator names, notification codes and device values into generators and list
 * indexes.
 */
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

// The one GPIO keyword. The factory also takes a text that it begins, so "G" and "GPI" both make
// GPIO cards.
constexpr std::array<GpioCardEntry, 1> GpioCardKeywordTable = {{
    {"GPIO"},
}};

// Each entry lists one generator's aliases, in the order Format, RoomType, SampleRate, X-Curve.
// Two entries begin with "?", and the name "?" finds SampleRate, the first of them.
constexpr std::array<const char*, 4> SurroundGeneratorKeywords = {
    "2\nTypeOfInput\nFORMAT\nFormat\nFMT\nfmt",
    "3\nROOMTYPE\nRoomType\nRoomType",
    "?\nSAMPLERATE\nSampleRate\nSamplerate\nSRATE\nSRate",
    "?\nX-Curve\nXCurve\nx-curve\nxcurve",
};

// The list index of a sample-rate notification names its source here. Index 2, which notification
// value 72 gives, matches a source named "48KHz".
constexpr std::array<const char*, 7> SurroundSampleRateNames = {
    "32KHz", "44.1KHz", "48KHz", "64KHz", "88.2KHz", "96KHz", "192KHz",
};

// A device value missing here stands for index 0.
constexpr std::array<SurroundFormatCode, 23> SurroundFormatCodeMap = {{
    // value index    value index    value index
    {10, 18},         {32, 1},       {44, 7},
    {20, 14},         {33, 2},       {45, 8},
    {21, 14},         {34, 2},       {46, 9},
    {22, 15},         {40, 11},      {47, 10},
    {25, 16},         {41, 4},       {48, 11},
    {26, 17},         {42, 5},       {49, 12},
    {30, 2},          {43, 6},       {50, 13},
    {31, 0},                         {51, 12},
}};

// Searched in order with the name taken as a prefix: "Rx" finds RxBundle1 before RxBundle2, and
// "Mac" finds MacAddr.
constexpr std::array<CobranetGeneratorEntry, 9> CobranetGeneratorTable = {{
    // aliases         generator
    {"SysDesc",        CobranetGenerator::SysDesc},
    {"MacAddr",        CobranetGenerator::MacAddr},
    {"IpAddr",         CobranetGenerator::IpAddr},
    {"SysName",        CobranetGenerator::SysName},
    {"ModeRateCtrl",   CobranetGenerator::ModeRateCtrl},
    {"TxBundle1",      CobranetGenerator::TxBundle1},
    {"TxBundle2",      CobranetGenerator::TxBundle2},
    {"RxBundle1",      CobranetGenerator::RxBundle1},
    {"RxBundle2",      CobranetGenerator::RxBundle2},
}};

// Holds only codes 30-36 and 53-54. Codes 37-52 reach the Tx status generators and codes 55-70 the
// Rx ones, Tx0Status0 through Tx1Status7 and Rx0Status0 through Rx1Status7.
constexpr std::array<CobranetNotifyEntry, 9> CobranetNotifyTable = {{
    // code  generator
    {30,     CobranetGenerator::SysDesc},
    {31,     CobranetGenerator::SysName},
    {32,     CobranetGenerator::MacAddr},
    {33,     CobranetGenerator::IpAddr},
    {34,     CobranetGenerator::ModeRateCtrl},
    {35,     CobranetGenerator::TxBundle1},
    {36,     CobranetGenerator::TxBundle2},
    {53,     CobranetGenerator::RxBundle1},
    {54,     CobranetGenerator::RxBundle2},
}};

constexpr std::array<const char*, 2> CobranetStatusSourceNames = {"Latency", "BitDepth"};

// The position of an entry is its mode number, and the aliases within an entry are separated by
// newlines.
constexpr std::array<const char*, 3> GpioPinModeKeywords = {
    "ANALOG",
    "O\nON\nOn\n1",
    "F\nOFF\nOff\n0",
};
