/*
 * Defines the constant tables that the I/O module families share: two channel descriptor tables
 * and two 32-entry channel-name tables. Each descriptor row ties a numbered keyword to a parameter
 * set of the channel object, a parameter index within that set and a value type. Through offsetof,
 * it also names the field of InputChannelSetup or OutputChannelSetup that the row reads or fills.
 * The keywords are numbered in row order, and each table's kParamNotInText row comes last. A
 * family that takes only a leading part of the output table, as OutN takes three rows, therefore
 * leaves out GAIN and no other field.
 */
#include <cstddef>

#include "io/inout_common/inout_common.h"
#include "io/io_card.h"
#include "params/custom_param_parsers.h"

namespace InOutCommon {

// Set and parameter refer to the channel object's sets (card_channel.h). The
// flags act only when a module is written back: input polarity and output
// GAIN are never written.
//
//   keyword           set                 uap  value type    field                                   parser                                    default  flags
const SetupParamDescriptor InputChannelDescriptors[kInputDescriptorCount] = {
    {"1\nTYPE",        kInputTraitSet,     0,   kValueOnOff,  offsetof(InputChannelSetup, microphone), CustomParamParserTable[kCppInputTypeSel], nullptr, kParamSeparatorFollows},
    {"2\nGAIN",        kInputTraitSet,     1,   kValueAnalog, offsetof(InputChannelSetup, gain),       nullptr,                                  nullptr, kParamSeparatorFollows},
    {"3\nLEVEL",       kInputLevelSet,     0,   kValueAnalog, offsetof(InputChannelSetup, level),      nullptr,                                  nullptr, kParamSeparatorFollows},
    {"4\nMUTE",        kInputLevelSet,     1,   kValueOnOff,  offsetof(InputChannelSetup, mute),       nullptr,                                  nullptr, kParamSeparatorFollows},
    {"5\nPhantomPwr",  kInputPhantomSet,   0,   kValueOnOff,  offsetof(InputChannelSetup, phantom),    nullptr,                                  nullptr, 0},
    {"6\nPolarity",    kInputPolaritySet,  0,   kValueOnOff,  offsetof(InputChannelSetup, polarity),   nullptr,                                  nullptr, kParamNotInText},
};

//   keyword         set                   uap  value type    field                                  parser   default  flags
const SetupParamDescriptor OutputChannelDescriptors[kOutputDescriptorCount] = {
    {"1\nLEVEL",     kOutputLevelMuteSet,  0,   kValueAnalog, offsetof(OutputChannelSetup, level),   nullptr, nullptr, kParamSeparatorFollows},
    {"2\nMUTE",      kOutputLevelMuteSet,  1,   kValueOnOff,  offsetof(OutputChannelSetup, mute),    nullptr, nullptr, kParamSeparatorFollows},
    {"3\nPOLARITY",  kOutputPolaritySet,   0,   kValueOnOff,  offsetof(OutputChannelSetup, polarity), nullptr, nullptr, 0},
    {"4\nGAIN",      kOutputCardLevelSet,  0,   kValueAnalog, offsetof(OutputChannelSetup, gain),    nullptr, nullptr, kParamNotInText},
};

// Modules of up to 32 channels are named on one pattern, so an IN or OUT
// module of 16 channels on a CobraNet card names all of them.
//
//   aliases       direction         index
const ChannelNameEntry InputChannelNames[kMaxChannels] = {
    {"1\nIN1",   kInputDirection, 0},  {"2\nIN2",   kInputDirection, 1},  {"3\nIN3",   kInputDirection, 2},
    {"4\nIN4",   kInputDirection, 3},  {"5\nIN5",   kInputDirection, 4},  {"6\nIN6",   kInputDirection, 5},
    {"7\nIN7",   kInputDirection, 6},  {"8\nIN8",   kInputDirection, 7},  {"9\nIN9",   kInputDirection, 8},
    {"10\nIN10", kInputDirection, 9},  {"11\nIN11", kInputDirection, 10}, {"12\nIN12", kInputDirection, 11},
    {"13\nIN13", kInputDirection, 12}, {"14\nIN14", kInputDirection, 13}, {"15\nIN15", kInputDirection, 14},
    {"16\nIN16", kInputDirection, 15}, {"17\nIN17", kInputDirection, 16}, {"18\nIN18", kInputDirection, 17},
    {"19\nIN19", kInputDirection, 18}, {"20\nIN20", kInputDirection, 19}, {"21\nIN21", kInputDirection, 20},
    {"22\nIN22", kInputDirection, 21}, {"23\nIN23", kInputDirection, 22}, {"24\nIN24", kInputDirection, 23},
    {"25\nIN25", kInputDirection, 24}, {"26\nIN26", kInputDirection, 25}, {"27\nIN27", kInputDirection, 26},
    {"28\nIN28", kInputDirection, 27}, {"29\nIN29", kInputDirection, 28}, {"30\nIN30", kInputDirection, 29},
    {"31\nIN31", kInputDirection, 30}, {"32\nIN32", kInputDirection, 31},
};

// In both name tables, entry i has index i, so a position found by FindChannelEntry is also the
// channel's index within its direction. The bare numeric aliases "1" to "32" appear in both
// tables. A plain number therefore gets its direction from the table it is searched in, not from
// the text.
const ChannelNameEntry OutputChannelNames[kMaxChannels] = {
    {"1\nOUT1",   kOutputDirection, 0},  {"2\nOUT2",   kOutputDirection, 1},  {"3\nOUT3",   kOutputDirection, 2},
    {"4\nOUT4",   kOutputDirection, 3},  {"5\nOUT5",   kOutputDirection, 4},  {"6\nOUT6",   kOutputDirection, 5},
    {"7\nOUT7",   kOutputDirection, 6},  {"8\nOUT8",   kOutputDirection, 7},  {"9\nOUT9",   kOutputDirection, 8},
    {"10\nOUT10", kOutputDirection, 9},  {"11\nOUT11", kOutputDirection, 10}, {"12\nOUT12", kOutputDirection, 11},
    {"13\nOUT13", kOutputDirection, 12}, {"14\nOUT14", kOutputDirection, 13}, {"15\nOUT15", kOutputDirection, 14},
    {"16\nOUT16", kOutputDirection, 15}, {"17\nOUT17", kOutputDirection, 16}, {"18\nOUT18", kOutputDirection, 17},
    {"19\nOUT19", kOutputDirection, 18}, {"20\nOUT20", kOutputDirection, 19}, {"21\nOUT21", kOutputDirection, 20},
    {"22\nOUT22", kOutputDirection, 21}, {"23\nOUT23", kOutputDirection, 22}, {"24\nOUT24", kOutputDirection, 23},
    {"25\nOUT25", kOutputDirection, 24}, {"26\nOUT26", kOutputDirection, 25}, {"27\nOUT27", kOutputDirection, 26},
    {"28\nOUT28", kOutputDirection, 27}, {"29\nOUT29", kOutputDirection, 28}, {"30\nOUT30", kOutputDirection, 29},
    {"31\nOUT31", kOutputDirection, 30}, {"32\nOUT32", kOutputDirection, 31},
};

}  // namespace InOutCommon
