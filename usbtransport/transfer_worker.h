#pragma once
// The thread that moves packets between the device object's queues and the
// device: it sends one pending transaction at a time, reads heads from the
// interrupt pipe and blocks from the bulk pipe, pairs replies and blocks with
// their records and times transactions out.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "usbtransport/usb_packet.h"
#include "usbtransport/usb_result.h"
#include "usbtransport/usb_transfers.h"

namespace yoxtel {

class TransferWorker {
 public:
  using NotifyFunction = std::function<void(int32_t code)>;

  // notify receives NotifyTransactionFinished and NotifyRxAvailable on the
  // worker thread, with the queue lock released.
  TransferWorker(PacketQueues& queues, IUSBTransfers& usb, IClock& clock, NotifyFunction notify);
  ~TransferWorker();

  TransferWorker(const TransferWorker&) = delete;
  TransferWorker& operator=(const TransferWorker&) = delete;

  // False when the thread already runs or cannot be started.
  bool Start();
  // Asks the thread to end and waits for it; reads still outstanding get up
  // to 40 passes to complete before they are aborted.
  void Stop();

  // True on the thread of any running worker: it must not stop itself.
  static bool OnWorkerThread();

 private:
  void Run();
  void SendNextTransaction();
  void ArmInterruptRead();
  void CompleteInterruptRead();
  // Under the queue lock; returns the bulk length of an announced block that
  // needs a read, or 0.
  uint16_t DispatchHead(std::unique_ptr<USBPacket> head, std::vector<int32_t>& notes);
  void ArmBulkRead(uint16_t bulkLength);
  void TimeOut();
  void CompleteBulkRead();
  HRESULT SendHead(USBPacket& packet);
  HRESULT SendBulk(std::span<const uint8_t> block);
  void SendAcknowledge(bool positive);
  void Deliver(const std::vector<int32_t>& notes);
  bool Stopping() const { return m_stopRequested.load(std::memory_order_acquire); }

  PacketQueues& m_queues;
  IUSBTransfers& m_usb;
  IClock& m_clock;
  NotifyFunction m_notify;

  std::thread m_thread;
  std::atomic<bool> m_stopRequested{false};

  // Owned by the worker thread.
  bool m_interruptOutstanding = false;
  bool m_bulkInOutstanding = false;
  std::array<uint8_t, kHeadSize> m_interruptBuffer{};
  std::array<uint8_t, kBulkReceiveSize> m_bulkInBuffer{};
};

}  // namespace yoxtel
