#pragma once
// What the programming jobs share: the job record, the progress they report,
// and how they reach the devices.
//
// A job function runs in the progress dialog's worker thread and returns
// kJobSucceeded, kJobCancelled or kJobFailed. The user-interface thread
// touches a running job only through JobRecord::Abort, which sets the abort
// flag and shuts the job's connection down, so that a worker blocked on a
// device returns at once.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/stream_socket.h"
#include "programmer/firmware/srecord.h"
#include "programmer/protocol/device_ports.h"

inline constexpr int32_t kJobSucceeded = 1;
inline constexpr int32_t kJobCancelled = 0;
inline constexpr int32_t kJobFailed = -1;

// The progress dialog's side: the text above the bar, the bar's position and
// its range 0 to upper.
class ProgressNotify {
 public:
  virtual ~ProgressNotify() = default;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetPos(uint32_t position) = 0;
  virtual void SetRange(uint32_t upper) = 0;
};

class JobRecord {
 public:
  std::string host;   // the address to connect to
  uint16_t port = 0;  // the command port or the loader port
  uint32_t unit = 0;  // KV-13 jobs: the unit number, ID - 1
  std::string path;   // the firmware file

  // The common abort function: any thread, any number of times.
  void Abort();
  bool AbortRequested() const;

  // The worker's side. The connection Abort shuts down: set before the job
  // connects (a pending abort shuts it down at once), cleared before the
  // socket is closed.
  void SetSocket(IStreamSocket* socket);
  // Waits; false, early, when the job is aborted.
  bool Pause(int32_t milliseconds);

  // Why the job did not succeed, in words for the user; set by the worker
  // and read once the job has ended.
  std::string failure;

 private:
  mutable std::mutex mutex_;
  std::condition_variable aborted_;
  bool abort_ = false;
  IStreamSocket* socket_ = nullptr;
};

// How long the jobs wait for the devices. The pauses are what the devices
// need between steps; the timeouts bound every wait for a peer.
struct ProtocolTimings {
  int32_t connectMs = 5000;
  int32_t sendMs = 30000;
  // The version query as a whole: connection, question and both records.
  int32_t versionQueryMs = 2000;
  // Qex and Harva: the longest silence while the device programs its flash.
  int32_t programReplyMs = 60000;
  // KV-41 loader: the greeting, an erase, a copy into flash.
  int32_t loaderReplyMs = 30000;
  // KV-13: the processor's one answer once it has programmed the unit.
  int32_t attachedUnitReplyMs = 600000;
  // KV-41: after the switch into the loader, before the connection closes;
  // before connecting again; and three times after opening the loader.
  int32_t enterLoaderPauseMs = 250;
  int32_t reconnectPauseMs = 1000;
  int32_t loaderSettleMs = 1000;
  // KV-13: after the processor's answer.
  int32_t attachedUnitPauseMs = 1000;
  // After the reboots at the end of an update, before anything else
  // reaches the devices.
  int32_t afterRebootMs = 3000;
};

// Everything the jobs, the reboots and the version query need to reach a
// device: sockets, the ports, the timings, and where modal messages go (the
// window layer shows them in a box; they may come from the worker thread).
struct DeviceAccess {
  StreamSocketFactory sockets;
  MessageSink messages;
  ProtocolTimings timings;
  uint16_t commandPort = CommandPort;
  uint16_t loaderPort = LoaderPort;
};

using JobFunction = std::function<int32_t(JobRecord& job, ProgressNotify& notify)>;
