#include "platform/return_sock.h"

#include <QSocketNotifier>

CReturnSock::CReturnSock() = default;

CReturnSock::~CReturnSock() { Close(); }

bool CReturnSock::Create(uint32_t bindAddress, uint16_t port) {
  Close();
  if (!socket_.Open(bindAddress, port)) return false;
  notifier_ = std::make_unique<QSocketNotifier>(socket_.fd(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReceive(); });
  return true;
}

void CReturnSock::Close() {
  notifier_.reset();
  socket_.Close();
}

void CReturnSock::OnReceive() {
  DatagramPeer from;
  std::optional<std::vector<uint8_t>> datagram = socket_.Receive(kReceiveCapacity, &from);
  if (!datagram || datagram->empty() || !callback_) return;
  // The callback may destroy this object, its own std::function included:
  // call a copy and touch no member afterwards.
  Callback callback = callback_;
  callback(*datagram, from);
}
