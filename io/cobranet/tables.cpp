/*
 * Holds the constant tables of the network module's channels and parameters. Each channel
 * descriptor ties a keyword to its parameter set, its place in that set and the offset of its
 * field in the input or output setup record; the flags set where a separator follows and what the
 * text leaves out. The name tables map every alias of a channel to its direction and its index on
 * the card. Each keyword or alias string holds its names split by a newline, the number first. The
 * transmit-status runs give each bundle eight consecutive command codes: 99-106 and 107-114.
 */
#include <cstddef>

#include "io/cobranet/cobranet.h"
#include "io/inout_common/card_channel.h"
#include "io/io_card.h"

namespace Cobranet {

// The channel records hold LEVEL and MUTE of an input and LEVEL, MUTE and
// POLARITY of an output. Counts above 16 fail at the card, not here.
//
//                                     (slot, n)  inputs  outputs  field mask  max inputs  max outputs
const InOutCommon::FamilyShape CobranetShape = {false,     16,     16,      0xE0C,      16,         16};

// The input polarity is kept out of the text.
//
//   keyword          set                 uap  value type    field                                                parser   default  flags
const SetupParamDescriptor InputDescriptors[kChannelDescriptorCount] = {
    {"1\nLEVEL",     kInputLevelSet,     0,   kValueAnalog, offsetof(InOutCommon::InputChannelSetup, level),    nullptr, nullptr, kParamSeparatorFollows},
    {"2\nMUTE",      kInputLevelSet,     1,   kValueOnOff,  offsetof(InOutCommon::InputChannelSetup, mute),     nullptr, nullptr, 0},
    {"3\nPolarity",  kInputPolaritySet,  0,   kValueOnOff,  offsetof(InOutCommon::InputChannelSetup, polarity), nullptr, nullptr, kParamNotInText},
};

//   keyword          set                  uap  value type    field                                                 parser   default  flags
const SetupParamDescriptor OutputDescriptors[kChannelDescriptorCount] = {
    {"1\nLEVEL",     kOutputLevelMuteSet, 0,   kValueAnalog, offsetof(InOutCommon::OutputChannelSetup, level),    nullptr, nullptr, kParamSeparatorFollows},
    {"2\nMUTE",      kOutputLevelMuteSet, 1,   kValueOnOff,  offsetof(InOutCommon::OutputChannelSetup, mute),     nullptr, nullptr, kParamSeparatorFollows},
    {"3\nPOLARITY",  kOutputPolaritySet,  0,   kValueOnOff,  offsetof(InOutCommon::OutputChannelSetup, polarity), nullptr, nullptr, 0},
};

// Inputs are numbered 1-16 and outputs 17-32 whatever the counts.
//
//   aliases    direction          index
const InOutCommon::ChannelNameEntry AllChannelNames[2 * kMaxChannels] = {
    {"1\nIN1", kInputDirection, 0},       {"2\nIN2", kInputDirection, 1},       {"3\nIN3", kInputDirection, 2},
    {"4\nIN4", kInputDirection, 3},       {"5\nIN5", kInputDirection, 4},       {"6\nIN6", kInputDirection, 5},
    {"7\nIN7", kInputDirection, 6},       {"8\nIN8", kInputDirection, 7},       {"9\nIN9", kInputDirection, 8},
    {"10\nIN10", kInputDirection, 9},     {"11\nIN11", kInputDirection, 10},    {"12\nIN12", kInputDirection, 11},
    {"13\nIN13", kInputDirection, 12},    {"14\nIN14", kInputDirection, 13},    {"15\nIN15", kInputDirection, 14},
    {"16\nIN16", kInputDirection, 15},    {"17\nOUT1", kOutputDirection, 0},    {"18\nOUT2", kOutputDirection, 1},
    {"19\nOUT3", kOutputDirection, 2},    {"20\nOUT4", kOutputDirection, 3},    {"21\nOUT5", kOutputDirection, 4},
    {"22\nOUT6", kOutputDirection, 5},    {"23\nOUT7", kOutputDirection, 6},    {"24\nOUT8", kOutputDirection, 7},
    {"25\nOUT9", kOutputDirection, 8},    {"26\nOUT10", kOutputDirection, 9},   {"27\nOUT11", kOutputDirection, 10},
    {"28\nOUT12", kOutputDirection, 11},  {"29\nOUT13", kOutputDirection, 12},  {"30\nOUT14", kOutputDirection, 13},
    {"31\nOUT15", kOutputDirection, 14},  {"32\nOUT16", kOutputDirection, 15},
};

// With eight inputs the table holds IN1-IN8 at places 0-7 and the sixteen outputs right after
// them. The outputs keep their numbers 17-32, so the numbers 9-16 name no channel here. Any places
// that the declared size leaves past the 24 listed entries stay zero.
const InOutCommon::ChannelNameEntry EightInChannelNames[kBundleChannels + kMaxChannels] = {
    {"1\nIN1", kInputDirection, 0},       {"2\nIN2", kInputDirection, 1},       {"3\nIN3", kInputDirection, 2},
    {"4\nIN4", kInputDirection, 3},       {"5\nIN5", kInputDirection, 4},       {"6\nIN6", kInputDirection, 5},
    {"7\nIN7", kInputDirection, 6},       {"8\nIN8", kInputDirection, 7},       {"17\nOUT1", kOutputDirection, 0},
    {"18\nOUT2", kOutputDirection, 1},    {"19\nOUT3", kOutputDirection, 2},    {"20\nOUT4", kOutputDirection, 3},
    {"21\nOUT5", kOutputDirection, 4},    {"22\nOUT6", kOutputDirection, 5},    {"23\nOUT7", kOutputDirection, 6},
    {"24\nOUT8", kOutputDirection, 7},    {"25\nOUT9", kOutputDirection, 8},    {"26\nOUT10", kOutputDirection, 9},
    {"27\nOUT11", kOutputDirection, 10},  {"28\nOUT12", kOutputDirection, 11},  {"29\nOUT13", kOutputDirection, 12},
    {"30\nOUT14", kOutputDirection, 13},  {"31\nOUT15", kOutputDirection, 14},  {"32\nOUT16", kOutputDirection, 15},
};

// Outputs alone: place 0 holds OUT1, still numbered 17, so here a channel's number is its place
// plus 17 rather than its place plus 1 as for the inputs of AllChannelNames.
const InOutCommon::ChannelNameEntry OutputOnlyChannelNames[kMaxChannels] = {
    {"17\nOUT1", kOutputDirection, 0},    {"18\nOUT2", kOutputDirection, 1},    {"19\nOUT3", kOutputDirection, 2},
    {"20\nOUT4", kOutputDirection, 3},    {"21\nOUT5", kOutputDirection, 4},    {"22\nOUT6", kOutputDirection, 5},
    {"23\nOUT7", kOutputDirection, 6},    {"24\nOUT8", kOutputDirection, 7},    {"25\nOUT9", kOutputDirection, 8},
    {"26\nOUT10", kOutputDirection, 9},   {"27\nOUT11", kOutputDirection, 10},  {"28\nOUT12", kOutputDirection, 11},
    {"29\nOUT13", kOutputDirection, 12},  {"30\nOUT14", kOutputDirection, 13},  {"31\nOUT15", kOutputDirection, 14},
    {"32\nOUT16", kOutputDirection, 15},
};

// Each entry lists a parameter's names split by a newline, the short keyword first, as the channel
// aliases do; "IP" has only the one name. Six names are listed for the kParameterNameCount places.
const char* const CobranetParameterNames[kParameterNameCount] = {
    "IP", "MC\nMacAddress", "SD\nSysDescription", "NM\nSysName", "LT\nLatency", "MS\nMasterSwitch",
};

//   first  last
const CommandRun TransmitStatusRuns[kMaxBundles] = {
    {99,    106},
    {107,   114},
};

}  // namespace Cobranet
