// bench_probe: the parts of tools/bench that run inside one process.
//
//   bench_probe time FILE COMMAND [ARG ...]
//       Runs COMMAND with its output sent to the null device and appends
//       "MICROSECONDS PEAK-KB" to FILE: the wall time from the start to the
//       end of the child alone, and its maximum resident set size. Exits
//       with 1 when the command failed.
//   bench_probe srec-copy IN OUT
//       Reads the S-record file IN with the programmer's reader and writes
//       its data records again with the programmer's writer, S3 records and
//       an S7 end record, one per line.
//   bench_probe program qex|kv41 ROUNDS
//       Programs a package (Qex: 4 MB in records of 64 KB; KV-41: an image
//       that fills the unit's flash above the boot blocks) into the device
//       simulator on 127.0.0.1, and right after each job sends the same
//       bytes over a plain loopback TCP connection, and then as many bytes
//       as the job put on the wire. The time the job spends waiting for
//       the device's replies (the protocol has it wait after every record,
//       erase or block) is measured at its socket and left out of the job's
//       own time. Prints one line of key=value pairs: the medians, round by
//       round, of the job's own throughput and the plain transfer's, of
//       their ratio (the waits aside), of the ratio to the plain transfer of
//       the wire bytes (the waits and the protocol's encoding aside) and of
//       the whole job's ratio (nothing aside), with the spread of the first
//       two; the waits; the processor time the job and the plain transfer
//       took (all threads); and the pauses the protocol itself prescribes,
//       which the jobs here run without. For KV-41 also: the time the job
//       took to read its S-record file and its own time before the first
//       block of data, the ratio with the reading aside, and the ratio at
//       best: those steps as long as the job took them, then its wire bytes
//       at the plain transfer's pace.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipv4.h"
#include "platform/tcp_socket.h"
#include "programmer/firmware/srecord.h"
#include "programmer/protocol/command_programming.h"
#include "programmer/protocol/device_test_support.h"
#include "programmer/protocol/kv41_programming.h"
#include "programmer/protocol/loader_protocol.h"
#include "programmer/protocol/progress_job.h"
#include "tools/devsim/device_simulator.h"

extern char** environ;

namespace {

// ---------------------------------------------------------------- timing

int TimeCommand(const char* out, char** argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    std::fprintf(stderr, "bench_probe: cannot start %s: %s\n", argv[0], std::strerror(error));
    return 1;
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return 1;
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::FILE* file = std::fopen(out, "a");
  if (!file) return 1;
  std::fprintf(file, "%lld %ld\n", static_cast<long long>(micros.count()), usage.ru_maxrss);
  std::fclose(file);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

// ---------------------------------------------------------------- S-records

int SrecCopy(const char* in, const char* out) {
  CMotorolaHex reader;
  if (!reader.Open(in)) {
    std::fprintf(stderr, "bench_probe: cannot open %s\n", in);
    return 1;
  }
  std::FILE* file = std::fopen(out, "wb");
  if (!file) {
    std::fprintf(stderr, "bench_probe: cannot create %s\n", out);
    return 1;
  }
  static char buffer[1 << 16];
  std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
  CMotHexLine line;
  uint32_t records = 0;
  while (reader.ReadNextLine(&line)) {
    std::string text = line.Format();
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), file);
    ++records;
  }
  std::fputs("S70500000000FA\n", file);
  bool written = std::fclose(file) == 0;
  if (!written || records == 0) {
    std::fprintf(stderr, "bench_probe: %s gave %u records\n", in, records);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- programming

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// A Qex package of `records` records of 64 KB each, and its payload size.
std::string QexPackage(uint32_t records, uint32_t* payload) {
  constexpr uint32_t kRecord = 0x10000;
  std::vector<devicetest::PackageRecord> list;
  for (uint32_t r = 0; r < records; ++r) list.push_back({0x60020000 + r * kRecord, devicetest::Pattern(kRecord, r)});
  const std::vector<uint8_t> out = devicetest::Package(list);
  *payload = records * kRecord;
  return std::string(out.begin(), out.end());
}

// A listening TCP socket on 127.0.0.1 at a port the system picks, and its
// address; -1 when it cannot be made.
int LoopbackListener(sockaddr_in* address) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return -1;
  address->sin_family = AF_INET;
  address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address->sin_port = 0;
  socklen_t length = sizeof *address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(address), sizeof *address) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(address), &length) != 0) {
    ::close(listener);
    return -1;
  }
  return listener;
}

// A TCP socket that adds up what the job sends (the bytes the protocol puts
// on the wire: each data byte as two digits, frame bytes and commands) and
// how long it waits in receives for the device's replies.
class MeteredSocket : public IStreamSocket {
 public:
  struct Meter {
    uint64_t sent = 0;
    double waitSeconds = 0;
  };
  MeteredSocket(std::unique_ptr<IStreamSocket> socket, Meter* meter) : socket_(std::move(socket)), meter_(meter) {}
  StreamStatus Connect(const std::string& host, uint16_t port, int32_t timeoutMs) override {
    return socket_->Connect(host, port, timeoutMs);
  }
  StreamStatus Send(std::span<const uint8_t> data, int32_t timeoutMs) override {
    const StreamStatus status = socket_->Send(data, timeoutMs);
    if (status == StreamStatus::kOk) meter_->sent += data.size();
    return status;
  }
  StreamStatus Receive(std::span<uint8_t> buffer, int32_t timeoutMs, size_t* received) override {
    const auto start = std::chrono::steady_clock::now();
    const StreamStatus status = socket_->Receive(buffer, timeoutMs, received);
    meter_->waitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status;
  }
  void Shutdown() override { socket_->Shutdown(); }
  std::string ErrorText() const override { return socket_->ErrorText(); }

 private:
  std::unique_ptr<IStreamSocket> socket_;
  Meter* meter_;
};

// Shows nothing; notes the job's own time (the waits at its socket aside)
// at the steps of the KV-41 job its progress marks: "Loading firmware..."
// before it reads the S-record file, the bar's 5 once the image is made,
// and the first "Writing to" before the first block of data. Before the
// data: two connections, the switch into the loader and the erases.
class JobClock : public ProgressNotify {
 public:
  explicit JobClock(const MeteredSocket::Meter* meter) : meter_(meter) {}
  void SetText(const std::string& text) override {
    if (text == "Loading firmware...") loadingFrom_ = Own();
    if (text.starts_with("Writing to ") && !dataFrom) dataFrom = Own();
  }
  void SetPos(uint32_t position) override {
    if (position == 5 && loadingFrom_ && !loadingSeconds) loadingSeconds = Own() - *loadingFrom_;
  }
  void SetRange(uint32_t) override {}

  std::optional<double> loadingSeconds;
  std::optional<double> dataFrom;

 private:
  double Own() const { return Seconds(start_) - meter_->waitSeconds; }

  const MeteredSocket::Meter* meter_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::optional<double> loadingFrom_;
};

// Sends `size` bytes to a listener on 127.0.0.1 that reads them all and
// answers one byte; the seconds from the connect to that answer, or a
// negative figure when the transfer failed.
double PlainTransfer(uint32_t size) {
  sockaddr_in address{};
  int listener = LoopbackListener(&address);
  if (listener < 0) return -1;
  std::thread receiver([listener, size] {
    int peer = ::accept(listener, nullptr, nullptr);
    if (peer < 0) return;
    std::vector<uint8_t> buffer(0x10000);
    uint32_t got = 0;
    while (got < size) {
      ssize_t n = ::recv(peer, buffer.data(), buffer.size(), 0);
      if (n <= 0) break;
      got += static_cast<uint32_t>(n);
    }
    uint8_t done = 1;
    (void)!::send(peer, &done, 1, MSG_NOSIGNAL);
    ::close(peer);
  });

  const std::vector<uint8_t> data = devicetest::Pattern(0x10000, 9);
  auto start = std::chrono::steady_clock::now();
  TcpSocket socket;
  bool ok = socket.Connect("127.0.0.1", ntohs(address.sin_port), 5000) == StreamStatus::kOk;
  for (uint32_t sent = 0; ok && sent < size; sent += 0x10000) {
    uint32_t n = std::min<uint32_t>(0x10000, size - sent);
    ok = socket.Send({data.data(), n}, 30000) == StreamStatus::kOk;
  }
  uint8_t answer = 0;
  size_t received = 0;
  ok = ok && socket.Receive({&answer, 1}, 30000, &received) == StreamStatus::kOk && received == 1;
  double seconds = Seconds(start);
  socket.Shutdown();
  receiver.join();
  ::close(listener);
  return ok ? seconds : -1;
}

// Processor seconds this process has used so far, all its threads (the
// simulator's and the plain transfer's receiver among them) and the system
// time they caused: less swayed than wall time by a busy machine.
double ProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Program(const std::string& kind, int rounds) {
  char pattern[] = "/tmp/bench_probe-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  const bool kv41 = kind == "kv41";
  uint32_t payload = 0;
  std::string path = dir + (kv41 ? "/image.mot" : "/package.frm");
  // The KV-41 unit's flash is 512 KB with the loader in its first 128 KB.
  constexpr uint32_t kKv41First = 0x20000;
  constexpr uint32_t kKv41Size = 0x80000 - kKv41First;
  bool written = kv41 ? WriteFile(path, devicetest::SRecordFile({{kKv41First, devicetest::Pattern(kKv41Size, 6)}}, kKv41First))
                      : WriteFile(path, QexPackage(64, &payload));
  if (kv41) payload = kKv41Size;
  if (!written) {
    std::fprintf(stderr, "bench_probe: cannot write %s\n", path.c_str());
    return 1;
  }

  // The protocol's own pauses, as a job has them; the jobs here run without
  // them, so the figures show the transfer alone.
  const ProtocolTimings prescribed;
  uint32_t waitsMs = kv41 ? static_cast<uint32_t>(prescribed.enterLoaderPauseMs + prescribed.reconnectPauseMs +
                                                  prescribed.loaderSettleMs)
                          : 0;

  std::vector<double> ownRates, plainRates, ratios, wireRatios, wholeRatios, waits, jobCpu, plainCpu;
  std::vector<double> loading, loadedRatios, beforeData, boundRatios;  // KV-41
  uint64_t wireBytes = 0;
  int status = 0;
  for (int round = 0; round < rounds && status == 0; ++round) {
    devsim::SimulatedDevice device =
        devicetest::ServiceDevice(kv41 ? devsim::DeviceKind::Mirel : devsim::DeviceKind::Qex);
    if (kv41) device.flash.assign(0x80000, 0xFF);
    devsim::DeviceSimulator simulator(devicetest::LoopbackConfig({device}));
    if (!simulator.Start()) {
      std::fprintf(stderr, "bench_probe: the device simulator did not start\n");
      status = 1;
      break;
    }
    DeviceAccess access;
    MeteredSocket::Meter meter;
    access.sockets = [&meter, tcp = TcpSocketFactory()] { return std::make_unique<MeteredSocket>(tcp(), &meter); };
    access.messages = [](const std::string& text) { std::fprintf(stderr, "bench_probe: %s\n", text.c_str()); };
    access.timings.enterLoaderPauseMs = 0;
    access.timings.reconnectPauseMs = 0;
    access.timings.loaderSettleMs = 0;
    access.timings.attachedUnitPauseMs = 0;
    access.timings.afterRebootMs = 0;
    access.commandPort = simulator.servicePort(0);
    access.loaderPort = simulator.servicePort(0);
    JobRecord job;
    JobClock notify(&meter);
    const double cpuBefore = ProcessorSeconds();
    auto start = std::chrono::steady_clock::now();
    int32_t result;
    if (kv41) {
      FillKv41Job(access, "127.0.0.1", path, &job);
      result = ProgramKv41Unit(access, job, notify);
    } else {
      FillCommandJob(access, "127.0.0.1", path, &job);
      result = ProgramCommandDevice(kQexCommandFamily, access, job, notify);
    }
    double jobSeconds = Seconds(start);
    jobCpu.push_back((ProcessorSeconds() - cpuBefore) * 1e3);
    simulator.Stop();
    if (result != kJobSucceeded) {
      std::fprintf(stderr, "bench_probe: the %s job failed: %s\n", kind.c_str(), job.failure.c_str());
      status = 1;
      break;
    }
    const double plainCpuBefore = ProcessorSeconds();
    double plainSeconds = PlainTransfer(payload);
    plainCpu.push_back((ProcessorSeconds() - plainCpuBefore) * 1e3);
    if (plainSeconds <= 0) {
      std::fprintf(stderr, "bench_probe: the plain transfer failed\n");
      status = 1;
      break;
    }
    // The same transfer of what the job put on the wire: the ratio to it
    // leaves out what the protocol's encoding costs and shows our own.
    wireBytes = meter.sent;
    double wireSeconds = meter.sent <= UINT32_MAX ? PlainTransfer(static_cast<uint32_t>(meter.sent)) : -1;
    if (wireSeconds <= 0) {
      std::fprintf(stderr, "bench_probe: the plain transfer of the wire bytes failed\n");
      status = 1;
      break;
    }
    const double ownSeconds = std::max(jobSeconds - meter.waitSeconds, 1e-6);
    ownRates.push_back(payload / ownSeconds / 1e6);
    plainRates.push_back(payload / plainSeconds / 1e6);
    ratios.push_back(plainSeconds / ownSeconds);
    wireRatios.push_back(wireSeconds / ownSeconds);
    wholeRatios.push_back(plainSeconds / jobSeconds);
    waits.push_back(meter.waitSeconds * 1e3);
    if (kv41) {
      if (!notify.loadingSeconds || !notify.dataFrom) {
        std::fprintf(stderr, "bench_probe: the KV-41 job did not mark its steps\n");
        status = 1;
        break;
      }
      loading.push_back(*notify.loadingSeconds * 1e3);
      loadedRatios.push_back(plainSeconds / std::max(ownSeconds - *notify.loadingSeconds, 1e-6));
      // What no job speaking the protocol could go below here: the steps
      // before the data as this one took them, then the wire bytes at the
      // plain transfer's pace.
      const double before = *notify.dataFrom - *notify.loadingSeconds;
      boundRatios.push_back(plainSeconds / (before + wireSeconds));
      beforeData.push_back(before * 1e3);
    }
  }
  std::string command = "rm -rf '" + dir + "'";
  (void)!std::system(command.c_str());
  if (status != 0) return status;
  auto lowest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto highest = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  std::printf("bytes=%u rounds=%d job_mb_s=%.1f plain_mb_s=%.1f ratio=%.3f ratio_min=%.3f ratio_max=%.3f "
              "wire_bytes=%llu wire_ratio=%.3f wire_ratio_min=%.3f wire_ratio_max=%.3f whole_ratio=%.3f "
              "device_waits_ms=%.2f job_cpu_ms=%.2f plain_cpu_ms=%.2f waits_ms=%u",
              payload, rounds, Median(ownRates), Median(plainRates), Median(ratios), lowest(ratios), highest(ratios),
              static_cast<unsigned long long>(wireBytes), Median(wireRatios), lowest(wireRatios),
              highest(wireRatios), Median(wholeRatios), Median(waits), Median(jobCpu), Median(plainCpu), waitsMs);
  if (kv41) {
    std::printf(" loading_ms=%.2f loaded_ratio=%.3f loaded_ratio_min=%.3f loaded_ratio_max=%.3f before_data_ms=%.2f "
                "bound_ratio=%.3f bound_ratio_min=%.3f bound_ratio_max=%.3f",
                Median(loading), Median(loadedRatios), lowest(loadedRatios), highest(loadedRatios),
                Median(beforeData), Median(boundRatios), lowest(boundRatios), highest(boundRatios));
  }
  std::printf("\n");
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_probe time FILE COMMAND [ARG ...]\n"
               "       bench_probe srec-copy IN OUT\n"
               "       bench_probe program qex|kv41 ROUNDS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "time") == 0) return TimeCommand(argv[2], argv + 3);
  if (argc == 4 && std::strcmp(argv[1], "srec-copy") == 0) return SrecCopy(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "program") == 0) {
    std::string kind = argv[2];
    int rounds = std::atoi(argv[3]);
    if ((kind != "qex" && kind != "kv41") || rounds < 1 || rounds > 200) return Usage();
    return Program(kind, rounds);
  }
  return Usage();
}
