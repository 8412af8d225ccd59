/*
 * Keeps one copy per user. InstanceRuntimeFolder picks a folder owned by the user, and
 * InstanceLock takes an exclusive non-blocking flock on <name>.lock there. SendActivation sends
 * kActivationMessage to the <name>.activate datagram socket. Each name passes NameAllowed before a
 * path is built from it.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// With '/' excluded and "." and ".." refused, a name cannot lead out of the folder: "../escape"
// fails here.
bool NameAllowed(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// A folder that only this user can enter: a shared /tmp must not let another
// user plant the lock or the socket.
bool PrivateFolder(const std::string& folder) {
  struct stat info;
  // lstat, not stat: a symlink planted under the folder's name is not a directory and is refused.
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::string InstanceRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    struct stat info;
    if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()) {
      return runtime;
    }
  }
  std::string folder = "/tmp/orvane-" + std::to_string(::getuid());
  // EEXIST means the folder was already there; PrivateFolder then checks that it is this user's
  // and closed to others.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return PrivateFolder(folder) ? folder : std::string();
}

InstanceLock::InstanceLock(std::string folder, std::string name)
    : folder_(std::move(folder)), name_(std::move(name)) {}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool InstanceLock::TryAcquire() {
  if (fd_ >= 0) return true;
  if (folder_.empty() || !NameAllowed(name_)) return false;
  std::string path = folder_ + "/" + name_ + ".lock";
  // O_NOFOLLOW makes open fail when the lock path is a symlink; 0600 keeps a new lock file to this
  // user.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // flock locks belong to the open file, so the lock also keeps two opens in
  // one process apart, and it goes away with the process however it ends.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

std::string ActivationSocketPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || !NameAllowed(name)) return {};
  std::string path = folder + "/" + name + ".activate";
  // sun_path also needs room for the terminating NUL, so a path exactly its size is refused.
  if (path.size() >= sizeof(sockaddr_un::sun_path)) return {};
  return path;
}

bool SendActivation(const std::string& folder, const std::string& name) {
  std::string path = ActivationSocketPath(folder, name);
  if (path.empty()) return false;
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un peer{};
  peer.sun_family = AF_UNIX;
  std::memcpy(peer.sun_path, path.c_str(), path.size() + 1);
  ssize_t n;
  do {
    // The trailing NUL of the message is not sent; MSG_DONTWAIT keeps a full listener queue from
    // stalling the sender.
    n = ::sendto(fd, kActivationMessage, sizeof kActivationMessage - 1, MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
  } while (n < 0 && errno == EINTR);
  int error = errno;
  ::close(fd);
  return n >= 0 || error == EAGAIN || error == EWOULDBLOCK;
}
