// devsim: plays Velmira devices for the tools' end-to-end tests.
//
//   devsim [--bind ADDRESS ...] [--port N] --device KIND,ADDRESS[,MAC[,TAIL]] ...
//          [--unit ADDRESS,ID,TEXT] ... [--services] [--version ADDRESS,RECORDS] ...
//
// KIND is qex, harva or mirel; TAIL is a KV-41 unit's version tail
// (":v1.20"). --unit attaches a KV-13 unit to the Qex or Harva device at
// ADDRESS. --services opens every device's TCP service on the devices' own
// port: the command port 9009 of Qex and Harva devices, the loader port 9802
// of KV-41 units. --version sets what the Qex or Harva device at ADDRESS
// answers to the version query; "\n" in RECORDS stands for a line feed
// ("  1234\n" when not given). Prints "ready discovery=<port>" once it
// listens, and runs until it gets SIGTERM or SIGINT; then prints what each
// device's service was told, one "log ADDRESS ENTRY" line per entry.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/devsim/device_simulator.h"

namespace {

std::vector<std::string> Split(const std::string& text, size_t maxParts) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() + 1 < maxParts) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) break;
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The devices' own TCP ports, as the devices have them.
constexpr uint16_t kCommandPort = 9009;
constexpr uint16_t kLoaderPort = 9802;

// Version records as typed on a command line: "\n" is a line feed.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The Qex or Harva device at the address `text` names; null when none.
devsim::SimulatedDevice* CommandDevice(devsim::SimulatorConfig& config, const std::string& text) {
  auto address = devsim::ParseAddress(text);
  if (!address) return nullptr;
  for (auto& device : config.devices) {
    if (device.address == *address && device.kind != devsim::DeviceKind::Mirel) return &device;
  }
  return nullptr;
}

int Usage(const char* problem) {
  std::fprintf(stderr, "devsim: %s\n", problem);
  std::fprintf(stderr,
               "usage: devsim [--bind ADDRESS ...] [--port N] --device KIND,ADDRESS[,MAC[,TAIL]] ...\n"
               "              [--unit ADDRESS,ID,TEXT] ... [--services] [--version ADDRESS,RECORDS] ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  devsim::SimulatorConfig config;
  config.bindAddresses.clear();
  std::vector<std::vector<std::string>> units;
  std::vector<std::vector<std::string>> versions;
  bool services = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--services") {
      services = true;
      continue;
    }
    if (i + 1 >= argc) return Usage("an option lacks its value");
    std::string value = argv[++i];
    if (option == "--bind") {
      auto address = devsim::ParseAddress(value);
      if (!address) return Usage("--bind needs an IPv4 address");
      config.bindAddresses.push_back(*address);
    } else if (option == "--port") {
      char* end = nullptr;
      unsigned long port = std::strtoul(value.c_str(), &end, 10);
      if (*end != '\0' || port > 65535) return Usage("--port needs a number 0-65535");
      config.discoveryPort = static_cast<uint16_t>(port);
    } else if (option == "--device") {
      std::vector<std::string> parts = Split(value, 4);
      if (parts.size() < 2) return Usage("--device needs KIND,ADDRESS");
      devsim::SimulatedDevice device;
      if (parts[0] == "qex") {
        device.kind = devsim::DeviceKind::Qex;
      } else if (parts[0] == "harva") {
        device.kind = devsim::DeviceKind::Harva;
      } else if (parts[0] == "mirel") {
        device.kind = devsim::DeviceKind::Mirel;
      } else {
        return Usage("KIND is qex, harva or mirel");
      }
      auto address = devsim::ParseAddress(parts[1]);
      if (!address) return Usage("--device needs an IPv4 address");
      device.address = *address;
      if (parts.size() > 2) device.mac = parts[2];
      if (parts.size() > 3) device.tail = parts[3];
      config.devices.push_back(device);
    } else if (option == "--unit") {
      std::vector<std::string> parts = Split(value, 3);
      if (parts.size() != 3) return Usage("--unit needs ADDRESS,ID,TEXT");
      units.push_back(parts);
    } else if (option == "--version") {
      std::vector<std::string> parts = Split(value, 2);
      if (parts.size() != 2) return Usage("--version needs ADDRESS,RECORDS");
      versions.push_back(parts);
    } else {
      return Usage("unknown option");
    }
  }
  for (const auto& unit : units) {
    devsim::SimulatedDevice* device = CommandDevice(config, unit[0]);
    if (!device) return Usage("--unit names no Qex or Harva device");
    device->units.push_back({static_cast<uint32_t>(std::strtoul(unit[1].c_str(), nullptr, 10)), unit[2]});
  }
  for (const auto& version : versions) {
    devsim::SimulatedDevice* device = CommandDevice(config, version[0]);
    if (!device) return Usage("--version names no Qex or Harva device");
    device->versionRecords = Unescaped(version[1]);
  }
  if (services) {
    for (auto& device : config.devices) {
      device.servicePort = device.kind == devsim::DeviceKind::Mirel ? kLoaderPort : kCommandPort;
    }
  }

  if (config.bindAddresses.empty()) config.bindAddresses.push_back(0);

  // Block the stop signals before the simulator's thread starts, so that
  // only sigwait below takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  devsim::DeviceSimulator simulator(config);
  if (!simulator.Start()) {
    std::fprintf(stderr, "devsim: cannot listen on port %u: %s\n", config.discoveryPort,
                 std::strerror(errno));
    return 1;
  }
  std::printf("ready discovery=%u\n", simulator.discoveryPort());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  simulator.Stop();
  for (size_t i = 0; i < config.devices.size(); ++i) {
    const std::string address = devsim::FormatAddress(config.devices[i].address);
    for (const std::string& entry : simulator.state(i).log) {
      std::printf("log %s %s\n", address.c_str(), entry.c_str());
    }
  }
  std::fflush(stdout);
  return 0;
}
