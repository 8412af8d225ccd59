#pragma once
// A non-blocking IPv4 datagram socket: the POSIX part under the event-loop
// socket of the tools and under the device simulator.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct DatagramPeer {
  uint32_t address = 0;  // host order
  uint16_t port = 0;
};

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;

  // Opens and binds to address:port (0: any address, a port the system
  // picks). False, and the socket stays closed, on any failure.
  bool Open(uint32_t bindAddress = 0, uint16_t port = 0);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  bool SetBroadcast(bool on);
  // The bound port, 0 when closed.
  uint16_t LocalPort() const;

  // One datagram; false when it was not handed to the system whole.
  bool SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> data);

  // The next waiting datagram, cut to `capacity` bytes; nothing when none is
  // waiting or the receive fails.
  std::optional<std::vector<uint8_t>> Receive(size_t capacity, DatagramPeer* from);

 private:
  int fd_ = -1;
};
