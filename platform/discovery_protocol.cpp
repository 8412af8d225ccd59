#include "platform/discovery_protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/diagnostics.h"
#include "platform/ipv4.h"

namespace {

constexpr uint8_t kStx = 0x02;
constexpr std::string_view kBlanks = " \t";

struct TagText {
  std::string_view text;
  DeviceTypeTag tag;
};

// The reply's fields start right after its tag.
constexpr TagText kTagTexts[] = {
    {"QEX", DeviceTypeTag::Qex},
    {"HARVA8x8", DeviceTypeTag::Harva},
    {"XEQ", DeviceTypeTag::AttachedUnitList},
    {"MIREL", DeviceTypeTag::Mirel},
};

// The datagram's bytes from `offset` on as the text the reply fields are read
// from: a bounded copy that ends at the first NUL, as text on the wire does.
std::string TextFrom(std::span<const uint8_t> datagram, size_t offset, size_t end) {
  if (end > datagram.size()) end = datagram.size();
  if (offset >= end) return {};
  const char* begin = reinterpret_cast<const char*>(datagram.data()) + offset;
  size_t length = end - offset;
  const void* nul = std::memchr(begin, '\0', length);
  if (nul) length = static_cast<size_t>(static_cast<const char*>(nul) - begin);
  return std::string(begin, length);
}

bool TagIs(std::span<const uint8_t> datagram, std::string_view tag) {
  // Compared only when the datagram holds every byte of the tag.
  return datagram.size() - 1 >= tag.size() &&
         std::memcmp(datagram.data() + 1, tag.data(), tag.size()) == 0;
}

// Reads "%d.%d.%d.%d:%02X-%02X-%02X-%02X-%02X-%02X" the way the devices'
// peers always have: fields in order, stopping at the first that does not
// match, the fields read so far kept. Numbers saturate instead of
// overflowing.
class ReplyFieldReader {
 public:
  explicit ReplyFieldReader(std::string_view text) : text_(text) {}

  bool Decimal(int32_t* out) {
    SkipSpace();
    size_t i = pos_;
    bool negative = false;
    if (i < text_.size() && (text_[i] == '-' || text_[i] == '+')) {
      negative = text_[i] == '-';
      ++i;
    }
    size_t digits = i;
    int64_t value = 0;
    while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9') {
      if (value <= INT32_MAX) value = value * 10 + (text_[i] - '0');
      ++i;
    }
    if (i == digits) return false;
    if (value > INT32_MAX) value = static_cast<int64_t>(INT32_MAX) + (negative ? 1 : 0);
    *out = static_cast<int32_t>(negative ? -value : value);
    pos_ = i;
    return true;
  }

  bool Hex2(uint8_t* out) {
    SkipSpace();
    unsigned value = 0;
    size_t i = pos_;
    while (i < text_.size() && i - pos_ < 2) {
      int digit = HexDigit(text_[i]);
      if (digit < 0) break;
      value = value * 16 + static_cast<unsigned>(digit);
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
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || (text_[pos_] >= '\t' && text_[pos_] <= '\r'))) {
      ++pos_;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// A field that does not match ends the reading: a MAC address after a short
// address is not read.
void ReadAddress(std::string_view text, DiscoveryReply* reply) {
  ReplyFieldReader reader(text);
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !reader.Literal('.')) return;
    if (!reader.Decimal(&reply->address[i])) return;
  }
  if (!reader.Literal(':')) return;
  for (int i = 0; i < 6; ++i) {
    if (i > 0 && !reader.Literal('-')) return;
    if (!reader.Hex2(&reply->mac[i])) return;
  }
}

std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The KV-41 version in the tail: ":v1.20" gives "v1.20", ":build  42" gives
// "build_42".
std::optional<std::string> MirelVersion(std::string_view text) {
  size_t v = text.find(":v");
  if (v != std::string_view::npos && v > 0) return std::string(text.substr(v + 1));
  size_t build = text.find(":build");
  if (build != std::string_view::npos) {
    return "build_" + std::string(Trim(text.substr(build + 6)));
  }
  return std::nullopt;
}

// The entries of an AttachedUnitListReply: after the colon between address
// and MAC, each entry is a colon, the unit ID, any text and a quoted text with
// the version somewhere inside it. The walk ends at the first entry without
// quotes or without a dot.
std::vector<AttachedUnit> AttachedUnits(std::string_view text) {
  std::vector<AttachedUnit> units;
  size_t i = text.find(':');
  if (i == std::string_view::npos || i == 0) return units;
  for (;;) {
    i = text.find(':', i + 1);
    if (i == std::string_view::npos) break;

    size_t p = i + 1;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    uint64_t id = 0;
    while (p < text.size() && IsDigit(text[p])) {
      id = id * 10 + static_cast<uint64_t>(text[p] - '0');
      if (id > UINT32_MAX) id = UINT32_MAX;
      ++p;
    }

    size_t open = text.find('\'', i);
    if (open == std::string_view::npos) break;
    size_t close = text.find('\'', open + 1);
    if (close == std::string_view::npos) break;
    std::string_view quoted = text.substr(open + 1, close - open - 1);
    size_t dot = quoted.find('.');
    if (dot == std::string_view::npos) break;
    size_t start = dot;
    while (start > 0 && IsDigit(quoted[start - 1])) --start;
    size_t end = dot + 1;
    while (end < quoted.size() && IsDigit(quoted[end])) ++end;

    units.push_back({static_cast<uint32_t>(id), std::string(quoted.substr(start, end - start))});
    i += 1;
  }
  return units;
}

}  // namespace

std::string DiscoveryReply::AddressText() const {
  char text[48];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(address[0]),
                static_cast<int>(address[1]), static_cast<int>(address[2]),
                static_cast<int>(address[3]));
  return text;
}

std::optional<DiscoveryReply> ParseDiscoveryReply(std::span<const uint8_t> datagram,
                                                  std::span<const DeviceTypeTag> accepted) {
  if (datagram.empty() || datagram[0] != kStx) return std::nullopt;
  for (const TagText& tag : kTagTexts) {
    if (!TagIs(datagram, tag.text)) continue;
    if (std::find(accepted.begin(), accepted.end(), tag.tag) == accepted.end()) return std::nullopt;
    const size_t fields = 1 + tag.text.size();
    DiscoveryReply reply;
    reply.tag = tag.tag;
    std::string text = TextFrom(datagram, fields, datagram.size());
    ReadAddress(text, &reply);
    if (tag.tag == DeviceTypeTag::AttachedUnitList) reply.units = AttachedUnits(text);
    if (tag.tag == DeviceTypeTag::Mirel) {
      // The datagram's last byte ends the tail and is not part of the version.
      reply.version = MirelVersion(TextFrom(datagram, fields, datagram.size() - 1));
    }
    return reply;
  }
  return std::nullopt;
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
  uint32_t a = itf.address >> 24;
  uint32_t bFirst, bLast, cFirst, cLast;
  range(16, &bFirst, &bLast);
  range(8, &cFirst, &cLast);
  for (uint32_t b = bFirst; b <= bLast; ++b) {
    for (uint32_t c = cFirst; c <= cLast; ++c) target(Ipv4(a, b, c, 255));
  }
  return true;
}

void SendScanRequests(const InterfaceLister& lister, const DatagramSend& send, uint16_t port) {
  const std::span<const uint8_t> request(reinterpret_cast<const uint8_t*>(ScanRequest.data()),
                                         ScanRequest.size());
  for (const LocalInterface& itf : lister()) {
    if (!itf.up || itf.loopback) continue;
    ForEachScanTarget(itf, [&](uint32_t address) { send(address, port, request); });
  }
}
