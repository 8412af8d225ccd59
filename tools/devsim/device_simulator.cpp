/*
 * Simulates a set of network devices for tests. Discovery sockets, one per bind address on a
 * shared UDP port, answer "Scan" and "nacS" requests for each device that hears them. A TCP
 * listener per device with a service port turns each accepted connection into an endpoint that
 * wraps a StreamService. One background thread polls all endpoints. The mutex guards the device
 * runtimes and the recorded requests, which tests read from their own thread. Start binds
 * discovery first, then the services, then starts the loop; Stop wakes and joins it, and the loop
 * drains pending input before it exits.
 */
#include "tools/devsim/device_simulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/devsim/device_services.h"

namespace devsim {

namespace {

// Receive buffer for one datagram; recvmsg cuts a longer datagram to this length.
constexpr size_t kMaxDatagram = 1500;

void Append(std::vector<uint8_t>* out, const std::string& text) {
  out->insert(out->end(), text.begin(), text.end());
}

std::vector<uint8_t> Head(const char* tag, const SimulatedDevice& device) {
  std::vector<uint8_t> reply = {0x02};
  Append(&reply, tag);
  Append(&reply, FormatAddress(device.address) + ":" + device.mac);
  return reply;
}

}  // namespace

std::string FormatAddress(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFFu,
                (address >> 8) & 0xFFu, address & 0xFFu);
  return text;
}

// Returns nullopt for anything inet_pton rejects as a dotted IPv4 address; ntohl turns the
// network-order result into the host-order value used throughout.
std::optional<uint32_t> ParseAddress(const std::string& text) {
  in_addr parsed{};
  if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
  return ntohl(parsed.s_addr);
}

// Mirel replies carry the device's tail and end in a 0x00 byte; the other kinds send only the
// head. The final return covers a kind value outside the enum.
std::vector<uint8_t> ScanReply(const SimulatedDevice& device) {
  switch (device.kind) {
    case DeviceKind::Qex:
      return Head("QEX", device);
    case DeviceKind::Harva:
      return Head("HARVA8x8", device);
    case DeviceKind::Mirel: {
      std::vector<uint8_t> reply = Head("MIREL", device);
      Append(&reply, device.tail);
      reply.push_back(0x00);
      return reply;
    }
  }
  return {};
}

// Mirel devices give no answer. Other devices send the "XEQ" head followed by ":id 'text'" for
// each unit, so unit 3 with text A adds ":3 'A'". With no units the reply is the head alone.
std::optional<std::vector<uint8_t>> AttachedUnitReply(const SimulatedDevice& device) {
  if (device.kind == DeviceKind::Mirel) return std::nullopt;
  std::vector<uint8_t> reply = Head("XEQ", device);
  for (const AttachedUnit& unit : device.units) {
    std::string entry = ":";
    entry.append(std::to_string(unit.id)).append(" '").append(unit.text).append("'");
    Append(&reply, entry);
  }
  return reply;
}

bool DeviceSimulator::Hears(const SimulatedDevice& device, uint32_t destination) {
  return destination == device.address || (destination & 0xFFu) == 0xFFu;
}

// Owns one socket and closes it on destruction; Events tells poll what to wait for on that socket.
class DeviceSimulator::Endpoint {
 public:
  virtual ~Endpoint() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  virtual short Events() const { return POLLIN; }
  virtual void OnReadable() = 0;
  virtual void OnWritable() {}
  // A connection the device or its peer has ended; the loop drops it.
  bool closed() const { return closed_; }

 protected:
  int fd_ = -1;
  bool closed_ = false;
};

namespace {

// Port 9010 of every simulated device.
class DiscoveryEndpoint : public DeviceSimulator::Endpoint {
 public:
  using Recorder = std::function<void(ReceivedRequest)>;

  // Keeps a reference to the device list, so the list must outlive the endpoint; here it is the
  // simulator's own config.
  DiscoveryEndpoint(const std::vector<SimulatedDevice>& devices, Recorder recorder)
      : devices_(devices), recorder_(std::move(recorder)) {}

  // Port 0 lets the system choose; Port then reports the choice. A failed SO_BROADCAST is ignored,
  // but without IP_PKTINFO the endpoint cannot tell broadcast from unicast, so it fails.
  bool Open(uint32_t bindAddress, uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    int on = 1;
    // The destination of each request tells broadcast from unicast.
    if (::setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0) return false;
    ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(bindAddress);
    local.sin_port = htons(port);
    return ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
  }

  uint16_t Port() const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    return ntohs(local.sin_port);
  }

  // A broadcast can draw one reply from each device that hears it.
  void OnReadable() override {
    uint8_t data[kMaxDatagram];
    sockaddr_in peer{};
    alignas(cmsghdr) char control[256];
    iovec io{data, sizeof data};
    msghdr message{};
    message.msg_name = &peer;
    message.msg_namelen = sizeof peer;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n = ::recvmsg(fd_, &message, 0);
    // A failed read, such as EAGAIN after a spurious wakeup, drops the event quietly.
    if (n < 0) return;

    ReceivedRequest request;
    request.payload.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
    request.source = ntohl(peer.sin_addr.s_addr);
    request.sourcePort = ntohs(peer.sin_port);
    // Looks for the IP_PKTINFO entry that holds the address the request was sent to.
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
        in_pktinfo info;
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        request.destination = ntohl(info.ipi_addr.s_addr);
      }
    }

    // Recorded before any reply leaves, so a test that has a reply in hand
    // also finds the request.
    recorder_(request);
    for (const SimulatedDevice& device : devices_) {
      if (!DeviceSimulator::Hears(device, request.destination)) continue;
      if (request.payload == "Scan" && device.answersScan) {
        Reply(device, peer, ScanReply(device));
      } else if (request.payload == "nacS" && request.destination == device.address) {
        if (auto reply = AttachedUnitReply(device)) Reply(device, peer, *reply);
      }
    }
  }

 private:
  // Sends from the device's own address, as a device of its own would.
  void Reply(const SimulatedDevice& device, const sockaddr_in& peer,
             const std::vector<uint8_t>& reply) {
    // The const_cast only satisfies iovec's type; sendmsg reads the buffer.
    iovec io{const_cast<uint8_t*>(reply.data()), reply.size()};
    // Sized and zeroed for exactly one in_pktinfo entry.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&peer);
    message.msg_namelen = sizeof peer;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // ipi_spec_dst sets the reply's source address to the device's address. A failed send is only
    // logged.
    info.ipi_spec_dst.s_addr = htonl(device.address);
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    if (::sendmsg(fd_, &message, 0) < 0) {
      std::fprintf(stderr, "devsim: reply as %s failed: %s\n", FormatAddress(device.address).c_str(),
                   std::strerror(errno));
    }
  }

  const std::vector<SimulatedDevice>& devices_;
  Recorder recorder_;
};

// One TCP connection to a device's service.
class ConnectionEndpoint : public DeviceSimulator::Endpoint {
 public:
  // Takes ownership of the accepted fd. A service that drops at once leaves the endpoint closed
  // without sending a greeting.
  ConnectionEndpoint(int fd, std::unique_ptr<StreamService> service, std::mutex& mutex)
      : service_(std::move(service)), mutex_(mutex) {
    fd_ = fd;
    // Replies are short and the peer waits for each: send them at once.
    int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (service_->DropsAtOnce()) {
      closed_ = true;
      return;
    }
    // The greeting is sent at once; whatever cannot be sent waits for POLLOUT.
    out_ = service_->Greeting();
    Flush();
  }

  // Asks for POLLOUT only while bytes are pending or a stream runs, so poll does not wake without
  // end on a socket that is always writable.
  short Events() const override {
    return out_.empty() && !service_->streaming() ? POLLIN : POLLIN | POLLOUT;
  }

  void OnReadable() override {
    // Staging frames are 64 KB of digits: take what has come in large reads.
    if (data_.empty()) data_.resize(kReceiveSize);
    char* data = data_.data();
    ssize_t n = ::recv(fd_, data, data_.size(), 0);
    // EAGAIN and EINTR are not the end of the connection; 0 (the peer closed) and other errors
    // are.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      closed_ = true;
      return;
    }
    bool keep;
    {
      // The runtime is shared by every connection to the device and read by state(), so Feed runs
      // under the simulator's mutex.
      std::lock_guard<std::mutex> lock(mutex_);
      keep = service_->Feed(std::string_view(data, static_cast<size_t>(n)), &out_);
    }
    if (!keep) {
      closed_ = true;
      return;
    }
    Flush();
  }

  void OnWritable() override { Flush(); }

 private:
  // Sends until out_ is empty or the socket would block. While streaming it refills out_ each time
  // it empties, so a stream ends only when the socket fills or fails.
  void Flush() {
    for (;;) {
      if (out_.empty()) {
        if (!service_->streaming()) return;
        service_->MoreStream(&out_);
      }
      ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      if (n <= 0) {
        closed_ = true;
        return;
      }
      out_.erase(0, static_cast<size_t>(n));
    }
  }

  // 262144 bytes per recv.
  static constexpr size_t kReceiveSize = 1 << 18;

  std::unique_ptr<StreamService> service_;
  std::mutex& mutex_;
  std::string out_;
  std::vector<char> data_;
};

// A device's service port: each connection it accepts joins the loop.
class ListenerEndpoint : public DeviceSimulator::Endpoint {
 public:
  using Joiner = std::function<void(std::unique_ptr<DeviceSimulator::Endpoint>)>;

  ListenerEndpoint(DeviceRuntime& runtime, std::mutex& mutex, Joiner join)
      : runtime_(runtime), mutex_(mutex), join_(std::move(join)) {}

  // SO_REUSEADDR lets a new simulator bind the port again soon after an earlier one closed it. The
  // backlog is 8.
  bool Open(uint32_t address, uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(address);
    local.sin_port = htons(port);
    return ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
           ::listen(fd_, 8) == 0;
  }

  uint16_t Port() const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
    return ntohs(local.sin_port);
  }

  void OnReadable() override {
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    std::unique_ptr<StreamService> service;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The new service is built over the shared runtime under the same mutex the connections use.
      service = MakeStreamService(runtime_);
    }
    // The connection goes to the joiner, not straight into the loop's list, because Pass is still
    // walking that list when this runs.
    auto connection = std::make_unique<ConnectionEndpoint>(fd, std::move(service), mutex_);
    // A connection the device drops at once closes here, not at the loop's
    // next event.
    if (!connection->closed()) join_(std::move(connection));
  }

 private:
  DeviceRuntime& runtime_;
  std::mutex& mutex_;
  Joiner join_;
};

}  // namespace

DeviceSimulator::DeviceSimulator(SimulatorConfig config) : config_(std::move(config)) {}

DeviceSimulator::~DeviceSimulator() { Stop(); }

// A second Start while the loop runs does nothing and returns true.
bool DeviceSimulator::Start() {
  if (thread_.joinable()) return true;
  // With a port of the system's choosing, the port picked for the first
  // address may be taken on another: try again with a fresh one.
  int attempts = config_.discoveryPort == 0 ? 20 : 1;
  bool bound = false;
  while (!bound && attempts-- > 0) {
    endpoints_.clear();
    uint16_t port = config_.discoveryPort;
    bound = true;
    for (uint32_t address : config_.bindAddresses) {
      auto discovery = std::make_unique<DiscoveryEndpoint>(
          config_.devices, [this](ReceivedRequest request) { Record(std::move(request)); });
      if (!discovery->Open(address, port)) {
        bound = false;
        break;
      }
      // The first address fixes the port; each later address binds that same port.
      port = discovery->Port();
      endpoints_.push_back(std::move(discovery));
    }
    discoveryPort_ = port;
  }
  // Service ports open only after discovery has bound on every address.
  if (!bound || !OpenServices()) {
    endpoints_.clear();
    return false;
  }
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return false;
  stop_ = false;
  // Runs the poll loop until Stop sets the flag.
  thread_ = std::thread([this] { Run(); });
  return true;
}

void DeviceSimulator::Stop() {
  if (thread_.joinable()) {
    // The flag is set before the eventfd write, so the loop sees it when poll wakes.
    stop_ = true;
    uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
      // The loop also checks the flag on every pass.
    }
    thread_.join();
  }
  // Endpoints are destroyed only after the join, once the thread no longer touches them.
  endpoints_.clear();
  joining_.clear();
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
    wakeFd_ = -1;
  }
}

// Creates a runtime for every device, including those without a service port, so state(i) matches
// config index i; servicePorts_ keeps 0 for those. Returns false at the first listener that fails
// to bind.
bool DeviceSimulator::OpenServices() {
  runtimes_.clear();
  servicePorts_.assign(config_.devices.size(), 0);
  for (size_t i = 0; i < config_.devices.size(); ++i) {
    const SimulatedDevice& device = config_.devices[i];
    runtimes_.push_back(std::make_unique<DeviceRuntime>(device));
    if (!device.servicePort) continue;
    auto listener = std::make_unique<ListenerEndpoint>(
        *runtimes_.back(), mutex_,
        [this](std::unique_ptr<Endpoint> connection) { joining_.push_back(std::move(connection)); });
    if (!listener->Open(device.address, *device.servicePort)) return false;
    servicePorts_[i] = listener->Port();
    endpoints_.push_back(std::move(listener));
  }
  return true;
}

uint16_t DeviceSimulator::servicePort(size_t index) const {
  return index < servicePorts_.size() ? servicePorts_[index] : 0;
}

// Returns a copy taken under the lock; an index out of range gives a default DeviceState.
DeviceState DeviceSimulator::state(size_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return index < runtimes_.size() ? runtimes_[index]->state : DeviceState{};
}

// The 200 ms timeout bounds how long the loop takes to notice stop_ if a wakeup is missed. The
// drain stops at the first pass with nothing to do, or after 64 passes.
void DeviceSimulator::Run() {
  while (!stop_) Pass(200);
  // A peer may send its last command and close before the loop has read
  // it (a reboot is sent and left); what had arrived by the stop is still
  // taken, so the log holds everything the devices were told.
  for (int pass = 0; pass < 64 && Pass(0); ++pass) {
  }
}

// The wake fd sits at index 0, so endpoint i - 1 matches fds[i]. Returns false on timeout, on a
// poll error, or when no endpoint had work and no connection joined.
bool DeviceSimulator::Pass(int timeoutMs) {
  std::vector<pollfd> fds;
  fds.push_back({wakeFd_, POLLIN, 0});
  for (const auto& endpoint : endpoints_) fds.push_back({endpoint->fd(), endpoint->Events(), 0});
  if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;
  bool busy = false;
  for (size_t i = 1; i < fds.size(); ++i) {
    Endpoint& endpoint = *endpoints_[i - 1];
    // A hangup or error is routed to OnReadable so that recv reports it and the endpoint closes.
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
      endpoint.OnReadable();
      busy = true;
    }
    if (!endpoint.closed() && (fds[i].revents & POLLOUT)) {
      endpoint.OnWritable();
      busy = true;
    }
  }
  // Closed endpoints are removed only after the walk, so fds and endpoints_ stay aligned while it
  // runs.
  std::erase_if(endpoints_, [](const auto& endpoint) { return endpoint->closed(); });
  // Newly joined connections count as work, so the drain runs another pass to read them.
  busy = busy || !joining_.empty();
  for (auto& connection : joining_) endpoints_.push_back(std::move(connection));
  joining_.clear();
  return busy;
}

// Called on the loop thread; the lock covers readers of requests() on other threads.
void DeviceSimulator::Record(ReceivedRequest request) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(std::move(request));
}

std::vector<ReceivedRequest> DeviceSimulator::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

}  // namespace devsim
