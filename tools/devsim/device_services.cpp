#include "tools/devsim/device_services.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace devsim {

namespace {

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
// More staging RAM than any test image needs.
constexpr size_t kStagingRamSize = 16u << 20;
constexpr uint32_t kLoaderRam = 0x210000;
constexpr uint32_t kLoaderRamSize = 0x8000;
constexpr uint32_t kKv41FlashSize = 0x80000;
// Where the data digits of a staging frame begin: after 0x02, 'W' and the
// eight digits of the address.
constexpr size_t kFirstDataDigit = 10;

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

bool ReadHex(std::string_view digits, uint32_t* value) {
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else {
      return false;
    }
    v = v * 16 + static_cast<uint32_t>(d);
  }
  *value = v;
  return true;
}

// The value of each character as a hexadecimal digit; 0xFF for any other.
constexpr std::array<uint8_t, 256> kDigitValue = [] {
  std::array<uint8_t, 256> values{};
  values.fill(0xFF);
  for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<uint8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<uint8_t>(c - 'a' + 10);
  return values;
}();

// Pairs of digits into bytes, the first digit high. A staging frame holds
// 0x8000 of them: the digits are looked up and checked all in one pass.
bool ReadHexBytes(std::string_view digits, std::vector<uint8_t>* bytes) {
  if (digits.size() % 2 != 0) return false;
  bytes->resize(digits.size() / 2);
  uint8_t* out = bytes->data();
  uint8_t invalid = 0;
  for (size_t i = 0; i < bytes->size(); ++i) {
    uint8_t high = kDigitValue[static_cast<uint8_t>(digits[2 * i])];
    uint8_t low = kDigitValue[static_cast<uint8_t>(digits[2 * i + 1])];
    invalid |= high | low;
    out[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return (invalid & 0xF0) == 0;
}

// One byte of the frame checksum. The sum stays below 0x100 after every
// fold, so adding and folding is an 8-bit add whose carry flips the low bit.
uint8_t ChecksumStep(uint8_t sum, char c) {
  uint8_t low;
  bool carry = __builtin_add_overflow(sum, static_cast<uint8_t>(c), &low);
  return static_cast<uint8_t>(low ^ static_cast<uint8_t>(carry));
}

uint8_t Checksum(std::string_view text) {
  uint8_t sum = 0;
  for (char c : text) sum = ChecksumStep(sum, c);
  return sum;
}

// What the device does with the next command, after the faults had their say.
enum class Take { kHandle, kIgnore, kDrop, kStream };

Take Count(DeviceRuntime& runtime) {
  const DeviceFaults& faults = runtime.device.faults;
  uint32_t before = runtime.commands++;
  if (faults.closeAfterCommands && before >= *faults.closeAfterCommands) return Take::kDrop;
  if (faults.silentAfterCommands && before >= *faults.silentAfterCommands) return Take::kIgnore;
  if (faults.streamAfterCommands && before >= *faults.streamAfterCommands) return Take::kStream;
  return Take::kHandle;
}

// Qex processors and Harva devices on their command port.
class CommandService : public StreamService {
 public:
  explicit CommandService(DeviceRuntime& runtime) : runtime_(runtime) {}

 private:
  bool TakeCommands(size_t* at, std::string* out) override {
    // A frame scanned with the one before it is only taken in this pass.
    scannedNext_ = false;
    for (;;) {
      size_t start = in_.find(kStx, *at);
      if (start == std::string::npos) {
        *at = in_.size();
        looked_ = lookedNext_ = 0;
        return true;
      }
      if (start > *at) {
        *at = start;
        looked_ = lookedNext_ = 0;
      }
      const std::string_view rest = std::string_view(in_).substr(*at);
      if (rest.size() < 2) return true;
      size_t length = 0;  // of the whole command, 0 while incomplete
      uint8_t textSum = 0;
      switch (rest[1]) {
        case 'V':
        case 'D':
          length = 2;
          break;
        case 'r':
          if (rest.size() < 7) return true;
          if (rest.compare(0, 7, "\x02reboot") != 0) {
            *at += 1;
            continue;
          }
          length = 7;
          break;
        default: {
          length = TakeFrame(rest);
          if (length == 0) return true;
          textSum = scan_.textSum;
        }
      }
      const std::string_view command = rest.substr(0, length);
      *at += length;
      looked_ = lookedNext_;
      lookedNext_ = 0;
      switch (Count(runtime_)) {
        case Take::kDrop:
          return false;
        case Take::kIgnore:
          continue;
        case Take::kStream:
          StartStream(out);
          return true;
        case Take::kHandle:
          Handle(command, textSum, out);
      }
    }
  }

  // The length of the frame that begins `rest`, scanned into scan_, or 0
  // while it has not all come. A staging frame arrives in many reads: its
  // end is looked for only in what came since the last look. Two staging
  // frames that come one after the other are summed together: the checksum
  // is one chain of dependent steps a frame, and two chains side by side
  // take about the time of one; the first waits for the second's end.
  size_t TakeFrame(std::string_view rest) {
    const size_t end = FindEnd(rest, 0, &looked_);
    if (end == std::string_view::npos) return 0;
    const std::string_view frame = rest.substr(0, end + 1);
    if (scannedNext_) {
      std::swap(scan_, next_);
      scannedNext_ = false;
      return frame.size();
    }
    const std::string_view after = rest.substr(frame.size());
    if (frame[1] == 'W' && after.size() >= 2 && after[0] == kStx && after[1] == 'W') {
      const size_t nextEnd = FindEnd(after, 2, &lookedNext_);
      if (nextEnd == std::string_view::npos) return 0;
      ScanFrames(frame, &scan_, after.substr(0, nextEnd + 1), &next_);
      scannedNext_ = true;
      return frame.size();
    }
    ScanFrames(frame, &scan_, {}, nullptr);
    return frame.size();
  }

  // Where the frame's 0x03 is, looked for from *looked (at least `from`)
  // on; npos while it has not come, with *looked moved to the end.
  static size_t FindEnd(std::string_view frame, size_t from, size_t* looked) {
    const size_t start = std::max(from, *looked);
    const void* found = std::memchr(frame.data() + start, kEtx, frame.size() - start);
    if (!found) {
      *looked = frame.size();
      return std::string_view::npos;
    }
    const size_t end = static_cast<size_t>(static_cast<const char*>(found) - frame.data());
    *looked = end;
    return end;
  }

  // What a whole frame's scan leaves: the checksum of its text without the
  // last two characters (the checksum digits of a checked command) and, for
  // a staging frame, its data digits as bytes with their digit values ORed
  // together (0xFF for a character that is none).
  struct Scan {
    uint8_t textSum = 0;
    uint8_t invalid = 0;
    std::vector<uint8_t> bytes;
  };

  // One frame's scan on its way: the text up to the data digits is summed
  // at the start, the digits pair by pair.
  class FrameScanner {
   public:
    FrameScanner(std::string_view frame, Scan* scan) : f_(frame.data()), scan_(scan) {
      // 0x02, the text, 0x03; the checksum digits are the text's last two.
      const size_t end = frame.size() - 1;
      sumEnd_ = end >= 3 ? end - 2 : 1;
      const size_t header = frame[1] == 'W' ? std::min(sumEnd_, kFirstDataDigit) : sumEnd_;
      for (i_ = 1; i_ < header; ++i_) sum_ = ChecksumStep(sum_, f_[i_]);
      const size_t pairs = i_ < sumEnd_ ? (sumEnd_ - i_) / 2 : 0;
      scan->bytes.resize(pairs);
      out_ = scan->bytes.data();
    }
    size_t PairsLeft() const { return i_ < sumEnd_ ? (sumEnd_ - i_) / 2 : 0; }
    void StepPair() {
      const uint8_t high = kDigitValue[static_cast<uint8_t>(f_[i_])];
      const uint8_t low = kDigitValue[static_cast<uint8_t>(f_[i_ + 1])];
      invalid_ |= high | low;
      *out_++ = static_cast<uint8_t>(high << 4 | low);
      sum_ = ChecksumStep(ChecksumStep(sum_, f_[i_]), f_[i_ + 1]);
      i_ += 2;
    }
    void Finish() {
      for (size_t n = PairsLeft(); n > 0; --n) StepPair();
      // A digit without a pair is summed alone; the write is refused.
      if (i_ < sumEnd_) sum_ = ChecksumStep(sum_, f_[i_++]);
      scan_->textSum = sum_;
      scan_->invalid = invalid_;
    }

   private:
    const char* f_;
    Scan* scan_;
    size_t sumEnd_ = 0;
    size_t i_ = 1;
    uint8_t sum_ = 0;
    uint8_t invalid_ = 0;
    uint8_t* out_ = nullptr;
  };

  // Scans `frame`, and `second` with it when there is one.
  static void ScanFrames(std::string_view frame, Scan* scan, std::string_view second, Scan* secondScan) {
    FrameScanner a(frame, scan);
    if (secondScan) {
      FrameScanner b(second, secondScan);
      for (size_t n = std::min(a.PairsLeft(), b.PairsLeft()); n > 0; --n) {
        a.StepPair();
        b.StepPair();
      }
      b.Finish();
    }
    a.Finish();
  }

  // textSum: the checksum of the frame's text without its last two characters.
  void Handle(std::string_view command, uint8_t textSum, std::string* out) {
    DeviceState& state = runtime_.state;
    const DeviceFaults& faults = runtime_.device.faults;
    const char letter = command[1];
    if (letter == 'V') {
      state.log.push_back("V");
      out->append(runtime_.device.versionRecords);
      return;
    }
    if (letter == 'D' && command.size() == 2) {
      state.log.push_back("D");
      return;
    }
    if (command == std::string_view("\x02reboot", 7)) {
      state.log.push_back("reboot");
      return;
    }
    // Framed commands: 0x02, text, 0x03.
    std::string_view text = command.substr(1, command.size() - 2);
    if (letter == 'T') {
      HandleUnitFirmware(text, out);
      return;
    }
    // The settings commands carry no checksum.
    if (HandleSetting(text, out)) return;
    // Checked commands end in the checksum of what precedes it.
    uint32_t sum = 0;
    if (text.size() < 3 || !ReadHex(text.substr(text.size() - 2), &sum) || sum != textSum) {
      ++state.badFrames;
      state.log.push_back("bad frame");
      if (letter == 'P') Reply("PNG", out);
      return;
    }
    text.remove_suffix(2);
    if (letter == 'W') {
      HandleWrite(text);
    } else if (letter == 'P') {
      HandleProgram(text, faults, out);
    } else {
      state.log.push_back("unknown " + std::string(text.substr(0, 1)));
    }
  }

  // The data digits were decoded while the frame was scanned.
  void HandleWrite(std::string_view text) {
    DeviceState& state = runtime_.state;
    uint32_t address = 0;
    const uint32_t base = StagingRamBase(runtime_.device.kind);
    const size_t digits = text.size() < 9 ? 0 : text.size() - 9;
    const size_t size = digits / 2;
    if (text.size() < 9 || !ReadHex(text.substr(1, 8), &address) || digits % 2 != 0 ||
        (scan_.invalid & 0xF0) != 0 || address < base || address - base + size > kStagingRamSize) {
      state.log.push_back("bad W");
      return;
    }
    size_t offset = address - base;
    if (runtime_.ram.size() < offset + size) runtime_.ram.resize(offset + size);
    if (size > 0) std::memcpy(runtime_.ram.data() + offset, scan_.bytes.data(), size);
    state.log.push_back("W " + Hex(address, 8) + " " + Hex(static_cast<uint32_t>(size), 4));
  }

  void HandleProgram(std::string_view text, const DeviceFaults& faults, std::string* out) {
    DeviceState& state = runtime_.state;
    uint32_t ram = 0, destination = 0, count = 0;
    const uint32_t base = StagingRamBase(runtime_.device.kind);
    if (text.size() != 25 || !ReadHex(text.substr(1, 8), &ram) ||
        !ReadHex(text.substr(9, 8), &destination) ||
        !ReadHex(text.substr(17, 8), &count) || ram < base ||
        ram - base + uint64_t{count} > runtime_.ram.size()) {
      state.log.push_back("bad P");
      Reply("PNG", out);
      return;
    }
    state.log.push_back("P " + Hex(ram, 8) + " " + Hex(destination, 8) + " " + Hex(count, 8));
    if (faults.refuse) {
      Reply("PNG", out);
      return;
    }
    const uint8_t* from = runtime_.ram.data() + (ram - base);
    state.flashRecords[destination].assign(from, from + count);
    for (uint32_t done : {0u, count / 2, count}) {
      std::string value = Hex(ProgressValue(runtime_.device.kind, destination, done), 8);
      Reply(std::string("I").append(value, 0, faults.shortProgress ? 4 : 8), out);
    }
    Reply("POK", out);
  }

  // "T%02uP%08X", the firmware text: passed on to the attached unit.
  void HandleUnitFirmware(std::string_view text, std::string* out) {
    DeviceState& state = runtime_.state;
    size_t p = text.find('P');
    uint32_t unit = 0, lines = 0;
    bool wellFormed = p != std::string::npos && p >= 3 && text.size() >= p + 9 &&
                      ReadHex(text.substr(p + 1, 8), &lines);
    if (wellFormed) {
      for (size_t i = 1; i < p; ++i) {
        if (text[i] < '0' || text[i] > '9') wellFormed = false;
        unit = unit * 10 + static_cast<uint32_t>(text[i] - '0');
      }
    }
    bool attached = false;
    if (wellFormed) {
      for (const AttachedUnit& u : runtime_.device.units) attached = attached || u.id == unit + 1;
      state.log.push_back("T " + std::string(text.substr(1, p - 1)) + " " + Hex(lines, 8));
    } else {
      state.log.push_back("bad T");
    }
    if (!wellFormed || !attached || runtime_.device.faults.refuse) {
      out->append("\x02NG\x03");
      return;
    }
    state.unitFirmware[unit] = std::string(text.substr(p + 9));
    out->append("\x02OK\x03");
  }

  // "GSer", "SSer<baud>,<bits>,<parity>", "n<address>", "N<mac><address>":
  // answered 0x02 "GOK<settings>" 0x03 or 0x02 "<letter>OK" 0x03 (a refused
  // address 0x02 "nNG" 0x03 or "NNG"). False for a text that is none of them.
  bool HandleSetting(std::string_view text, std::string* out) {
    DeviceState& state = runtime_.state;
    const SimulatedDevice& device = runtime_.device;
    auto answer = [&](char letter, bool ok) {
      out->push_back(kStx);
      out->push_back(letter);
      out->append(ok ? "OK" : "NG");
      out->push_back(kEtx);
    };
    uint32_t address = 0;
    if (text == "GSer") {
      state.log.push_back(std::string(text));
      out->push_back(kStx);
      out->append("GOK").append(state.serialSettings.empty() ? device.serialSettings
                                                           : state.serialSettings);
      out->push_back(kEtx);
      return true;
    }
    if (text.compare(0, 4, "SSer") == 0) {
      state.log.push_back(std::string(text));
      state.serialSettings = std::string(text.substr(4));
      answer('S', true);
      return true;
    }
    if (text.size() == 9 && text[0] == 'n' && ReadHex(text.substr(1), &address)) {
      state.log.push_back("n " + std::string(text.substr(1)));
      if (device.takesAddressAlone && !device.faults.refuse) state.newAddress = address;
      answer('n', device.takesAddressAlone && !device.faults.refuse);
      return true;
    }
    std::vector<uint8_t> mac;
    if (text.size() == 21 && text[0] == 'N' && ReadHexBytes(text.substr(1, 12), &mac) &&
        ReadHex(text.substr(13), &address)) {
      state.log.push_back("N " + std::string(text.substr(1, 12)) + " " + std::string(text.substr(13)));
      if (!device.faults.refuse) {
        state.newAddress = address;
        state.newMac = std::string(text.substr(1, 12));
      }
      answer('N', !device.faults.refuse);
      return true;
    }
    return false;
  }

  void Reply(const std::string& fields, std::string* out) {
    const DeviceFaults& faults = runtime_.device.faults;
    const std::string text = fields + faults.replyExtra;
    out->push_back(kStx);
    out->append(text);
    if (faults.replyChecksum != ReplyChecksum::kNone) {
      uint8_t sum = Checksum(text);
      if (faults.replyChecksum == ReplyChecksum::kWrong) sum ^= 0x5A;
      out->append(Hex(sum, 2));
    }
    out->push_back(kEtx);
  }

  DeviceRuntime& runtime_;
  // How much of the frame that begins in_ at the read position, and of a
  // staging frame after it, is known to hold no frame end.
  size_t looked_ = 0;
  size_t lookedNext_ = 0;
  // The frame being taken, and the one after it when both were scanned
  // together.
  Scan scan_;
  Scan next_;
  bool scannedNext_ = false;
};

// KV-41 units on their loader port.
class LoaderService : public StreamService {
 public:
  explicit LoaderService(DeviceRuntime& runtime) : runtime_(runtime) {
    const auto& dropOn = runtime_.device.faults.closeBeforeGreetingOn;
    drops_ = dropOn && ++runtime_.connections == *dropOn;
    runtime_.state.log.push_back(drops_ ? "connect dropped" : "connect");
  }

  std::string Greeting() const override { return runtime_.device.greeting; }
  bool DropsAtOnce() const override { return drops_; }

 private:
  bool TakeCommands(size_t* at, std::string* out) override {
    for (;;) {
      const std::string_view rest = std::string_view(in_).substr(*at);
      if (rest.empty()) return true;
      size_t length = 0;
      switch (rest[0]) {
        case 'A':
          length = 2;
          break;
        case 'P':
          length = 1;
          break;
        case 'E':
          length = 3;
          break;
        case 'F':
          length = 25;
          break;
        case 'B':
          length = 9;
          break;
        case 'N':
          length = 21;
          break;
        case 'W': {
          uint32_t count = 0;
          if (rest.size() < 13) return true;
          if (!ReadHex(rest.substr(9, 4), &count)) {
            length = 13;
            break;
          }
          length = 13 + 2 * size_t{count};
          break;
        }
        default:
          runtime_.state.log.push_back("stray " + Hex(static_cast<uint8_t>(rest[0]), 2));
          *at += 1;
          continue;
      }
      if (rest.size() < length) return true;
      const std::string_view command = rest.substr(0, length);
      *at += length;
      switch (Count(runtime_)) {
        case Take::kDrop:
          return false;
        case Take::kIgnore:
          continue;
        case Take::kStream:
          StartStream(out);
          return true;
        case Take::kHandle:
          Handle(command, out);
      }
    }
  }

  void Handle(std::string_view command, std::string* out) {
    DeviceState& state = runtime_.state;
    const bool refuse = runtime_.device.faults.refuse;
    switch (command[0]) {
      case 'A':
        state.log.push_back(std::string(command));
        if (command == "AC") open_ = true;
        return;
      case 'P':
        state.log.push_back("P");
        if (open_) state.inLoader = true;
        return;
      case 'B':
        state.log.push_back(std::string(command));
        if (open_ && command == "B00000000") state.inLoader = false;
        return;
      case 'N': {
        // "N<mac><address>": new settings for the next start.
        uint32_t address = 0;
        std::vector<uint8_t> mac;
        bool good = ReadHexBytes(command.substr(1, 12), &mac) && ReadHex(command.substr(13), &address);
        state.log.push_back(good ? "N " + std::string(command.substr(1, 12)) + " " + std::string(command.substr(13))
                                 : "bad N");
        if (!good || !Ready() || refuse) {
          out->append("FAILURE!!!");
          return;
        }
        state.newAddress = address;
        state.newMac = std::string(command.substr(1, 12));
        out->append("SUCCESSFUL");
        return;
      }
      case 'E': {
        state.log.push_back(std::string(command));
        uint32_t block = 0;
        if (!Ready() || refuse || !ReadHex(command.substr(1), &block) || block > 15) {
          out->append("FAILURE!!!");
          return;
        }
        uint32_t first = block < 8 ? 0x1000 * block : block == 8 ? 0x8000 : 0x10000 * (block - 8);
        uint32_t last = block < 8 ? first + 0xFFF : block == 8 ? 0xFFFF : first + 0xFFFF;
        std::fill(state.flash.begin() + first, state.flash.begin() + last + 1, 0xFF);
        out->append("SUCCESSFUL");
        return;
      }
      case 'W': {
        uint32_t address = 0, count = 0;
        std::vector<uint8_t>& data = written_;
        bool good = ReadHex(command.substr(1, 8), &address) && ReadHex(command.substr(9, 4), &count) &&
                    ReadHexBytes(command.substr(13), &data) &&
                    address >= kLoaderRam && address - kLoaderRam + data.size() <= kLoaderRamSize;
        state.log.push_back(good ? "W " + Hex(address, 8) + " " + Hex(count, 4) : "bad W");
        if (good && Ready()) {
          runtime_.ram.resize(kLoaderRamSize);
          std::memcpy(runtime_.ram.data() + (address - kLoaderRam), data.data(), data.size());
        }
        return;
      }
      case 'F': {
        uint32_t ram = 0, flash = 0, count = 0;
        bool good = ReadHex(command.substr(1, 8), &ram) && ReadHex(command.substr(9, 8), &flash) &&
                    ReadHex(command.substr(17, 8), &count) && ram >= kLoaderRam &&
                    ram - kLoaderRam + uint64_t{count} <= runtime_.ram.size() &&
                    uint64_t{flash} + count <= kKv41FlashSize;
        state.log.push_back(good ? "F " + Hex(ram, 8) + " " + Hex(flash, 8) + " " + Hex(count, 8)
                                 : "bad F");
        if (!good || !Ready() || refuse) {
          out->append("FAILURE!!!");
          return;
        }
        // Flash only clears bits: what was not erased shows through.
        for (uint32_t i = 0; i < count; ++i) state.flash[flash + i] &= runtime_.ram[ram - kLoaderRam + i];
        out->append("SUCCESSFUL");
        return;
      }
    }
  }

  // The loader's own commands work only once the unit runs its loader and
  // the connection was opened.
  bool Ready() const { return open_ && runtime_.state.inLoader; }

  DeviceRuntime& runtime_;
  bool open_ = false;
  bool drops_ = false;
  // The data of the last RAM write, kept for its storage.
  std::vector<uint8_t> written_;
};

}  // namespace

DeviceRuntime::DeviceRuntime(const SimulatedDevice& d) : device(d) {
  if (device.kind == DeviceKind::Mirel) {
    state.flash = device.flash;
    state.flash.resize(kKv41FlashSize, 0xFF);
  }
}

uint32_t StagingRamBase(DeviceKind kind) {
  return kind == DeviceKind::Harva ? 0x0DB00000u : 0x08C00000u;
}

uint32_t ProgressValue(DeviceKind kind, uint32_t destination, uint32_t done) {
  return kind == DeviceKind::Harva ? destination + 0x20000000u + done
                                   : destination - 0x60000000u + done;
}

std::unique_ptr<StreamService> MakeStreamService(DeviceRuntime& runtime) {
  if (runtime.device.kind == DeviceKind::Mirel) return std::make_unique<LoaderService>(runtime);
  return std::make_unique<CommandService>(runtime);
}

}  // namespace devsim
