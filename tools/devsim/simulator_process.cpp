/*
 * Starts a program with its stdout piped back, optionally wrapped in "ip netns exec", and waits
 * for a "ready discovery=<port>" line to learn its discovery port. Stop sends SIGTERM, reads the
 * remaining output into output_, reaps the child and falls back to SIGKILL after 3 s. Start calls
 * Stop first, so one object runs one program at a time.
 */
#include "tools/devsim/simulator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace devsim {

namespace {

int64_t NowMs() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

SimulatorProcess::~SimulatorProcess() { Stop(); }

bool SimulatorProcess::Start(const std::string& program, const std::vector<std::string>& args,
                             const std::string& netns) {
  Stop();
  output_.clear();
  std::vector<std::string> argv;
  // With the prefix, posix_spawnp finds "ip" through PATH, and the program runs inside the
  // namespace.
  if (!netns.empty()) argv = {"ip", "netns", "exec", netns};
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  // raw points into the strings of argv, so argv must outlive the spawn call.
  for (std::string& arg : argv) raw.push_back(arg.data());
  raw.push_back(nullptr);

  int pipeFds[2];
  // O_CLOEXEC keeps the read end out of the child, while adddup2 gives it a stdout without the
  // flag. Closing the parent's write end lets EOF show once the child exits.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  int failed = ::posix_spawnp(&pid_, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (failed) {
    pid_ = -1;
    ::close(pipeFds[0]);
    return false;
  }
  stdout_ = pipeFds[0];

  std::string line;
  int64_t deadline = NowMs() + 5000;
  while (line.find('\n') == std::string::npos) {
    int64_t left = deadline - NowMs();
    pollfd fd{stdout_, POLLIN, 0};
    if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) break;
    char buffer[128];
    ssize_t n = ::read(stdout_, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  // Without a newline, find gives npos and npos + 1 wraps to 0, so the whole text is kept. "ready
  // discovery=40000\nabc" leaves "abc".
  output_ = line.substr(line.find('\n') + 1);
  unsigned port = 0;
  if (std::sscanf(line.c_str(), "ready discovery=%u", &port) != 1 || port > 65535) {
    Stop();
    return false;
  }
  discoveryPort_ = static_cast<uint16_t>(port);
  return true;
}

void SimulatorProcess::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    int64_t deadline = NowMs() + 3000;
    // What it prints on its way out is read as it comes, so that a full
    // pipe never holds it up, and to its end.
    bool reaped = false;
    for (;;) {
      pollfd fd{stdout_, POLLIN, 0};
      // The loop ends on EOF or at the deadline. Each poll waits 10 ms, so reaping is retried
      // between reads.
      if (stdout_ >= 0 && ::poll(&fd, 1, 10) > 0) {
        char buffer[4096];
        ssize_t n = ::read(stdout_, buffer, sizeof buffer);
        if (n <= 0) break;
        output_.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (NowMs() > deadline) break;
      if (!reaped && ::waitpid(pid_, &status, WNOHANG) != 0) reaped = true;
    }
    // A child not reaped during the drain is polled every 10 ms until the deadline, then killed
    // and waited for.
    while (!reaped && ::waitpid(pid_, &status, WNOHANG) == 0) {
      if (NowMs() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      ::usleep(10000);
    }
    pid_ = -1;
  }
  if (stdout_ >= 0) {
    ::close(stdout_);
    stdout_ = -1;
  }
}

}  // namespace devsim
