#include "tools/devsim/device_services.h"

#include <algorithm>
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

bool ReadHexBytes(std::string_view digits, std::vector<uint8_t>* bytes) {
  if (digits.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < digits.size(); i += 2) {
    uint32_t b = 0;
    if (!ReadHex(digits.substr(i, 2), &b)) return false;
    bytes->push_back(static_cast<uint8_t>(b));
  }
  return true;
}

uint8_t Checksum(std::string_view text) {
  unsigned sum = 0;
  for (unsigned char c : text) {
    sum = (sum + c) & 0xFFFF;
    sum = (sum & 0xFF) ^ (sum >> 8);
  }
  return static_cast<uint8_t>(sum);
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

  bool Feed(std::string_view bytes, std::string* out) override {
    if (streaming_) return true;
    in_.append(bytes);
    for (;;) {
      size_t start = in_.find(kStx);
      if (start == std::string::npos) {
        in_.clear();
        scanned_ = 0;
        return true;
      }
      if (start > 0) {
        in_.erase(0, start);
        scanned_ = 0;
      }
      if (in_.size() < 2) return true;
      size_t length = 0;  // of the whole command, 0 while incomplete
      switch (in_[1]) {
        case 'V':
        case 'D':
          length = 2;
          break;
        case 'r':
          if (in_.size() < 7) return true;
          if (in_.compare(0, 7, "\x02reboot") != 0) {
            in_.erase(0, 1);
            continue;
          }
          length = 7;
          break;
        default: {
          // A staging frame arrives in many reads: look for its end only
          // in what came since the last look.
          size_t end = in_.find(kEtx, std::max<size_t>(scanned_, 1));
          if (end == std::string::npos) {
            scanned_ = in_.size();
            return true;
          }
          length = end + 1;
        }
      }
      std::string command = in_.substr(0, length);
      in_.erase(0, length);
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
          Handle(command, out);
      }
    }
  }

 private:
  void Handle(const std::string& command, std::string* out) {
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
    if (command == std::string("\x02reboot", 7)) {
      state.log.push_back("reboot");
      return;
    }
    // Framed commands: 0x02, text, 0x03.
    std::string text = command.substr(1, command.size() - 2);
    if (letter == 'T') {
      HandleUnitFirmware(text, out);
      return;
    }
    // The settings commands carry no checksum.
    if (HandleSetting(text, out)) return;
    // Checked commands end in the checksum of what precedes it.
    uint32_t sum = 0;
    if (text.size() < 3 || !ReadHex(std::string_view(text).substr(text.size() - 2), &sum) ||
        sum != Checksum(std::string_view(text).substr(0, text.size() - 2))) {
      ++state.badFrames;
      state.log.push_back("bad frame");
      if (letter == 'P') Reply("PNG", out);
      return;
    }
    text.resize(text.size() - 2);
    if (letter == 'W') {
      HandleWrite(text);
    } else if (letter == 'P') {
      HandleProgram(text, faults, out);
    } else {
      state.log.push_back("unknown " + text.substr(0, 1));
    }
  }

  void HandleWrite(const std::string& text) {
    DeviceState& state = runtime_.state;
    uint32_t address = 0;
    std::vector<uint8_t> data;
    const uint32_t base = StagingRamBase(runtime_.device.kind);
    if (text.size() < 9 || !ReadHex(std::string_view(text).substr(1, 8), &address) ||
        !ReadHexBytes(std::string_view(text).substr(9), &data) || address < base ||
        address - base + data.size() > kStagingRamSize) {
      state.log.push_back("bad W");
      return;
    }
    size_t offset = address - base;
    if (runtime_.ram.size() < offset + data.size()) runtime_.ram.resize(offset + data.size());
    std::memcpy(runtime_.ram.data() + offset, data.data(), data.size());
    state.log.push_back("W " + Hex(address, 8) + " " + Hex(static_cast<uint32_t>(data.size()), 4));
  }

  void HandleProgram(const std::string& text, const DeviceFaults& faults, std::string* out) {
    DeviceState& state = runtime_.state;
    uint32_t ram = 0, destination = 0, count = 0;
    const uint32_t base = StagingRamBase(runtime_.device.kind);
    if (text.size() != 25 || !ReadHex(std::string_view(text).substr(1, 8), &ram) ||
        !ReadHex(std::string_view(text).substr(9, 8), &destination) ||
        !ReadHex(std::string_view(text).substr(17, 8), &count) || ram < base ||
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
  void HandleUnitFirmware(const std::string& text, std::string* out) {
    DeviceState& state = runtime_.state;
    size_t p = text.find('P');
    uint32_t unit = 0, lines = 0;
    bool wellFormed = p != std::string::npos && p >= 3 && text.size() >= p + 9 &&
                      ReadHex(std::string_view(text).substr(p + 1, 8), &lines);
    if (wellFormed) {
      for (size_t i = 1; i < p; ++i) {
        if (text[i] < '0' || text[i] > '9') wellFormed = false;
        unit = unit * 10 + static_cast<uint32_t>(text[i] - '0');
      }
    }
    bool attached = false;
    if (wellFormed) {
      for (const AttachedUnit& u : runtime_.device.units) attached = attached || u.id == unit + 1;
      state.log.push_back("T " + text.substr(1, p - 1) + " " + Hex(lines, 8));
    } else {
      state.log.push_back("bad T");
    }
    if (!wellFormed || !attached || runtime_.device.faults.refuse) {
      out->append("\x02NG\x03");
      return;
    }
    state.unitFirmware[unit] = text.substr(p + 9);
    out->append("\x02OK\x03");
  }

  // "GSer", "SSer<baud>,<bits>,<parity>", "n<address>", "N<mac><address>":
  // answered 0x02 "GOK<settings>" 0x03 or 0x02 "<letter>OK" 0x03 (a refused
  // address 0x02 "nNG" 0x03 or "NNG"). False for a text that is none of them.
  bool HandleSetting(const std::string& text, std::string* out) {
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
      state.log.push_back(text);
      out->push_back(kStx);
      out->append("GOK").append(state.serialSettings.empty() ? device.serialSettings
                                                           : state.serialSettings);
      out->push_back(kEtx);
      return true;
    }
    if (text.compare(0, 4, "SSer") == 0) {
      state.log.push_back(text);
      state.serialSettings = text.substr(4);
      answer('S', true);
      return true;
    }
    if (text.size() == 9 && text[0] == 'n' && ReadHex(std::string_view(text).substr(1), &address)) {
      state.log.push_back("n " + text.substr(1));
      if (device.takesAddressAlone && !device.faults.refuse) state.newAddress = address;
      answer('n', device.takesAddressAlone && !device.faults.refuse);
      return true;
    }
    std::vector<uint8_t> mac;
    if (text.size() == 21 && text[0] == 'N' && ReadHexBytes(std::string_view(text).substr(1, 12), &mac) &&
        ReadHex(std::string_view(text).substr(13), &address)) {
      state.log.push_back("N " + text.substr(1, 12) + " " + text.substr(13));
      if (!device.faults.refuse) {
        state.newAddress = address;
        state.newMac = text.substr(1, 12);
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
  std::string in_;
  size_t scanned_ = 0;  // bytes of in_ known to hold no frame end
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

  bool Feed(std::string_view bytes, std::string* out) override {
    if (streaming_) return true;
    in_.append(bytes);
    for (;;) {
      if (in_.empty()) return true;
      size_t length = 0;
      switch (in_[0]) {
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
          if (in_.size() < 13) return true;
          if (!ReadHex(std::string_view(in_).substr(9, 4), &count)) {
            length = 13;
            break;
          }
          length = 13 + 2 * size_t{count};
          break;
        }
        default:
          runtime_.state.log.push_back("stray " + Hex(static_cast<uint8_t>(in_[0]), 2));
          in_.erase(0, 1);
          continue;
      }
      if (in_.size() < length) return true;
      std::string command = in_.substr(0, length);
      in_.erase(0, length);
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

 private:
  void Handle(const std::string& command, std::string* out) {
    DeviceState& state = runtime_.state;
    const bool refuse = runtime_.device.faults.refuse;
    switch (command[0]) {
      case 'A':
        state.log.push_back(command);
        if (command == "AC") open_ = true;
        return;
      case 'P':
        state.log.push_back("P");
        if (open_) state.inLoader = true;
        return;
      case 'B':
        state.log.push_back(command);
        if (open_ && command == "B00000000") state.inLoader = false;
        return;
      case 'N': {
        // "N<mac><address>": new settings for the next start.
        uint32_t address = 0;
        std::vector<uint8_t> mac;
        bool good = ReadHexBytes(std::string_view(command).substr(1, 12), &mac) &&
                    ReadHex(std::string_view(command).substr(13), &address);
        state.log.push_back(good ? "N " + command.substr(1, 12) + " " + command.substr(13) : "bad N");
        if (!good || !Ready() || refuse) {
          out->append("FAILURE!!!");
          return;
        }
        state.newAddress = address;
        state.newMac = command.substr(1, 12);
        out->append("SUCCESSFUL");
        return;
      }
      case 'E': {
        state.log.push_back(command);
        uint32_t block = 0;
        if (!Ready() || refuse || !ReadHex(std::string_view(command).substr(1), &block) || block > 15) {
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
        std::vector<uint8_t> data;
        bool good = ReadHex(std::string_view(command).substr(1, 8), &address) &&
                    ReadHex(std::string_view(command).substr(9, 4), &count) &&
                    ReadHexBytes(std::string_view(command).substr(13), &data) &&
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
        bool good = ReadHex(std::string_view(command).substr(1, 8), &ram) &&
                    ReadHex(std::string_view(command).substr(9, 8), &flash) &&
                    ReadHex(std::string_view(command).substr(17, 8), &count) && ram >= kLoaderRam &&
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
  std::string in_;
  bool open_ = false;
  bool drops_ = false;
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
