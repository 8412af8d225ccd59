/*
 * Creates and removes Linux network namespaces for the tests by running the ip command, and lets
 * one thread enter a namespace for a while. Create needs root. It first deletes leftover
 * namespaces under the same prefix whose process no longer runs, then adds one named
 * prefix-pid-tag and brings its loopback up; the destructor deletes it again. JoinByVeth links two
 * namespaces with a veth pair. NamespaceEntry moves the calling thread into a namespace and back.
 */
#include "tools/devsim/network_namespace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace devsim {

namespace {

constexpr char kNamespaceFolder[] = "/run/netns";

// Signal 0 only checks that the process exists; EPERM means it exists but belongs to another user.
bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

void DeleteStale(const std::string& prefix) {
  DIR* dir = ::opendir(kNamespaceFolder);
  if (!dir) return;
  std::vector<std::string> stale;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.rfind(prefix + "-", 0) != 0) continue;
    // atol stops at the next '-', so for prefix "p" the name "p-4123-a" gives pid 4123. Names with
    // no number give 0 and are skipped below.
    pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + prefix.size() + 1));
    if (pid > 0 && !ProcessRuns(pid)) stale.push_back(name);
  }
  ::closedir(dir);
  // Deleted only after closedir, so the folder is not changed while it is being read.
  for (const std::string& name : stale) RunCommand({"ip", "netns", "delete", name});
}

}  // namespace

// Runs the program found on PATH with its output sent to /dev/null. Returns its exit status, or -1
// when it cannot start, the wait fails, or it ends by a signal.
int RunCommand(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int failed = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

NetworkNamespace::~NetworkNamespace() {
  if (!name_.empty()) RunCommand({"ip", "netns", "delete", name_});
}

bool NetworkNamespace::Create(const std::string& prefix, const std::string& tag) {
  if (::geteuid() != 0) return false;
  DeleteStale(prefix);
  // The pid in the name is what lets DeleteStale recognise namespaces left by test processes that
  // have ended.
  std::string name = prefix + "-" + std::to_string(::getpid()) + "-" + tag;
  if (RunCommand({"ip", "netns", "add", name}) != 0) return false;
  // Set only after the add succeeds, so the destructor deletes only a namespace this object made.
  // It is set even if bringing up loopback fails.
  name_ = name;
  return Ip({"link", "set", "lo", "up"});
}

bool NetworkNamespace::Ip(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"ip", "-n", name_};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv) == 0;
}

bool JoinByVeth(const NetworkNamespace& left, const NetworkNamespace& right) {
  // veth0 stays in left and veth1 moves to right. The chain stops at the first step that fails.
  return left.Ip({"link", "add", "veth0", "type", "veth", "peer", "name", "veth1"}) &&
         left.Ip({"link", "set", "veth1", "netns", right.name()}) &&
         left.Ip({"link", "set", "veth0", "up"}) && right.Ip({"link", "set", "veth1", "up"});
}

NamespaceEntry::NamespaceEntry(const NetworkNamespace& ns) {
  // thread-self, because setns changes only the calling thread, and this saved namespace is what
  // the destructor returns it to.
  original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (original_ < 0) return;
  std::string path = std::string(kNamespaceFolder) + "/" + ns.name();
  int target = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (target < 0) return;
  entered_ = ::setns(target, CLONE_NEWNET) == 0;
  ::close(target);
}

NamespaceEntry::~NamespaceEntry() {
  if (original_ < 0) return;
  if (entered_) ::setns(original_, CLONE_NEWNET);
  ::close(original_);
}

}  // namespace devsim
