#pragma once
// For the tests that run the device protocols against the device simulator
// on 127.0.0.1: devices on ports the system picks, short timings, and a
// progress recorder.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipv4.h"
#include "platform/tcp_socket.h"
#include "programmer/protocol/progress_job.h"
#include "tools/devsim/device_simulator.h"

namespace devicetest {

// Firmware files for the jobs: bytes of a pattern, package files of
// records, S-record files of ranges.
inline std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + seed) ^ (i >> 8));
  return bytes;
}

inline void AppendWord(std::vector<uint8_t>* out, uint32_t word) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(word >> (8 * i)));
}

struct PackageRecord {
  uint32_t destination;
  std::vector<uint8_t> bytes;
};

// A package file: the records, the end mark, and what follows it.
inline std::vector<uint8_t> Package(const std::vector<PackageRecord>& records,
                             const std::vector<uint8_t>& after = {}) {
  std::vector<uint8_t> out;
  for (const PackageRecord& r : records) {
    AppendWord(&out, static_cast<uint32_t>(r.bytes.size()));
    AppendWord(&out, r.destination);
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  AppendWord(&out, 0);
  out.insert(out.end(), after.begin(), after.end());
  return out;
}

// An S-record file of S2 records of 32 bytes and an S8 start address.
inline std::string SRecordFile(const std::vector<PackageRecord>& ranges, uint32_t start) {
  auto line = [](const char* type, uint32_t address, const uint8_t* data, size_t n) {
    char text[16];
    std::string out = type;
    uint32_t sum = static_cast<uint32_t>(n + 4);
    std::snprintf(text, sizeof text, "%02X%06X", static_cast<unsigned>(n + 4), address);
    out += text;
    sum += (address >> 16) + ((address >> 8) & 0xFF) + (address & 0xFF);
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(text, sizeof text, "%02X", data[i]);
      out += text;
      sum += data[i];
    }
    std::snprintf(text, sizeof text, "%02X\r\n", ~sum & 0xFF);
    return out + text;
  };
  std::string file = "S0030000FC\r\n";
  for (const PackageRecord& r : ranges) {
    for (size_t at = 0; at < r.bytes.size(); at += 32) {
      size_t n = std::min<size_t>(32, r.bytes.size() - at);
      file += line("S2", r.destination + static_cast<uint32_t>(at), r.bytes.data() + at, n);
    }
  }
  return file + line("S8", start, nullptr, 0).replace(2, 2, "04");
}

inline devsim::SimulatedDevice ServiceDevice(devsim::DeviceKind kind) {
  devsim::SimulatedDevice device;
  device.kind = kind;
  device.address = Ipv4(127, 0, 0, 1);
  device.servicePort = 0;
  return device;
}

// The devices' discovery socket stays on loopback too, on a port of the
// system's choosing.
inline devsim::SimulatorConfig LoopbackConfig(std::vector<devsim::SimulatedDevice> devices) {
  devsim::SimulatorConfig config;
  config.bindAddresses = {Ipv4(127, 0, 0, 1)};
  config.discoveryPort = 0;
  config.devices = std::move(devices);
  return config;
}

// Timings that keep a test short: pauses of a few milliseconds, and replies
// that a simulator on a loaded machine still gives in time.
inline ProtocolTimings ShortTimings() {
  ProtocolTimings t;
  t.connectMs = 2000;
  t.sendMs = 2000;
  t.versionQueryMs = 300;
  t.programReplyMs = 2000;
  t.loaderReplyMs = 2000;
  t.attachedUnitReplyMs = 2000;
  t.enterLoaderPauseMs = 5;
  t.reconnectPauseMs = 5;
  t.loaderSettleMs = 5;
  t.attachedUnitPauseMs = 5;
  t.afterRebootMs = 5;
  return t;
}

class Messages {
 public:
  MessageSink Sink() {
    return [this](const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex_);
      texts_.push_back(text);
    };
  }
  std::vector<std::string> texts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};

// For the tests that wait for a device that keeps quiet.
inline void ShortReplies(DeviceAccess* access) {
  access->timings.programReplyMs = 300;
  access->timings.loaderReplyMs = 300;
  access->timings.attachedUnitReplyMs = 300;
}

inline DeviceAccess Access(uint16_t port, Messages* messages) {
  DeviceAccess access;
  access.sockets = TcpSocketFactory();
  access.messages = messages->Sink();
  access.timings = ShortTimings();
  access.commandPort = port;
  access.loaderPort = port;
  return access;
}

// Keeps what a job reports; `onPos` lets a test act at a given point of
// the job (an abort, say).
class RecordingNotify : public ProgressNotify {
 public:
  void SetText(const std::string& text) override { texts.push_back(text); }
  void SetPos(uint32_t position) override {
    positions.push_back(position);
    if (onPos) onPos(position);
  }
  void SetRange(uint32_t upper) override { range = upper; }

  std::vector<std::string> texts;
  std::vector<uint32_t> positions;
  uint32_t range = 0;
  std::function<void(uint32_t)> onPos;
};

// The simulator answers on its own thread: wait for what a test expects.
inline bool WaitFor(const std::function<bool()>& done, int milliseconds = 2000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

}  // namespace devicetest
