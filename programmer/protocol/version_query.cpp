#include "programmer/protocol/version_query.h"

#include <array>
#include <chrono>

#include "platform/diagnostics.h"
#include "programmer/protocol/command_frame.h"
#include "programmer/protocol/job_run.h"

namespace {

constexpr size_t kRecordSize = 7;
using Record = std::array<uint8_t, kRecordSize>;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int32_t Left(int64_t deadline) {
  int64_t left = deadline - NowMs();
  return left > 0 ? static_cast<int32_t>(left) : 0;
}

// Receives into the record until it is full or a receive ends without data
// (closed, timed out); the count that arrived. Bytes beyond the count keep
// what was there.
size_t ReadRecord(IStreamSocket& socket, Record* record, int64_t deadline) {
  size_t got = 0;
  while (got < kRecordSize) {
    size_t n = 0;
    auto rest = std::span<uint8_t>(*record).subspan(got);
    if (socket.Receive(rest, Left(deadline), &n) != StreamStatus::kOk) break;
    got += n;
  }
  return got;
}

std::string Trim(std::string text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string RecordText(const Record& record) {
  return std::string(record.begin(), record.begin() + 6);
}

}  // namespace

std::string QueryLoadedVersion(const DeviceAccess& access, const std::string& address) {
  const int64_t deadline = NowMs() + access.timings.versionQueryMs;
  std::unique_ptr<IStreamSocket> socket = access.sockets ? access.sockets() : nullptr;
  if (!socket) return std::string(kUnknownVersion);
  int32_t connectMs = access.timings.connectMs < access.timings.versionQueryMs
                          ? access.timings.connectMs
                          : access.timings.versionQueryMs;
  if (socket->Connect(address, access.commandPort, connectMs) != StreamStatus::kOk ||
      socket->Send({reinterpret_cast<const uint8_t*>(VersionQuery.data()), VersionQuery.size()},
                   Left(deadline)) != StreamStatus::kOk) {
    DiagnosticLog("pennock: version query to %s: %s", address.c_str(), socket->ErrorText().c_str());
    return std::string(kUnknownVersion);
  }

  Record record{};
  size_t got = ReadRecord(*socket, &record, deadline);
  if (got != kRecordSize || record[6] != '\n') {
    DiagnosticLog("pennock: version query to %s: no whole version record (%zu bytes: %s)",
                  address.c_str(), got,
                  Printable({reinterpret_cast<const char*>(record.data()), got}).c_str());
    return std::string(kUnknownVersion);
  }
  std::string text = RecordText(record);
  if (record[0] != ' ') {
    // A first record that does not begin with a blank is followed by the
    // one that holds the version; a device that sends none keeps the first.
    size_t second = ReadRecord(*socket, &record, deadline);
    if (second == kRecordSize) {
      text = RecordText(record);
    } else if (second > 0) {
      // Part of a record over the first one's bytes would read as a
      // version neither record holds.
      DiagnosticLog("pennock: version query to %s: the second record broke off after %zu bytes",
                    address.c_str(), second);
      return std::string(kUnknownVersion);
    }
  }
  return Trim(text);
}
