#include "platform/activation_listener.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

ActivationListener::ActivationListener() = default;

ActivationListener::~ActivationListener() { Close(); }

bool ActivationListener::Listen(const InstanceLock& lock, std::function<void()> onActivate) {
  Close();
  if (!lock.held()) return false;
  std::string path = ActivationSocketPath(lock.folder(), lock.name());
  if (path.empty()) return false;
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A socket file left by a copy that died belongs to nobody now: the lock
  // we hold says no other copy is running.
  ::unlink(path.c_str());
  sockaddr_un local{};
  local.sun_family = AF_UNIX;
  std::memcpy(local.sun_path, path.c_str(), path.size() + 1);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = std::move(path);
  onActivate_ = std::move(onActivate);
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
  return true;
}

void ActivationListener::Close() {
  notifier_.reset();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
    path_.clear();
  }
}

void ActivationListener::OnReadable() {
  char buffer[64];
  ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  if (n < 0) return;
  // Only the exact message counts; anything else that reaches the socket is
  // dropped.
  if (static_cast<size_t>(n) != sizeof kActivationMessage - 1 ||
      std::memcmp(buffer, kActivationMessage, sizeof kActivationMessage - 1) != 0) {
    return;
  }
  // The callback may destroy this listener: call a copy.
  std::function<void()> callback = onActivate_;
  if (callback) callback();
}
