#include "netsetup/stored_network.h"

#include <pugixml.hpp>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "netsetup/address_dialog_model.h"
#include "platform/replacing_file.h"

namespace wistra {

namespace {

constexpr const char* kElementPath[] = {"Settings", "IPAddress", "NetworkAddress"};

// Comments, processing instructions and the layout are kept, so that a save
// changes nothing but the element's text.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_doctype | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_ws_pcdata;

// Loads the file and finds the value element: at each level the first node
// with the wanted name, compared exactly.
bool LoadValueElement(const std::string& path, pugi::xml_document* document,
                      pugi::xml_encoding* encoding, pugi::xml_node* value) {
  pugi::xml_parse_result result = document->load_file(path.c_str(), kParseOptions);
  if (!result) return false;
  if (encoding) *encoding = result.encoding;
  pugi::xml_node node = *document;
  for (const char* name : kElementPath) {
    node = node.child(name);
    if (!node) return false;
  }
  *value = node;
  return true;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// All the element's character data in document order, without the white
// space around it.
std::string ElementText(const pugi::xml_node& element) {
  std::string text;
  for (pugi::xml_node node = element.first_child(); node;) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != element && !node.next_sibling()) node = node.parent();
    if (!node || node == element) break;
    node = node.next_sibling();
  }
  size_t first = 0;
  while (first < text.size() && IsXmlSpace(text[first])) ++first;
  size_t last = text.size();
  while (last > first && IsXmlSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The octets of the text as the file keeps them; false for a part that is
// not a number from 0 to 255.
bool ParseNetworkText(std::string_view text, uint32_t* network, uint32_t* mask) {
  uint32_t net = 0;
  uint32_t bits = 0;
  int parts = 0;
  size_t pos = 0;
  while (parts < 4 && pos < text.size()) {
    size_t end = text.find('.', pos);
    if (end == std::string_view::npos) end = text.size();
    uint32_t value = 0;
    for (size_t i = pos; i < end; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + static_cast<uint32_t>(text[i] - '0');
      // Above 255 the excess would run into the neighbouring octet.
      if (value > 255) return false;
    }
    net = (net << 8) | value;
    bits = (bits << 8) | 0xFFu;
    ++parts;
    pos = end + 1;
  }
  for (; parts < 4; ++parts) {
    net <<= 8;
    bits <<= 8;
  }
  *network = net;
  *mask = bits;
  return true;
}

std::string NetworkText(uint32_t network, uint32_t mask) {
  std::string text;
  while (mask != 0) {
    if (!text.empty()) text.push_back('.');
    text.append(std::to_string(network >> 24));
    network <<= 8;
    mask <<= 8;
  }
  return text;
}

class StringWriter : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
  std::string text;
};

}  // namespace

std::optional<std::string> GetSettingsPath(const std::string& modulePath) {
  if (modulePath.empty()) return std::nullopt;
  std::filesystem::path folder = std::filesystem::path(modulePath).parent_path();
  return (folder / kSettingsFileName).string();
}

bool ReadStoredNetwork(const std::string& path, uint32_t* network, uint32_t* mask) {
  pugi::xml_document document;
  pugi::xml_node value;
  if (!LoadValueElement(path, &document, nullptr, &value)) return false;
  return ParseNetworkText(ElementText(value), network, mask);
}

bool WriteStoredNetwork(const std::string& path, uint32_t network, uint32_t mask) {
  pugi::xml_document document;
  pugi::xml_encoding encoding = pugi::encoding_utf8;
  pugi::xml_node value;
  if (!LoadValueElement(path, &document, &encoding, &value)) return false;
  while (value.first_child()) value.remove_child(value.first_child());
  value.append_child(pugi::node_pcdata).set_value(NetworkText(network, mask).c_str());

  StringWriter writer;
  unsigned flags = pugi::format_raw;
  // Wide encodings keep their byte-order mark so that readers still know them.
  if (encoding != pugi::encoding_utf8 && encoding != pugi::encoding_latin1) {
    flags |= pugi::format_write_bom;
  }
  document.save(writer, "", flags, encoding);
  ReplacingFile file;
  return file.Create(path) && file.Write(writer.text) && file.Commit();
}

void LoadStoredNetwork(const std::string& path, uint32_t* network, uint32_t* mask) {
  uint32_t net = 0;
  uint32_t bits = 0;
  std::error_code error;
  if (!path.empty() && std::filesystem::exists(path, error) &&
      ReadStoredNetwork(path, &net, &bits)) {
    *network = net;
    *mask = bits;
    return;
  }
  *network = kDefaultStoredNetwork;
  *mask = kDefaultStoredMask;
}

}  // namespace wistra
