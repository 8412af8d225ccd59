#pragma once
// The devsim program run by a test, optionally inside a network namespace.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

class SimulatorProcess {
 public:
  SimulatorProcess() = default;
  // Stops the program (SIGTERM, then SIGKILL when it lingers) and reaps it.
  ~SimulatorProcess();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // Starts `program` with `args`, inside `netns` unless it is empty, and
  // waits up to 5 s for its "ready" line. False when it does not start or
  // does not get ready (it is then stopped).
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::string& netns = "");
  void Stop();

  uint16_t discoveryPort() const { return discoveryPort_; }
  // What the program printed after its ready line; whole once stopped.
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  uint16_t discoveryPort_ = 0;
  std::string output_;
};

}  // namespace devsim
