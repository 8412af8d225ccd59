#pragma once
// Network namespaces for end-to-end tests: traffic of the tools under test
// stays inside namespaces the test made, never on the machine's own
// interfaces. Needs root and iproute2; tests skip when Create fails.

#include <string>
#include <vector>

namespace devsim {

// Runs a command without a shell; its exit status, or -1 when it could not
// run or was killed.
int RunCommand(const std::vector<std::string>& argv);

// A named namespace that is deleted with this object.
class NetworkNamespace {
 public:
  NetworkNamespace() = default;
  ~NetworkNamespace();
  NetworkNamespace(const NetworkNamespace&) = delete;
  NetworkNamespace& operator=(const NetworkNamespace&) = delete;

  // Creates "<prefix>-<pid>-<tag>" with its loopback up. Namespaces with the
  // same prefix left by test processes that no longer run are deleted first.
  bool Create(const std::string& prefix, const std::string& tag);
  const std::string& name() const { return name_; }

  // "ip -n <name> <args...>".
  bool Ip(const std::vector<std::string>& args) const;

 private:
  std::string name_;
};

// Two namespaces joined by a veth pair: `left` gets interface "veth0" and
// `right` "veth1", both up. The pair is made inside `left` and one end moved,
// so no interface of the machine's own namespace is touched.
bool JoinByVeth(const NetworkNamespace& left, const NetworkNamespace& right);

// Moves the calling thread into a namespace for this object's life.
class NamespaceEntry {
 public:
  explicit NamespaceEntry(const NetworkNamespace& ns);
  ~NamespaceEntry();
  NamespaceEntry(const NamespaceEntry&) = delete;
  NamespaceEntry& operator=(const NamespaceEntry&) = delete;
  bool entered() const { return entered_; }

 private:
  int original_ = -1;
  bool entered_ = false;
};

}  // namespace devsim
