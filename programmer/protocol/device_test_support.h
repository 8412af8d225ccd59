#pragma once
// For the tests that run the device protocols against the device simulator
// on 127.0.0.1: devices on ports the system picks, short timings, and a
// progress recorder.

#include <chrono>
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
