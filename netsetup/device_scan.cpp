#include "netsetup/device_scan.h"

#include <cstdio>
#include <cstring>

#include "platform/diagnostics.h"
#include "platform/ipv4.h"

namespace wistra {

namespace {

constexpr uint8_t kStx = 0x02;

struct Tag {
  std::string_view text;
  DeviceKind kind;
};

// Checked in this order; the fields start right after the tag.
constexpr Tag kTags[] = {
    {"QEX", DeviceKind::Qex},
    {"HARVA8x8", DeviceKind::Harva},
    {"MIREL", DeviceKind::Kv41},
};

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads "%d.%d.%d.%d:%02X-%02X-%02X-%02X-%02X-%02X" field by field, stopping
// at the first field that does not match and keeping those read before it.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  // A decimal number; saturates rather than overflowing.
  bool Decimal(int64_t* out) {
    SkipSpace();
    size_t i = pos_;
    bool negative = false;
    if (i < text_.size() && (text_[i] == '-' || text_[i] == '+')) negative = text_[i++] == '-';
    size_t first = i;
    int64_t value = 0;
    while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') {
      if (value < (int64_t{1} << 40)) value = value * 10 + (text_[i] - '0');
      ++i;
    }
    if (i == first) return false;
    *out = negative ? -value : value;
    pos_ = i;
    return true;
  }

  // One or two hexadecimal digits.
  bool Hex2(uint8_t* out) {
    SkipSpace();
    unsigned value = 0;
    size_t i = pos_;
    while (i < text_.size() && i - pos_ < 2 && HexDigit(text_[i]) >= 0) {
      value = value * 16 + static_cast<unsigned>(HexDigit(text_[i]));
      ++i;
    }
    if (i == pos_) return false;
    *out = static_cast<uint8_t>(value);
    pos_ = i;
    return true;
  }

  bool Literal(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// False only for an octet that was read but cannot be one: shifted into the
// address it would run into the neighbouring octets.
bool ReadFields(std::string_view text, DeviceRow* row) {
  FieldReader reader(text);
  int64_t octets[4] = {};
  uint8_t mac[6] = {};
  for (int i = 0; i < 4; ++i) {
    if ((i > 0 && !reader.Literal('.')) || !reader.Decimal(&octets[i])) break;
    if (octets[i] < 0 || octets[i] > 255) return false;
  }
  if (reader.Literal(':')) {
    for (int i = 0; i < 6; ++i) {
      if ((i > 0 && !reader.Literal('-')) || !reader.Hex2(&mac[i])) break;
    }
  }
  row->address = Ipv4(static_cast<uint32_t>(octets[0]), static_cast<uint32_t>(octets[1]),
                      static_cast<uint32_t>(octets[2]), static_cast<uint32_t>(octets[3]));
  char text12[13];
  std::snprintf(text12, sizeof text12, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
  row->mac = text12;
  return true;
}

}  // namespace

std::optional<DeviceRow> ParseScanReply(std::span<const uint8_t> datagram) {
  if (datagram.empty() || datagram[0] != kStx) return std::nullopt;
  const size_t rest = datagram.size() - 1;
  const char* bytes = reinterpret_cast<const char*>(datagram.data());
  for (const Tag& tag : kTags) {
    if (rest < tag.text.size() || std::memcmp(bytes + 1, tag.text.data(), tag.text.size()) != 0) {
      continue;
    }
    // The fields are text: they end at the datagram's end or its first NUL.
    std::string_view fields(bytes + 1 + tag.text.size(), rest - tag.text.size());
    fields = fields.substr(0, fields.find('\0'));
    DeviceRow row;
    row.kind = tag.kind;
    if (!ReadFields(fields, &row)) return std::nullopt;
    return row;
  }
  return std::nullopt;
}

std::string TypeText(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Qex:
      return "QEX";
    case DeviceKind::Kv41:
      return "KV-41";
    case DeviceKind::Harva:
      return "TZ4100K";
  }
  return {};
}

std::string AddressText(uint32_t address) { return FormatIpv4(address); }

std::string MacColumnText(const std::string& mac) {
  std::string text;
  for (size_t i = 0; i < mac.size(); i += 2) {
    if (i > 0) text.push_back('-');
    text.append(mac, i, 2);
  }
  return text;
}

bool ForEachScanTarget(const LocalInterface& itf, const std::function<void(uint32_t)>& target) {
  if (itf.netmask < 0xFF000000u) {
    DiagnosticLog("Interface %s (%s mask %s) not swept: its subnet is wider than /8",
                  itf.name.c_str(), FormatIpv4(itf.address).c_str(),
                  FormatIpv4(itf.netmask).c_str());
    return false;
  }
  auto range = [&](int shift, uint32_t* first, uint32_t* last) {
    if (((itf.netmask >> shift) & 0xFFu) == 0xFFu) {
      *first = *last = (itf.address >> shift) & 0xFFu;
    } else {
      *first = 0;
      *last = 255;
    }
  };
  uint32_t bFirst, bLast, cFirst, cLast;
  range(16, &bFirst, &bLast);
  range(8, &cFirst, &cLast);
  for (uint32_t b = bFirst; b <= bLast; ++b) {
    for (uint32_t c = cFirst; c <= cLast; ++c) target(Ipv4(itf.address >> 24, b, c, 255));
  }
  return true;
}

void SendScanRequests(const std::vector<LocalInterface>& interfaces, const DatagramSend& send,
                      uint16_t port) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(ScanRequest.data());
  const std::span<const uint8_t> request(bytes, ScanRequest.size());
  for (const LocalInterface& itf : interfaces) {
    if (!itf.up || itf.loopback) continue;
    ForEachScanTarget(itf, [&](uint32_t address) { send(address, port, request); });
  }
}

}  // namespace wistra
