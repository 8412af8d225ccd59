// bench_probe: the parts of tools/bench that a shell cannot measure.
//
//   bench_probe time FILE COMMAND [ARG ...]
//       Runs COMMAND with its output sent to the null device and appends
//       "MICROSECONDS PEAK-KB" to FILE: the processor time, user and system,
//       of the child alone, and its maximum resident set size. Exits with 1
//       when the command failed.
//   bench_probe srec-copy IN OUT
//       Reads the S-record file IN with the programmer's reader and writes
//       its data records again with the programmer's writer, S3 records and
//       an S7 end record, one per line.
//   bench_probe program qex|kv41 ROUNDS
//       Programs a package (Qex: 4 MB in records of 64 KB; KV-41: an image
//       that fills the unit's flash above the boot blocks) into the device
//       simulator on 127.0.0.1, and right after each job sends the same
//       bytes over a plain loopback TCP connection, and then as many bytes
//       as the job put on the wire. The device and the receiving end of the
//       plain transfers run as processes of their own, so that what each
//       side is measured by, the processor time (user and system, all
//       threads) this process takes for the job or for sending, holds
//       neither its peer's work nor the time it waits. Prints one line of
//       key=value pairs: the medians, round by round, of the job's and the
//       plain transfer's bytes per processor second, of their ratio and of
//       the ratio to the plain transfer of the wire bytes (the protocol's
//       encoding aside), with the spread of both; the processor times; the
//       wall times of the job (of which the waits in its receives) and of
//       the plain transfer, and their ratio, which move with the machine's
//       load; and the pauses the protocol itself prescribes, which the jobs
//       here run without. For KV-41 also: the processor time the job took
//       to read its S-record file and its own before the first block of
//       data, the ratio with the reading aside, and the ratio at best: those
//       steps as the job took them, then its wire bytes at the plain
//       transfer's cost.
//   bench_probe device qex|kv41
//   bench_probe sink SIZE
//       The peers of "program", run by it: the device, until its input
//       closes; the receiving end of one plain transfer of SIZE bytes. Each
//       first writes the port it listens on, and exits with 1 when the
//       device does not hold the package or the bytes did not all come.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ipv4.h"
#include "platform/scratch_folder.h"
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
  // Processor time rather than wall time: on a busy machine a longer run is
  // kept off the processor more often than a short one, which would skew
  // the ratio to the empty design with the machine's load.
  auto micros = [](const timeval& t) { return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_usec; };
  std::FILE* file = std::fopen(out, "a");
  if (!file) return 1;
  std::fprintf(file, "%lld %ld\n", static_cast<long long>(micros(usage.ru_utime) + micros(usage.ru_stime)),
               usage.ru_maxrss);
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

// The programming figures are processor time, user and system, of this
// process alone: the job with every thread it starts, or the sending end of
// the plain transfer. The device and the plain transfer's receiving end run
// in processes of their own, so that neither figure holds its peer's work,
// and time spent waiting, for the peer or for a processor on a busy machine,
// counts on neither side. Wall time moves with the machine; these move with
// the code.
double ProcessorSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// The packages the jobs program: Qex, 4 MB in records of 64 KB; KV-41, the
// unit's 512 KB of flash above the loader's first 128 KB.
constexpr uint32_t kQexRecord = 0x10000;
constexpr uint32_t kQexRecords = 64;
constexpr uint32_t kQexFirst = 0x60020000;
constexpr uint32_t kKv41First = 0x20000;
constexpr uint32_t kKv41Size = 0x80000 - kKv41First;

std::vector<uint8_t> QexRecord(uint32_t r) { return devicetest::Pattern(kQexRecord, r); }
std::vector<uint8_t> Kv41Image() { return devicetest::Pattern(kKv41Size, 6); }

std::string QexPackage() {
  std::vector<devicetest::PackageRecord> list;
  for (uint32_t r = 0; r < kQexRecords; ++r) list.push_back({kQexFirst + r * kQexRecord, QexRecord(r)});
  const std::vector<uint8_t> out = devicetest::Package(list);
  return std::string(out.begin(), out.end());
}

// Whether the device holds what the job was to program: every record, or
// the image behind its 8-byte header.
bool Programmed(bool kv41, const devsim::DeviceState& state) {
  if (kv41) {
    const std::vector<uint8_t> image = Kv41Image();
    return state.flash.size() == 0x80000 &&
           std::equal(image.begin() + 8, image.end(), state.flash.begin() + kKv41First + 8);
  }
  if (state.flashRecords.size() != kQexRecords) return false;
  for (uint32_t r = 0; r < kQexRecords; ++r) {
    auto found = state.flashRecords.find(kQexFirst + r * kQexRecord);
    if (found == state.flashRecords.end() || found->second != QexRecord(r)) return false;
  }
  return true;
}

// Tells the process that started this one the port it listens on.
void AnnouncePort(uint16_t port) {
  std::printf("%u\n", static_cast<unsigned>(port));
  std::fflush(stdout);
}

// bench_probe device qex|kv41: the device simulator with one device of the
// kind on 127.0.0.1 until its input closes; exits with 0 when the device
// then holds the package.
int ServeDevice(const std::string& kind) {
  const bool kv41 = kind == "kv41";
  devsim::SimulatedDevice device =
      devicetest::ServiceDevice(kv41 ? devsim::DeviceKind::Mirel : devsim::DeviceKind::Qex);
  if (kv41) device.flash.assign(0x80000, 0xFF);
  devsim::DeviceSimulator simulator(devicetest::LoopbackConfig({device}));
  if (!simulator.Start()) {
    std::fprintf(stderr, "bench_probe: the device simulator did not start\n");
    return 1;
  }
  AnnouncePort(simulator.servicePort(0));
  char byte = 0;
  while (::read(0, &byte, 1) > 0) {
  }
  simulator.Stop();
  if (Programmed(kv41, simulator.state(0))) return 0;
  std::fprintf(stderr, "bench_probe: the %s device does not hold the package\n", kind.c_str());
  return 1;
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

// bench_probe sink SIZE: the receiving end of a plain transfer. Takes one
// connection on 127.0.0.1, reads SIZE bytes from it and answers one byte;
// exits with 0 when all of them came, and with 1 when its input closes
// before a connection came.
int Sink(uint32_t size) {
  sockaddr_in address{};
  int listener = LoopbackListener(&address);
  if (listener < 0) return 1;
  AnnouncePort(ntohs(address.sin_port));
  pollfd waits[2] = {{listener, POLLIN, 0}, {0, POLLIN, 0}};
  while (::poll(waits, 2, -1) < 0 && errno == EINTR) {
  }
  int peer = (waits[0].revents & POLLIN) ? ::accept(listener, nullptr, nullptr) : -1;
  ::close(listener);
  if (peer < 0) return 1;
  std::vector<uint8_t> buffer(0x10000);
  uint32_t got = 0;
  while (got < size) {
    ssize_t n = ::recv(peer, buffer.data(), buffer.size(), 0);
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  uint8_t done = 1;
  const bool answered = ::send(peer, &done, 1, MSG_NOSIGNAL) == 1;
  ::close(peer);
  return got == size && answered ? 0 : 1;
}

// A copy of this program run as a device or a sink: its input a pipe whose
// closing tells it to finish, its output the port it listens on.
class Peer {
 public:
  Peer() = default;
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  ~Peer() { Finish(); }

  bool Start(std::vector<std::string> args) {
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return false;
    if (::pipe2(output, O_CLOEXEC) != 0) {
      ::close(input[0]);
      ::close(input[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    args.insert(args.begin(), "bench_probe");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int error = ::posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    input_ = input[1];
    if (error != 0) {
      pid_ = -1;
      ::close(output[0]);
      return false;
    }
    std::string line;
    char c = 0;
    while (line.size() < 8 && ::read(output[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(output[0]);
    const uint64_t port = line.empty() ? 0 : std::strtoull(line.c_str(), nullptr, 10);
    port_ = port <= 0xFFFF ? static_cast<uint16_t>(port) : 0;
    return port_ != 0;
  }

  uint16_t port() const { return port_; }

  // Closes its input and waits for its end; true when it exited with 0.
  bool Finish() {
    if (input_ >= 0) ::close(std::exchange(input_, -1));
    if (pid_ < 0) return false;
    int status = 0;
    const bool ended = ::waitpid(std::exchange(pid_, -1), &status, 0) > 0;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  uint16_t port_ = 0;
};

// A TCP socket that adds up what the job sends (the bytes the protocol puts
// on the wire: each data byte as two digits, frame bytes and commands) and
// the wall time it spends in receives, waiting for the device's replies.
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
    meter_->waitSeconds += Seconds(start);
    return status;
  }
  void Shutdown() override { socket_->Shutdown(); }
  std::string ErrorText() const override { return socket_->ErrorText(); }

 private:
  std::unique_ptr<IStreamSocket> socket_;
  Meter* meter_;
};

// Shows nothing; notes the processor time of the KV-41 job at the steps its
// progress marks: "Loading firmware..." before it reads the S-record file,
// the bar's 5 once the image is made, and the first "Writing to" before the
// first block of data. Before the data: two connections, the switch into
// the loader and the erases.
class JobClock : public ProgressNotify {
 public:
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
  double Own() const { return ProcessorSeconds() - start_; }

  const double start_ = ProcessorSeconds();
  std::optional<double> loadingFrom_;
};

struct Transfer {
  double processorSeconds = 0;
  double wallSeconds = 0;
};

// Sends `size` bytes over loopback TCP to a sink that reads them all and
// answers one byte, from the connect to that answer; false when the
// transfer failed.
bool PlainTransfer(uint32_t size, Transfer* measured) {
  Peer sink;
  if (!sink.Start({"sink", std::to_string(size)})) return false;
  const std::vector<uint8_t> data = devicetest::Pattern(0x10000, 9);
  const double processorBefore = ProcessorSeconds();
  const auto start = std::chrono::steady_clock::now();
  TcpSocket socket;
  bool ok = socket.Connect("127.0.0.1", sink.port(), 5000) == StreamStatus::kOk;
  for (uint32_t sent = 0; ok && sent < size; sent += 0x10000) {
    uint32_t n = std::min<uint32_t>(0x10000, size - sent);
    ok = socket.Send({data.data(), n}, 30000) == StreamStatus::kOk;
  }
  uint8_t answer = 0;
  size_t received = 0;
  ok = ok && socket.Receive({&answer, 1}, 30000, &received) == StreamStatus::kOk && received == 1;
  measured->wallSeconds = Seconds(start);
  measured->processorSeconds = ProcessorSeconds() - processorBefore;
  socket.Shutdown();
  return sink.Finish() && ok;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Program(const std::string& kind, int rounds) {
  const ScratchFolder scratch;
  const std::string dir = scratch.path().string();
  const bool kv41 = kind == "kv41";
  const uint32_t payload = kv41 ? kKv41Size : kQexRecords * kQexRecord;
  const std::string path = dir + (kv41 ? "/image.mot" : "/package.frm");
  const bool written = kv41 ? WriteFile(path, devicetest::SRecordFile({{kKv41First, Kv41Image()}}, kKv41First))
                            : WriteFile(path, QexPackage());
  if (!written) {
    std::fprintf(stderr, "bench_probe: cannot write %s\n", path.c_str());
    return 1;
  }

  // The protocol's own pauses, as a job has them: the KV-41 job waits after
  // the switch into the loader, before connecting again, and three times
  // after opening the loader. The jobs here run without them, so the
  // figures show the transfer alone.
  const ProtocolTimings prescribed;
  constexpr int32_t kSettleWaits = 3;
  const uint32_t waitsMs = kv41 ? static_cast<uint32_t>(prescribed.enterLoaderPauseMs + prescribed.reconnectPauseMs +
                                                        kSettleWaits * prescribed.loaderSettleMs)
                                : 0;

  std::vector<double> jobRates, plainRates, ratios, wireRatios;
  std::vector<double> jobCpu, plainCpu, wireCpu, jobWall, plainWall, deviceWaits, wallRatios;
  std::vector<double> loading, loadedRatios, beforeData, boundRatios;  // KV-41
  uint64_t wireBytes = 0;
  int status = 0;
  for (int round = 0; round < rounds && status == 0; ++round) {
    Peer device;
    if (!device.Start({"device", kind})) {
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
    access.commandPort = device.port();
    access.loaderPort = device.port();
    JobRecord job;
    JobClock notify;
    const double processorBefore = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    int32_t result;
    if (kv41) {
      FillKv41Job(access, "127.0.0.1", path, &job);
      result = ProgramKv41Unit(access, job, notify);
    } else {
      FillCommandJob(access, "127.0.0.1", path, &job);
      result = ProgramCommandDevice(kQexCommandFamily, access, job, notify);
    }
    const double jobWallSeconds = Seconds(start);
    const double jobSeconds = std::max(ProcessorSeconds() - processorBefore, 1e-6);
    const bool held = device.Finish();
    if (result != kJobSucceeded || !held) {
      std::fprintf(stderr, "bench_probe: the %s job failed: %s\n", kind.c_str(),
                   result != kJobSucceeded ? job.failure.c_str() : "the device does not hold the package");
      status = 1;
      break;
    }
    // The same transfer of the package's bytes, and of what the job put on
    // the wire: the ratio to the latter leaves out what the protocol's
    // encoding costs and shows our own.
    Transfer plain, wire;
    wireBytes = meter.sent;
    if (!PlainTransfer(payload, &plain) || meter.sent > UINT32_MAX ||
        !PlainTransfer(static_cast<uint32_t>(meter.sent), &wire)) {
      std::fprintf(stderr, "bench_probe: the plain transfer failed\n");
      status = 1;
      break;
    }
    jobRates.push_back(payload / jobSeconds / 1e6);
    plainRates.push_back(payload / std::max(plain.processorSeconds, 1e-6) / 1e6);
    ratios.push_back(plain.processorSeconds / jobSeconds);
    wireRatios.push_back(wire.processorSeconds / jobSeconds);
    jobCpu.push_back(jobSeconds * 1e3);
    plainCpu.push_back(plain.processorSeconds * 1e3);
    wireCpu.push_back(wire.processorSeconds * 1e3);
    jobWall.push_back(jobWallSeconds * 1e3);
    plainWall.push_back(plain.wallSeconds * 1e3);
    deviceWaits.push_back(meter.waitSeconds * 1e3);
    wallRatios.push_back(plain.wallSeconds / jobWallSeconds);
    if (kv41) {
      if (!notify.loadingSeconds || !notify.dataFrom) {
        std::fprintf(stderr, "bench_probe: the KV-41 job did not mark its steps\n");
        status = 1;
        break;
      }
      loading.push_back(*notify.loadingSeconds * 1e3);
      loadedRatios.push_back(plain.processorSeconds / std::max(jobSeconds - *notify.loadingSeconds, 1e-6));
      // What no job speaking the protocol could go below here: the steps
      // before the data as this one took them, then the wire bytes at the
      // plain transfer's cost.
      const double before = *notify.dataFrom - *notify.loadingSeconds;
      boundRatios.push_back(plain.processorSeconds / (before + wire.processorSeconds));
      beforeData.push_back(before * 1e3);
    }
  }
  if (status != 0) return status;
  auto lowest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto highest = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  std::printf("bytes=%u rounds=%d job_mb_s=%.1f plain_mb_s=%.1f ratio=%.3f ratio_min=%.3f ratio_max=%.3f "
              "wire_bytes=%llu wire_ratio=%.3f wire_ratio_min=%.3f wire_ratio_max=%.3f "
              "job_cpu_ms=%.2f plain_cpu_ms=%.2f wire_cpu_ms=%.2f "
              "job_wall_ms=%.2f device_waits_ms=%.2f plain_wall_ms=%.2f wall_ratio=%.3f waits_ms=%u",
              payload, rounds, Median(jobRates), Median(plainRates), Median(ratios), lowest(ratios), highest(ratios),
              static_cast<unsigned long long>(wireBytes), Median(wireRatios), lowest(wireRatios),
              highest(wireRatios), Median(jobCpu), Median(plainCpu), Median(wireCpu), Median(jobWall),
              Median(deviceWaits), Median(plainWall), Median(wallRatios), waitsMs);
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
               "       bench_probe program qex|kv41 ROUNDS\n"
               "       bench_probe device qex|kv41\n"
               "       bench_probe sink SIZE\n");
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
  if (argc == 3 && std::strcmp(argv[1], "device") == 0) {
    std::string kind = argv[2];
    if (kind != "qex" && kind != "kv41") return Usage();
    return ServeDevice(kind);
  }
  if (argc == 3 && std::strcmp(argv[1], "sink") == 0) {
    char* end = nullptr;
    const uint64_t size = std::strtoull(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || size > UINT32_MAX) return Usage();
    return Sink(static_cast<uint32_t>(size));
  }
  return Usage();
}
