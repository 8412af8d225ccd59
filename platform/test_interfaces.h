#pragma once
// For tests that sweep loopback in place of a network.

#include <vector>

#include "platform/ipv4.h"
#include "platform/local_interfaces.h"

// An interface list whose one interface is loopback playing a /32 subnet of
// its own, so a sweep sends its one datagram to 127.0.0.255, where a
// simulator can listen.
inline std::vector<LocalInterface> LoopbackAsASubnet() {
  LocalInterface itf;
  itf.name = "lo";
  itf.address = Ipv4(127, 0, 0, 1);
  itf.netmask = 0xFFFFFFFFu;
  itf.up = true;
  return {itf};
}
