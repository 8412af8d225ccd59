#pragma once
// IPv4 addresses as the tools handle them: a u32 in host order with the first
// octet in the top byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr uint32_t Ipv4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return (a << 24) | (b << 16) | (c << 8) | d;
}

// "a.b.c.d".
std::string FormatIpv4(uint32_t address);

// Four decimal octets 0-255 separated by dots and nothing else.
std::optional<uint32_t> ParseIpv4(std::string_view text);
