/*
 * Drops one IPv4 neighbour entry by running the ip tool as a child process with all three standard
 * streams on /dev/null, and reports success only when it exits with status 0.
 */
#include "platform/neighbour_cache.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ipv4.h"

extern char** environ;

std::vector<std::string> NeighbourFlushCommand(uint32_t address) {
  return {"ip", "neigh", "flush", "to", FormatIpv4(address)};
}

bool FlushNeighbourEntry(uint32_t address) {
  std::vector<std::string> args = NeighbourFlushCommand(address);
  std::vector<char*> argv;
  // argv points into the strings held by args, so args must outlive the spawn; the trailing
  // nullptr ends the list.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;

  int status = 0;
  // A wait interrupted by a signal is retried; any other wait failure counts as failure.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
