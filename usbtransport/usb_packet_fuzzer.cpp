// What the device sends Yoxtel: packet heads on the interrupt pipe and bulk
// blocks with their headers on the bulk pipe, read by the transfer worker
// against two transactions of its own in flight (sequence numbers 1 and 2);
// and the head and bulk-header codecs on their own.
//
// Input, for the worker: per interrupt read one byte (the head's length,
// taken modulo 65) and the head; per bulk read a 16-bit little-endian length
// (0xFFFF: the read fails) and the block. The bytes run out into a device
// that stays silent.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>

#include "tools/fuzzing/fuzz_support.h"
#include "usbtransport/transfer_worker.h"
#include "usbtransport/usb_packet.h"

namespace {

using namespace yoxtel;

// Where the run stands: the device has handed out all of the input, and
// the worker may go on to its stop.
struct RunState {
  std::atomic<bool> drained{false};
  std::atomic<bool> released{false};
};

// Time moves only with the worker's own passes. Once the input is used up
// the worker waits in its pause until it is told to stop, rather than
// passing on while the fuzz thread wakes up: the run takes the same passes
// every time.
class PassClock : public IClock {
 public:
  explicit PassClock(RunState* run) : run_(run) {}
  uint32_t NowMs() override { return now_.load(); }
  void SleepMs(uint32_t ms) override {
    now_ += ms;
    if (run_->drained.load()) run_->released.wait(false);
  }

 private:
  RunState* run_;
  std::atomic<uint32_t> now_{1000};
};

class InputDevice : public IUSBTransfers {
 public:
  InputDevice(std::span<const uint8_t> bytes, RunState* run)
      : input_(bytes.data(), bytes.size()), run_(run) {}

  bool HasPipe(USBPipe) const override { return true; }
  bool ControlOut(uint8_t, uint16_t, uint16_t, std::span<const uint8_t> data, uint32_t) override {
    return data.size() <= kHeadSize;
  }
  bool BeginRead(USBPipe pipe, std::span<uint8_t> buffer) override {
    std::lock_guard lock(mutex_);
    Pipe& p = pipes_[Index(pipe)];
    p = Pipe{true, false, -1};
    if (input_.Left() == 0) {
      // Nothing more comes: the read stays outstanding.
      run_->drained = true;
      run_->drained.notify_all();
      return true;
    }
    std::span<const uint8_t> piece;
    if (pipe == USBPipe::InterruptIn) {
      piece = input_.Take(input_.Byte() % (kHeadSize + 1));
    } else {
      uint16_t length = input_.Byte();
      length = static_cast<uint16_t>(length | input_.Byte() << 8);
      if (length == 0xFFFF) {
        p.done = true;
        return true;
      }
      piece = input_.Take(length);
    }
    const size_t n = std::min(piece.size(), buffer.size());
    std::copy_n(piece.begin(), n, buffer.begin());
    p.done = true;
    p.result = static_cast<int32_t>(n);
    return true;
  }
  bool BeginWrite(USBPipe pipe, std::span<const uint8_t> data) override {
    std::lock_guard lock(mutex_);
    pipes_[Index(pipe)] = Pipe{true, true, static_cast<int32_t>(data.size())};
    return true;
  }
  bool WaitTransfer(USBPipe pipe, uint32_t) override {
    std::lock_guard lock(mutex_);
    return pipes_[Index(pipe)].done;
  }
  int32_t FinishTransfer(USBPipe pipe) override {
    std::lock_guard lock(mutex_);
    Pipe& p = pipes_[Index(pipe)];
    const int32_t result = p.busy && p.done ? p.result : -1;
    p = Pipe{};
    return result;
  }
  void AbortPipe(USBPipe pipe) override {
    std::lock_guard lock(mutex_);
    Pipe& p = pipes_[Index(pipe)];
    if (p.busy && !p.done) p = Pipe{true, true, -1};
  }

 private:
  struct Pipe {
    bool busy = false;
    bool done = false;
    int32_t result = -1;
  };
  static size_t Index(USBPipe pipe) {
    return pipe == USBPipe::BulkOut ? 0 : pipe == USBPipe::BulkIn ? 1 : 2;
  }
  std::mutex mutex_;
  fuzzing::InputReader input_;
  RunState* run_;
  Pipe pipes_[3];
};

void CheckCodecs(std::span<const uint8_t> bytes) {
  auto packet = PacketFromBytes(bytes);
  const auto head = EncodeHead(*packet);
  if (HeadSendLength(*packet) > head.size()) std::abort();
  if (BuildBulkBlock(*packet).size() > kBulkHeaderSize + kBulkCapacity) std::abort();
  if (auto header = DecodeBulkHeader(bytes)) (void)header->length;
}

void Submit(PacketQueues& queues, uint8_t type, uint16_t sequence, uint16_t length) {
  static const uint8_t data[kBulkCapacity] = {1, 2, 3};
  std::unique_ptr<USBPacket> packet;
  if (MakeTransaction(type, 7, data, length, 50, &packet) != S_OK) std::abort();
  packet->sequence = sequence;
  std::lock_guard lock(queues.lock);
  queues.pending.push_back(std::move(packet));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckCodecs({data, size});

  RunState run;
  PassClock clock(&run);
  InputDevice device({data, size}, &run);
  PacketQueues queues;
  Submit(queues, static_cast<uint8_t>(kTypeRequest), 1, 4);
  Submit(queues, static_cast<uint8_t>(kTypeBulkRequest), 2, 100);
  TransferWorker worker(queues, device, clock, [](int32_t) {});
  if (!worker.Start()) std::abort();
  run.drained.wait(false);
  run.released = true;
  run.released.notify_all();
  worker.Stop();
  return 0;
}
