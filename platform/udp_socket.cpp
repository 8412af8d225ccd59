/*
 * Wraps one non-blocking IPv4 datagram descriptor that the object owns: Open creates and binds it,
 * SendTo and Receive move single datagrams, and Close or the destructor releases it. The
 * descriptor is -1 whenever the socket is closed, and each call checks that first. Moves hand the
 * descriptor over and leave the source at -1, so only one object ever closes it.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

UdpSocket::~UdpSocket() { Close(); }

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  // Without this check a self-move would close the very descriptor it then keeps.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool UdpSocket::Open(uint32_t bindAddress, uint16_t port) {
  // Closing first means reopening does not leak the old descriptor; fd_ stays -1 until bind has
  // succeeded.
  Close();
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(bindAddress);
  local.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void UdpSocket::Close() {
  // The exchange sets fd_ to -1 before the close, so a second Close does nothing.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool UdpSocket::SetBroadcast(bool on) {
  int value = on ? 1 : 0;
  return fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0;
}

uint16_t UdpSocket::LocalPort() const {
  if (fd_ < 0) return 0;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  return ntohs(local.sin_port);
}

bool UdpSocket::SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> data) {
  if (fd_ < 0) return false;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = htonl(address);
  peer.sin_port = htons(port);
  ssize_t n;
  // A send interrupted by a signal is simply tried again.
  do {
    n = ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&peer),
                 sizeof peer);
  } while (n < 0 && errno == EINTR);
  return n >= 0 && static_cast<size_t>(n) == data.size();
}

std::optional<std::vector<uint8_t>> UdpSocket::Receive(size_t capacity, DatagramPeer* from) {
  if (fd_ < 0) return std::nullopt;
  // A datagram longer than `capacity` is cut by recvfrom and the rest is lost; with nothing
  // waiting, the non-blocking call fails and the result is nothing.
  std::vector<uint8_t> buffer(capacity);
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  ssize_t n;
  do {
    n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&peer),
                   &length);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return std::nullopt;
  // The buffer shrinks to the bytes actually received.
  buffer.resize(static_cast<size_t>(n));
  if (from) {
    from->address = ntohl(peer.sin_addr.s_addr);
    from->port = ntohs(peer.sin_port);
  }
  return buffer;
}
