#pragma once
// The event-loop datagram socket of the tools' discovery: each datagram that
// arrives is handed to the bound callback on the Qt event loop of the thread
// that created the socket.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/udp_socket.h"

class QSocketNotifier;

class CReturnSock {
 public:
  using Callback = std::function<void(std::span<const uint8_t> data, const DatagramPeer& from)>;

  // Longer datagrams are cut to their first kReceiveCapacity bytes.
  static constexpr size_t kReceiveCapacity = 1500;

  CReturnSock();
  ~CReturnSock();
  CReturnSock(const CReturnSock&) = delete;
  CReturnSock& operator=(const CReturnSock&) = delete;

  // Opens the socket bound to address:port (0 and 0: any address, a port the
  // system picks) and starts watching it. Needs a Qt event loop (a
  // QCoreApplication) on the calling thread for datagrams to arrive.
  bool Create(uint32_t bindAddress = 0, uint16_t port = 0);
  void Close();
  bool IsOpen() const { return socket_.IsOpen(); }

  bool SetBroadcast(bool on) { return socket_.SetBroadcast(on); }
  uint16_t LocalPort() const { return socket_.LocalPort(); }
  bool SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> data) {
    return socket_.SendTo(address, port, data);
  }

  void SetCallback(Callback callback) { callback_ = std::move(callback); }

  // Takes one waiting datagram and, when it holds at least one byte, hands it
  // to the callback. The callback may close or destroy this socket.
  void OnReceive();

 private:
  UdpSocket socket_;
  std::unique_ptr<QSocketNotifier> notifier_;
  Callback callback_;
};
