#pragma once
// The machine's IPv4 interfaces, as the discovery sweep needs them.

#include <cstdint>
#include <string>
#include <vector>

struct LocalInterface {
  std::string name;
  uint32_t address = 0;  // host order, first octet in the top byte
  uint32_t netmask = 0;  // host order
  bool up = false;
  bool loopback = false;
};

// Every IPv4 address of every interface of the calling thread's network
// namespace, in the order the system lists them; empty when the list cannot
// be read.
std::vector<LocalInterface> ListLocalInterfaces();
