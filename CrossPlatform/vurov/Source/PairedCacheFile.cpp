#include "CrossPlatform/vurov/Source/PairedCacheFile.h"

// rapidxml's append_attribute reads the last attribute only once the first is set; g++
// cannot see that when it inlines the call into print().
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace vurov::paired_cache {
namespace {

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the markup that starts at `at` ends (one past its last character), for the kinds
// the parser skips whole: declarations and processing instructions ("<?" to "?>"),
// comments ("<!--" to "-->"), CDATA ("<![CDATA[" to "]]>"), the document type
// ("<!DOCTYPE" and a space, to the ">" outside its brackets) and any other "<!" (to the
// next ">"). Markup inside them is no element. npos when the text ends first.
size_t skipped_markup_end(const std::string& text, size_t at) {
  const auto until = [&](const char* terminator, size_t from) {
    const size_t found = text.find(terminator, from);
    return found == std::string::npos ? found : found + std::strlen(terminator);
  };
  if (text.compare(at, 2, "<?") == 0) return until("?>", at + 2);
  if (text.compare(at, 4, "<!--") == 0) return until("-->", at + 4);
  if (text.compare(at, 9, "<![CDATA[") == 0) return until("]]>", at + 9);
  if (text.compare(at, 9, "<!DOCTYPE") == 0 && at + 9 < text.size() && is_xml_space(text[at + 9])) {
    int brackets = 0;
    for (size_t end = at + 10; end < text.size(); ++end) {
      if (text[end] == '[') ++brackets;
      if (text[end] == ']' && brackets > 0) --brackets;
      if (text[end] == '>' && brackets == 0) return end + 1;
    }
    return std::string::npos;
  }
  return until(">", at + 2);
}

// The parser's character classes: an element name runs to white space, '/', '>', '?' or
// the end; an attribute name also stops at '<', '=' and '!'.
bool ends_element_name(char c) { return is_xml_space(c) || c == '/' || c == '>' || c == '?' || c == '\0'; }
bool ends_attribute_name(char c) { return ends_element_name(c) || c == '<' || c == '=' || c == '!'; }

// One past the '>' of the opening tag whose name starts at `at`, or npos where the parser
// would refuse the tag (no name, an attribute without "=" and a quoted value, no '>').
size_t opening_tag_end(const std::string& text, size_t at) {
  const size_t size = text.size();
  const auto skip_space = [&] {
    while (at < size && is_xml_space(text[at])) ++at;
  };
  const size_t name = at;
  while (at < size && !ends_element_name(text[at])) ++at;
  if (at == name) return std::string::npos;
  for (;;) {
    skip_space();
    if (at >= size || ends_attribute_name(text[at])) break;
    while (at < size && !ends_attribute_name(text[at])) ++at;
    skip_space();
    if (at >= size || text[at] != '=') return std::string::npos;
    ++at;
    skip_space();
    if (at >= size || (text[at] != '"' && text[at] != '\'')) return std::string::npos;
    const size_t close = text.find(text[at], at + 1);
    if (close == std::string::npos) return std::string::npos;
    at = close + 1;
  }
  if (at < size && text[at] == '>') return at + 1;
  if (at + 1 < size && text[at] == '/' && text[at + 1] == '>') return at + 2;
  return std::string::npos;
}

// The deepest element nesting of an XML text, counted without parsing it as the parser
// reads it: markup the parser skips counts for nothing, and a closing tag never takes
// the count below the top level. Stops counting once `limit` is passed.
int nesting_depth(const std::string& text, int limit) {
  int depth = 0, deepest = 0;
  for (size_t at = text.find('<'); at != std::string::npos && at + 1 < text.size(); at = text.find('<', at)) {
    const char next = text[at + 1];
    if (next == '?' || next == '!') {
      at = skipped_markup_end(text, at);
      continue;
    }
    if (next == '/') {
      if (depth > 0) --depth;
      ++at;
      continue;
    }
    // An opening tag, read as the parser reads it: a quote is part of a name and opens a
    // value only after an attribute's "="; "/>" closes the element at once. Where the
    // parser would stop with an error, nothing after it is ever parsed.
    const size_t end = opening_tag_end(text, at + 1);
    if (end == std::string::npos) return deepest;
    const bool selfClosed = text[end - 2] == '/';
    if (!selfClosed && ++depth > deepest) deepest = depth;
    if (selfClosed && depth + 1 > deepest) deepest = depth + 1;
    if (deepest > limit) return deepest;
    at = end;
  }
  return deepest;
}

std::optional<std::string> attribute(rapidxml::xml_node<>* node, const char* name) {
  rapidxml::xml_attribute<>* found = node->first_attribute(name);
  if (!found) return std::nullopt;
  return std::string(found->value(), found->value_size());
}

}  // namespace

const char* interface_name(BusType bus_type, bool ravlo) {
  if (bus_type != BusType::BLE) return "bluetooth";
  return ravlo ? "ravlo" : "blevextor";
}

std::string pid_text(int32_t pid) {
  static const char kDigits[] = "0123456789ABCDEF";
  uint32_t value = static_cast<uint32_t>(pid);
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return text;
}

std::optional<int32_t> parse_pid(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(start, &end, 16);
  if (end == start || errno == ERANGE) return std::nullopt;
  return static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFFull));
}

std::string print(const std::vector<Record>& records) {
  rapidxml::xml_document<> document;
  auto* declaration = document.allocate_node(rapidxml::node_declaration);
  declaration->append_attribute(document.allocate_attribute("version", "1.0"));
  declaration->append_attribute(document.allocate_attribute("encoding", "utf-8"));
  document.append_node(declaration);
  auto* root = document.allocate_node(rapidxml::node_element, "devices");
  document.append_node(root);
  for (const auto& record : records) {
    auto* device = document.allocate_node(rapidxml::node_element, "device");
    const std::pair<const char*, const std::string*> attributes[] = {{"path", &record.path},
                                                                     {"pid", &record.pid},
                                                                     {"name", &record.name},
                                                                     {"radio", &record.radio},
                                                                     {"interface", &record.interface}};
    for (const auto& [name, value] : attributes)
      device->append_attribute(
          document.allocate_attribute(name, document.allocate_string(value->c_str(), value->size() + 1), 0, value->size()));
    root->append_node(device);
  }
  std::string text;
  rapidxml::print(std::back_inserter(text), document);
  return text;
}

Parsed parse(std::string text) {
  Parsed parsed;
  if (text.size() > kMaxFileSize) {
    parsed.failure = "larger than 1 MiB";
    return parsed;
  }
  if (nesting_depth(text, kMaxDepth) > kMaxDepth) {
    parsed.failure = "nested deeper than 8 levels";
    return parsed;
  }
  text.push_back('\0');
  rapidxml::xml_document<> document;
  try {
    document.parse<0>(text.data());
  } catch (const rapidxml::parse_error& e) {
    parsed.failure = std::string("not well-formed: ") + e.what();
    return parsed;
  }
  rapidxml::xml_node<>* root = document.first_node("devices");
  if (!root) return parsed;
  std::vector<Record> complete;
  for (rapidxml::xml_node<>* node = root->first_node("device"); node; node = node->next_sibling()) {
    ReadRecord record;
    record.path = attribute(node, "path");
    record.pid = attribute(node, "pid");
    record.name = attribute(node, "name");
    record.radio = attribute(node, "radio");
    record.interface = attribute(node, "interface");
    if (record.complete())
      complete.push_back({*record.path, *record.pid, *record.name, *record.radio, *record.interface});
    parsed.records.push_back(std::move(record));
  }
  // A value may hold raw what the printer writes as an entity of up to six characters:
  // the parser lets '<' and an '&' that starts no entity through, and a value holding
  // both quotes is written with every single quote escaped. Records read from a small
  // file could print into one the next start refuses as too large, losing them all
  // then; what is read here can be written back and read again.
  if (print(complete).size() > kMaxFileSize) {
    parsed.records.clear();
    parsed.failure = "larger than 1 MiB when written again";
  }
  return parsed;
}

}  // namespace vurov::paired_cache
