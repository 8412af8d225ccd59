#pragma once
// The system's table of link-layer addresses of its IPv4 neighbours. After a
// device changed its address or MAC address the PC should forget what it
// learnt about that address, or it keeps sending to the old pairing until
// the entry ages out.

#include <cstdint>
#include <string>
#include <vector>

// The argument vector that drops the table's entry for `address`:
// "ip neigh flush to a.b.c.d". The address is formatted here, so no outside
// text reaches the command.
std::vector<std::string> NeighbourFlushCommand(uint32_t address);

// Runs that command without a shell, its output discarded, and waits for it.
// Changing the table takes network-administration rights: without them the
// command fails and the entry simply ages out; false then, or when the
// command could not run.
bool FlushNeighbourEntry(uint32_t address);
