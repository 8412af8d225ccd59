#pragma once
// The firmware version query: which firmware a Qex processor or a Harva
// device runs, asked on its command port when it answers the discovery
// scan. KV-41 and KV-13 units tell theirs in their discovery replies.

#include <string>
#include <string_view>

#include "programmer/protocol/progress_job.h"

inline constexpr std::string_view kUnknownVersion = "[Unknown]";

// Sends VersionQuery and reads the answer: records of six characters and a
// line feed. The version is the first record's text, or, when that does not
// begin with a blank, the second record's; blanks at both ends removed.
// "[Unknown]" when the device cannot be reached, does not answer within
// timings.versionQueryMs, or answers with a broken record. Blocks the
// calling thread for at most about that long.
std::string QueryLoadedVersion(const DeviceAccess& access, const std::string& address);
