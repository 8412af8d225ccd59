#pragma once
// Version resources of the tools' executables. A program carries its version
// resource (the block tree of UTF-16 keys and values its About box reads) in
// an ELF section of its own; VELMIRA_VERSION_RESOURCE places an array there.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr char kVersionResourceSection[] = ".velmira.version";

#define VELMIRA_VERSION_RESOURCE __attribute__((section(".velmira.version"), used))

// The contents of the version section of the executable at `path`; nothing
// when the file cannot be read, is not an ELF file of this machine's byte
// order, or has no such section.
std::optional<std::vector<uint8_t>> ReadVersionResource(const std::string& path);

// The running program's file; empty when the system does not tell.
std::string OwnExecutablePath();
