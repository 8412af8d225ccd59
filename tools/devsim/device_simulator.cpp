#include "tools/devsim/device_simulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace devsim {

namespace {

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

std::optional<uint32_t> ParseAddress(const std::string& text) {
  in_addr parsed{};
  if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
  return ntohl(parsed.s_addr);
}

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

class DeviceSimulator::Endpoint {
 public:
  virtual ~Endpoint() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  virtual void OnReadable() = 0;

 protected:
  int fd_ = -1;
};

namespace {

// Port 9010 of every simulated device.
class DiscoveryEndpoint : public DeviceSimulator::Endpoint {
 public:
  using Recorder = std::function<void(ReceivedRequest)>;

  DiscoveryEndpoint(const std::vector<SimulatedDevice>& devices, Recorder recorder)
      : devices_(devices), recorder_(std::move(recorder)) {}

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
    if (n < 0) return;

    ReceivedRequest request;
    request.payload.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
    request.source = ntohl(peer.sin_addr.s_addr);
    request.sourcePort = ntohs(peer.sin_port);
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
    iovec io{const_cast<uint8_t*>(reply.data()), reply.size()};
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

}  // namespace

DeviceSimulator::DeviceSimulator(SimulatorConfig config) : config_(std::move(config)) {}

DeviceSimulator::~DeviceSimulator() { Stop(); }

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
      port = discovery->Port();
      endpoints_.push_back(std::move(discovery));
    }
    discoveryPort_ = port;
  }
  if (!bound) {
    endpoints_.clear();
    return false;
  }
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return false;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void DeviceSimulator::Stop() {
  if (thread_.joinable()) {
    stop_ = true;
    uint64_t one = 1;
    if (::write(wakeFd_, &one, sizeof one) < 0) {
      // The loop also checks the flag on every pass.
    }
    thread_.join();
  }
  endpoints_.clear();
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
    wakeFd_ = -1;
  }
}

void DeviceSimulator::Run() {
  while (!stop_) {
    std::vector<pollfd> fds;
    fds.push_back({wakeFd_, POLLIN, 0});
    for (const auto& endpoint : endpoints_) fds.push_back({endpoint->fd(), POLLIN, 0});
    int n = ::poll(fds.data(), fds.size(), 200);
    if (n <= 0) continue;
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents & POLLIN) endpoints_[i - 1]->OnReadable();
    }
  }
}

void DeviceSimulator::Record(ReceivedRequest request) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(std::move(request));
}

std::vector<ReceivedRequest> DeviceSimulator::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

}  // namespace devsim
