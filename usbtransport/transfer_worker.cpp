/*
 * Runs a thread that makes one pass every 10 ms on the injected clock. Each pass sends the next
 * pending transaction as a control head plus an optional bulk block, keeps an interrupt read
 * armed, and sorts incoming heads into matched replies, records awaiting a bulk block, and the rx
 * queue. It also fails replies that have timed out and completes bulk reads with a positive or
 * negative acknowledge. The queues are shared with the device object under queues.lock. The busy
 * flag keeps at most one transaction in flight. Notification codes are gathered under the lock and
 * delivered after it is released.
 */
#include "usbtransport/transfer_worker.h"

#include <algorithm>
#include <system_error>

#include "usbtransport/yoxtel.h"

namespace yoxtel {

namespace {

// Every pass sleeps 10 ms on the clock, so waiting 40 passes means about 400 ms of reads finishing
// before they are aborted.
constexpr uint32_t kPassMs = 10;
// Passes a stop waits for outstanding reads before it aborts them.
constexpr uint32_t kStopPasses = 40;
constexpr uint8_t kHeadRequest = 0x60;
constexpr uint32_t kControlTimeoutMs = 1000;
// 100 waits of 10 ms give a bulk write about 1 s to end before it is aborted.
constexpr int kBulkSendTries = 100;
constexpr uint32_t kBulkSendWaitMs = 10;

thread_local bool t_onWorkerThread = false;

// The caller must have checked that the head holds at least two inline bytes; the first two form a
// little-endian word.
uint16_t ReplyResult(const USBPacket& reply) {
  return static_cast<uint16_t>(reply.inlineData[0] | (reply.inlineData[1] << 8));
}

}  // namespace

TransferWorker::TransferWorker(PacketQueues& queues, IUSBTransfers& usb, IClock& clock,
                               NotifyFunction notify)
    : m_queues(queues), m_usb(usb), m_clock(clock), m_notify(std::move(notify)) {}

TransferWorker::~TransferWorker() { Stop(); }

bool TransferWorker::Start() {
  // Returns false if a thread is already running or if creating the thread throws.
  if (m_thread.joinable()) return false;
  try {
    m_thread = std::thread(&TransferWorker::Run, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void TransferWorker::Stop() {
  if (!m_thread.joinable()) return;
  m_stopRequested.store(true, std::memory_order_release);
  m_thread.join();
  // The flag is cleared after the join, so a later Start begins a fresh run.
  m_stopRequested.store(false, std::memory_order_release);
}

bool TransferWorker::OnWorkerThread() { return t_onWorkerThread; }

void TransferWorker::Run() {
  t_onWorkerThread = true;
  uint32_t passesSinceStop = 0;
  for (;;) {
    m_clock.SleepMs(kPassMs);
    // Once stopping, no new transaction is sent and no interrupt read is armed. The loop leaves at
    // once if no read is outstanding; otherwise it keeps polling until the reads end or more than
    // 40 passes have gone by.
    if (Stopping()) {
      ++passesSinceStop;
      if (!m_interruptOutstanding && !m_bulkInOutstanding) break;
    }
    if (!Stopping()) SendNextTransaction();
    if (!Stopping() && !m_interruptOutstanding) ArmInterruptRead();
    if (m_interruptOutstanding) CompleteInterruptRead();
    TimeOut();
    if (m_bulkInOutstanding) CompleteBulkRead();

    const bool readOutstanding = m_interruptOutstanding || m_bulkInOutstanding;
    if (Stopping() && (!readOutstanding || passesSinceStop > kStopPasses)) break;
  }

  // Reads still running are aborted and then finished, which frees each pipe's slot.
  if (m_interruptOutstanding) {
    m_usb.AbortPipe(USBPipe::InterruptIn);
    m_usb.FinishTransfer(USBPipe::InterruptIn);
    m_interruptOutstanding = false;
  }
  if (m_bulkInOutstanding) {
    m_usb.AbortPipe(USBPipe::BulkIn);
    m_usb.FinishTransfer(USBPipe::BulkIn);
    m_bulkInOutstanding = false;
  }
  m_usb.AbortPipe(USBPipe::BulkOut);
  t_onWorkerThread = false;
}

void TransferWorker::SendNextTransaction() {
  std::unique_ptr<USBPacket> packet;
  {
    std::lock_guard lock(m_queues.lock);
    // busy stays set from here until a matching reply, a timeout or a send failure clears it, so
    // only one transaction is ever in flight.
    if (m_queues.busy || m_queues.pending.empty()) return;
    m_queues.busy = true;
    packet = std::move(m_queues.pending.front());
    m_queues.pending.pop_front();
  }

  uint32_t failure = 0;
  // The bulk block is sent only after the head went out and only when bulkLength is nonzero.
  if (SendHead(*packet) < 0) {
    failure = kHeadSendFailed;
  } else {
    packet->state = kStateSent;
    if (packet->bulkLength != 0 && SendBulk(BuildBulkBlock(*packet)) < 0) failure = kBulkSendFailed;
  }

  std::vector<int32_t> notes;
  {
    std::lock_guard lock(m_queues.lock);
    // A failed send goes straight to finished and clears busy; a sent transaction waits for its
    // reply with busy still set.
    if (failure != 0) {
      m_queues.busy = false;
      packet->state = kStateFailed;
      packet->type = kTypeFailed;
      packet->result = failure;
      m_queues.finished.push_back(std::move(packet));
      notes.push_back(NotifyTransactionFinished);
    } else {
      m_queues.awaitingReply.push_back(std::move(packet));
    }
  }
  Deliver(notes);
}

HRESULT TransferWorker::SendHead(USBPacket& packet) {
  packet.state = kStateSending;
  packet.sendTick = m_clock.NowMs();
  const auto head = EncodeHead(packet);
  // Only HeadSendLength(packet) bytes of the encoded head are sent.
  const std::span<const uint8_t> bytes(head.data(), HeadSendLength(packet));
  return m_usb.ControlOut(kHeadRequest, 0, 0, bytes, kControlTimeoutMs) ? S_OK : E_FAIL;
}

HRESULT TransferWorker::SendBulk(std::span<const uint8_t> block) {
  // Without the pipe the block cannot go out; the transaction must not look
  // as if it had.
  if (!m_usb.HasPipe(USBPipe::BulkOut)) return E_FAIL;
  if (!m_usb.BeginWrite(USBPipe::BulkOut, block)) return E_FAIL;
  for (int i = 0; i < kBulkSendTries; ++i) {
    if (m_usb.WaitTransfer(USBPipe::BulkOut, kBulkSendWaitMs)) {
      const int32_t sent = m_usb.FinishTransfer(USBPipe::BulkOut);
      // A short or failed write fails the transaction, even though the write itself ended.
      return sent == static_cast<int32_t>(block.size()) ? S_OK : E_FAIL;
    }
  }
  // After every wait has run out, the write is aborted and finished, so the next BeginWrite is not
  // refused.
  m_usb.AbortPipe(USBPipe::BulkOut);
  m_usb.FinishTransfer(USBPipe::BulkOut);
  return E_FAIL;
}

void TransferWorker::SendAcknowledge(bool positive) {
  auto ack = NewAcknowledge(positive);
  // The acknowledge is sent directly rather than queued, leaves busy untouched, and ignores
  // whether the send worked.
  SendHead(*ack);
}

void TransferWorker::ArmInterruptRead() {
  // If BeginRead is refused, the flag stays false and the next pass tries again.
  m_interruptOutstanding = m_usb.BeginRead(USBPipe::InterruptIn, m_interruptBuffer);
}

void TransferWorker::ArmBulkRead(uint16_t bulkLength) {
  // Asks for the smaller of the announced length and kBulkReceiveSize.
  const size_t size = std::min<size_t>(bulkLength, kBulkReceiveSize);
  m_bulkInOutstanding = m_usb.BeginRead(USBPipe::BulkIn, std::span(m_bulkInBuffer.data(), size));
}

void TransferWorker::CompleteInterruptRead() {
  // A zero wait only polls. A result of zero or less (failed or aborted) is dropped, and the read
  // is re-armed on the next pass.
  if (!m_usb.WaitTransfer(USBPipe::InterruptIn, 0)) return;
  const int32_t n = m_usb.FinishTransfer(USBPipe::InterruptIn);
  m_interruptOutstanding = false;
  if (n <= 0) return;

  auto head = PacketFromBytes(std::span(m_interruptBuffer.data(), static_cast<size_t>(n)));
  std::vector<int32_t> notes;
  uint16_t blockToRead = 0;
  {
    std::lock_guard lock(m_queues.lock);
    blockToRead = DispatchHead(std::move(head), notes);
  }
  // One bulk read at a time: a block announced while another is still being
  // read is fetched once that read has completed.
  if (blockToRead != 0 && !Stopping() && !m_bulkInOutstanding) ArmBulkRead(blockToRead);
  Deliver(notes);
}

uint16_t TransferWorker::DispatchHead(std::unique_ptr<USBPacket> head,
                                      std::vector<int32_t>& notes) {
  // A head with the wrong magic is dropped without notice.
  if (head->magic != USBPacketMagic) return 0;

  // A reply is matched to an awaiting transaction by sequence; an unmatched reply is dropped. With
  // 5 inline bytes, bytes 0–1 give the result and bytes 2–4 become the record's 3 inline bytes.
  // With fewer than 2 bytes the record's result is left as it was.
  if (head->type == kTypeReply) {
    auto& waiting = m_queues.awaitingReply;
    auto match = std::find_if(waiting.begin(), waiting.end(),
                              [&](const auto& p) { return p->sequence == head->sequence; });
    if (match == waiting.end()) return 0;
    USBPacket& packet = **match;
    packet.state = kStateCompleted;
    packet.type = kTypeReply;
    packet.bulkCount = 0;
    if (head->inlineLength >= 2) packet.result = ReplyResult(*head);
    if (head->inlineLength >= 3) {
      packet.inlineLength = static_cast<uint8_t>(head->inlineLength - 2);
      std::copy_n(head->inlineData.begin() + 2, packet.inlineLength, packet.inlineData.begin());
    } else {
      packet.inlineLength = 0;
    }
    m_queues.finished.push_back(std::move(*match));
    waiting.erase(match);
    notes.push_back(NotifyTransactionFinished);
    // The reply ends the transaction in flight, so the next pending one may be sent on the
    // following pass.
    m_queues.busy = false;
    return 0;
  }

  // A head that announces a bulk block waits for it, and its length is returned so the caller can
  // arm the read.
  if (head->bulkLength != 0) {
    const uint16_t bulkLength = head->bulkLength;
    m_queues.awaitingBulk.push_back(std::move(head));
    return bulkLength;
  }

  m_queues.rx.push_back(std::move(head));
  notes.push_back(NotifyRxAvailable);
  return 0;
}

void TransferWorker::TimeOut() {
  std::vector<int32_t> notes;
  {
    std::lock_guard lock(m_queues.lock);
    const uint32_t now = m_clock.NowMs();
    auto& waiting = m_queues.awaitingReply;
    // Walking backwards means erasing index i does not shift any entry still to be visited. A
    // timeout of 0 never expires. The unsigned difference survives wraparound: sent at 0xFFFFFFF0
    // and checked at 0x10 gives 32 ms. With timeout 100 and send tick 1000, the transaction is
    // still waiting at 1100 and fails on the first pass after that.
    for (size_t i = waiting.size(); i-- > 0;) {
      USBPacket& packet = *waiting[i];
      if (packet.timeout == 0 || static_cast<uint32_t>(now - packet.sendTick) <= packet.timeout) {
        continue;
      }
      m_queues.busy = false;
      packet.state = kStateFailed;
      packet.type = kTypeFailed;
      packet.result = kTimedOut;
      m_queues.finished.push_back(std::move(waiting[i]));
      waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
      notes.push_back(NotifyTransactionFinished);
    }
  }
  Deliver(notes);
}

void TransferWorker::CompleteBulkRead() {
  if (!m_usb.WaitTransfer(USBPipe::BulkIn, 0)) return;
  const int32_t n = m_usb.FinishTransfer(USBPipe::BulkIn);
  m_bulkInOutstanding = false;

  std::vector<int32_t> notes;
  std::optional<bool> acknowledge;
  uint16_t nextBlock = 0;
  {
    std::lock_guard lock(m_queues.lock);
    // A block must carry more than its header. Shorter ones, and blocks whose sequence matches no
    // awaiting record, are dropped without an acknowledge.
    if (n > static_cast<int32_t>(kBulkHeaderSize)) {
      const auto block = std::span<const uint8_t>(m_bulkInBuffer.data(), static_cast<size_t>(n));
      const USBBulkHeader header = *DecodeBulkHeader(block);
      auto& waiting = m_queues.awaitingBulk;
      auto match = std::find_if(waiting.begin(), waiting.end(),
                                [&](const auto& p) { return p->sequence == header.sequence; });
      if (match != waiting.end()) {
        std::unique_ptr<USBPacket> packet = std::move(*match);
        waiting.erase(match);
        const size_t payload = block.size() - kBulkHeaderSize;
        // A block larger than a record holds is refused like one whose
        // length disagrees with its announcement.
        if (packet->bulkLength == header.length && payload <= kBulkCapacity) {
          packet->bulkCount = static_cast<uint16_t>(payload);
          std::copy_n(block.begin() + kBulkHeaderSize, payload, packet->bulkBuffer.begin());
          m_queues.rx.push_back(std::move(packet));
          notes.push_back(NotifyRxAvailable);
          acknowledge = true;
        } else {
          acknowledge = false;
        }
      }
    }
    // The next read is sized for the oldest record still awaiting its block; the acknowledge goes
    // out before notifications are delivered and before that read is armed.
    if (!m_queues.awaitingBulk.empty()) nextBlock = m_queues.awaitingBulk.front()->bulkLength;
  }
  if (acknowledge) SendAcknowledge(*acknowledge);
  Deliver(notes);
  if (nextBlock != 0 && !Stopping()) ArmBulkRead(nextBlock);
}

void TransferWorker::Deliver(const std::vector<int32_t>& notes) {
  // Runs on the worker thread. Every caller has released queues.lock by this point, so a callback
  // may queue a transaction without deadlocking.
  for (int32_t code : notes) m_notify(code);
}

}  // namespace yoxtel
