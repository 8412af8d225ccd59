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
    for (;;) {
      size_t start = in_.find(kStx, *at);
      if (start == std::string::npos) {
        *at = in_.size();
        scanned_ = 0;
        return true;
      }
      if (start > *at) {
        *at = start;
        scanned_ = 0;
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
          // A staging frame arrives in many reads: it is summed as it
          // comes, and its end looked for only in what came since the last
          // look.
          const size_t end = ScanFrame(rest);
          if (end == std::string::npos) return true;
          length = end + 1;
          textSum = sumBeforeDigits_;
        }
      }
      const std::string_view command = rest.substr(0, length);
      *at += length;
      scanned_ = 0;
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

  // Sums the frame's text from where the last look stopped up to its 0x03
  // and returns where that is, or npos while it has not come. The sum left
  // in sumBeforeDigits_ leaves out the text's last two characters, the
  // checksum digits of a checked command. A staging frame's digits are
  // decoded into decoded_ in the same pass, pair by pair: the checksum is a
  // chain of dependent steps, and the decoding fits in its shadow.
  size_t ScanFrame(std::string_view frame) {
    if (scanned_ == 0) {
      scanned_ = 1;
      sum_ = sumLag1_ = sumBeforeDigits_ = 0;
      invalidDigits_ = 0;
    }
    const char* f = frame.data();
    const void* found = std::memchr(f + scanned_, kEtx, frame.size() - scanned_);
    const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - f) : frame.size();
    uint8_t sum = sum_, lag1 = sumLag1_, lag2 = sumBeforeDigits_;
    auto step = [&](char c) {
      lag2 = lag1;
      lag1 = sum;
      sum = ChecksumStep(sum, c);
    };
    size_t i = scanned_;
    if (frame[1] == 'W') {
      for (; i < end && i < kFirstDataDigit; ++i) step(f[i]);
      if (i >= kFirstDataDigit && end > kFirstDataDigit) {
        const size_t pairs = (end - kFirstDataDigit) / 2;
        if (decoded_.size() < pairs) decoded_.resize(pairs);
        uint8_t invalid = invalidDigits_;
        for (; i + 1 < end; i += 2) {
          const uint8_t high = kDigitValue[static_cast<uint8_t>(f[i])];
          const uint8_t low = kDigitValue[static_cast<uint8_t>(f[i + 1])];
          invalid |= high | low;
          decoded_[(i - kFirstDataDigit) / 2] = static_cast<uint8_t>(high << 4 | low);
          lag2 = sum;
          lag1 = ChecksumStep(sum, f[i]);
          sum = ChecksumStep(lag1, f[i + 1]);
        }
        invalidDigits_ = invalid;
      }
      // A digit whose pair has not come is looked at again with it; one
      // without a pair in a whole frame is summed alone.
      if (found && i < end) step(f[i++]);
    } else {
      for (; i < end; ++i) step(f[i]);
    }
    sum_ = sum;
    sumLag1_ = lag1;
    sumBeforeDigits_ = lag2;
    scanned_ = i;
    return found ? end : std::string::npos;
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

  // The data digits were decoded while the frame was scanned; their pairs
  // there run on into the checksum digits, which are known to be digits.
  void HandleWrite(std::string_view text) {
    DeviceState& state = runtime_.state;
    uint32_t address = 0;
    const uint32_t base = StagingRamBase(runtime_.device.kind);
    const size_t digits = text.size() < 9 ? 0 : text.size() - 9;
    const size_t size = digits / 2;
    if (text.size() < 9 || !ReadHex(text.substr(1, 8), &address) || digits % 2 != 0 ||
        (invalidDigits_ & 0xF0) != 0 || address < base || address - base + size > kStagingRamSize) {
      state.log.push_back("bad W");
      return;
    }
    size_t offset = address - base;
    if (runtime_.ram.size() < offset + size) runtime_.ram.resize(offset + size);
    if (size > 0) std::memcpy(runtime_.ram.data() + offset, decoded_.data(), size);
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
  // Bytes of the frame that begins in_ known to hold no frame end, and the
  // checksum of its text up to there, one and two characters before.
  size_t scanned_ = 0;
  uint8_t sum_ = 0;
  uint8_t sumLag1_ = 0;
  uint8_t sumBeforeDigits_ = 0;
  // A staging frame's digits as bytes, as far as it was scanned, and the
  // digit values ORed together (0xFF for a character that is none).
  std::vector<uint8_t> decoded_;
  uint8_t invalidDigits_ = 0;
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
