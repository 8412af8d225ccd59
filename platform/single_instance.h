#pragma once
// One copy of a program per user: the first copy holds a lock file for its
// whole run; a later copy finds the lock held and asks the first, through a
// local datagram socket, to bring its window forward.

#include <string>

// The folder for locks and activation sockets: $XDG_RUNTIME_DIR when it is set
// and absolute, else /tmp/orvane-<uid>, made private to the user. Empty when
// neither is usable (for example a /tmp folder of that name owned by another
// user or open to others).
std::string InstanceRuntimeFolder();

class InstanceLock {
 public:
  // `name` may hold letters, digits, '-', '_' and '.' only.
  InstanceLock(std::string folder, std::string name);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this copy now holds the lock, that is, no other copy does.
  // False when another copy holds it or the lock file cannot be opened.
  bool TryAcquire();
  bool held() const { return fd_ >= 0; }

  const std::string& folder() const { return folder_; }
  const std::string& name() const { return name_; }

 private:
  std::string folder_;
  std::string name_;
  int fd_ = -1;
};

// The activation socket of the copy that holds the lock `name` in `folder`;
// empty when the name is not allowed or the path is too long for a socket.
std::string ActivationSocketPath(const std::string& folder, const std::string& name);

// Sends the activation message to the copy listening under folder/name. True
// when a listener exists and took it (or was too busy to queue it, which
// still means that copy is there); false when nobody listens.
bool SendActivation(const std::string& folder, const std::string& name);

// The message a later copy sends.
inline constexpr char kActivationMessage[] = "activate";
