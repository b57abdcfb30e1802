#include "CrossPlatform/vurov/Source/FeatureCacheDocument.h"

// rapidxml's inlined node constructors trip g++'s uninitialised-use analysis.
#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <rapidxml/rapidxml.hpp>
#include <rapidxml/rapidxml_print.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "CrossPlatform/vurov/Source/HexText.h"

namespace vurov {
namespace {

// A cache file is two levels deep. The parser descends recursively, so a hostile file of
// deeply nested elements would exhaust the stack: such a text is refused before parsing.
constexpr int kMaxNesting = 32;

// What the pre-scan found: the deepest element nesting the parser would reach, or a reason
// to refuse the text outright.
struct NestingScan {
  int deepest = 0;
  const char* refusal = nullptr;
};

// Walks `text` with the same lexical rules (and character tables) that rapidxml's parse<0>
// applies, without building anything, and gives the deepest element nesting it reaches. Where
// the text breaks those rules the walk stops: the parser throws at that same point, so it
// never goes deeper than the walk saw. A DOCTYPE, which a cache file never holds, is refused
// (its internal subset has its own bracket rules that would hide closing tags).
NestingScan scan_nesting(std::string_view text) {
  using Tables = rapidxml::internal::lookup_tables<0>;
  // rapidxml reads a NUL-terminated text: the first NUL ends it.
  text = text.substr(0, text.find('\0'));
  const auto at = [&](size_t i) -> unsigned char {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  const auto is_whitespace = [&](size_t i) { return Tables::lookup_whitespace[at(i)] != 0; };
  const auto is_name = [&](size_t i) { return Tables::lookup_node_name[at(i)] != 0; };
  const auto is_attribute_name = [&](size_t i) { return Tables::lookup_attribute_name[at(i)] != 0; };
  const auto starts = [&](size_t i, std::string_view what) { return text.substr(std::min(i, text.size())).starts_with(what); };

  NestingScan scan;
  size_t i = 0;
  // Moves `i` past the next `end`; false when the text ends first (the parser throws there).
  const auto skip_past = [&](std::string_view end) {
    const size_t found = text.find(end, i);
    if (found == std::string_view::npos) return false;
    i = found + end.size();
    return true;
  };
  const auto skip_whitespace = [&] {
    while (is_whitespace(i)) ++i;
  };

  if (starts(0, "\xEF\xBB\xBF")) i = 3;
  int depth = 0;
  for (;;) {
    skip_whitespace();
    if (i >= text.size()) return scan;
    if (at(i) != '<') {
      // Character data inside an element runs to the next tag; at the top it is an error.
      if (depth == 0) return scan;
      while (i < text.size() && at(i) != '<') ++i;
      continue;
    }
    if (depth > 0 && at(i + 1) == '/') {
      i += 2;
      while (is_name(i)) ++i;
      skip_whitespace();
      if (at(i) != '>') return scan;
      ++i;
      --depth;
      continue;
    }
    ++i;
    if (at(i) == '?') {
      ++i;
      if (!skip_past("?>")) return scan;
    } else if (at(i) == '!') {
      if (starts(i, "!--")) {
        i += 3;
        if (!skip_past("-->")) return scan;
      } else if (starts(i, "![CDATA[")) {
        i += 8;
        if (!skip_past("]]>")) return scan;
      } else if (starts(i, "!DOCTYPE") && is_whitespace(i + 8)) {
        scan.refusal = "a DOCTYPE, which a cache file never holds";
        return scan;
      } else if (!skip_past(">")) {
        return scan;
      }
    } else {
      // An element: its name, then attributes of the form name = 'value' or "value".
      const size_t name = i;
      while (is_name(i)) ++i;
      if (i == name) return scan;
      skip_whitespace();
      while (is_attribute_name(i)) {
        while (is_attribute_name(i)) ++i;
        skip_whitespace();
        if (at(i) != '=') return scan;
        ++i;
        skip_whitespace();
        const char quote = static_cast<char>(at(i));
        if (quote != '\'' && quote != '"') return scan;
        ++i;
        const size_t close = text.find(quote, i);
        if (close == std::string_view::npos) return scan;
        i = close + 1;
        skip_whitespace();
      }
      if (at(i) == '>') {
        ++i;
        scan.deepest = std::max(scan.deepest, ++depth);
        if (depth > kMaxNesting) return scan;
      } else if (at(i) == '/' && at(i + 1) == '>') {
        i += 2;
      } else {
        return scan;
      }
    }
  }
}

// The value as the C text that it is: a character reference to NUL (&#0;) ends it.
std::string attribute_value(const rapidxml::xml_base<>* attribute) {
  return std::string(attribute->value(), ::strnlen(attribute->value(), attribute->value_size()));
}

}  // namespace

std::string print_feature_cache_document(const std::string& fw, const std::string& path,
                                         const FeatureCacheEntries& entries) {
  rapidxml::xml_document<> document;
  auto* declaration = document.allocate_node(rapidxml::node_declaration);
  declaration->append_attribute(document.allocate_attribute("version", "1.0"));
  declaration->append_attribute(document.allocate_attribute("encoding", "utf-8"));
  document.append_node(declaration);

  auto* root = document.allocate_node(rapidxml::node_element, "cache");
  root->append_attribute(document.allocate_attribute("fw", document.allocate_string(fw.c_str(), fw.size() + 1)));
  root->append_attribute(
      document.allocate_attribute("path", document.allocate_string(path.c_str(), path.size() + 1)));
  document.append_node(root);

  for (const auto& [command, response] : entries) {
    const std::string cmd = toHex(command);
    const std::string rsp = toHex(response);
    auto* node = document.allocate_node(rapidxml::node_element, "command");
    node->append_attribute(
        document.allocate_attribute("cmd", document.allocate_string(cmd.c_str(), cmd.size() + 1)));
    node->append_attribute(
        document.allocate_attribute("rsp", document.allocate_string(rsp.c_str(), rsp.size() + 1)));
    root->append_node(node);
  }

  std::string text;
  rapidxml::print(std::back_inserter(text), document);
  return text;
}

std::optional<FeatureCacheDocument> parse_feature_cache_document(std::string text, std::string* error) {
  const NestingScan scan = scan_nesting(text);
  if (scan.refusal || scan.deepest > kMaxNesting) {
    if (error) *error = scan.refusal ? scan.refusal : "elements nested too deeply";
    return std::nullopt;
  }
  text.push_back('\0');
  rapidxml::xml_document<> document;
  try {
    document.parse<0>(text.data());
  } catch (const rapidxml::parse_error& e) {
    if (error) {
      const char* where = e.where<char>();
      const bool inside = where >= text.data() && where <= text.data() + text.size();
      *error = std::string(e.what()) + " at offset " +
               (inside ? std::to_string(where - text.data()) : std::string("?"));
    }
    return std::nullopt;
  }

  FeatureCacheDocument result;
  const rapidxml::xml_node<>* root = document.first_node("cache");
  if (!root) return result;
  result.has_cache = true;
  if (const auto* fw = root->first_attribute("fw")) result.fw = attribute_value(fw);

  for (const rapidxml::xml_node<>* node = root->first_node("command"); node; node = node->next_sibling()) {
    const auto* cmd = node->first_attribute("cmd");
    const auto* rsp = node->first_attribute("rsp");
    if (!cmd || !rsp) continue;
    result.entries.emplace_back(toBin(attribute_value(cmd)), toBin(attribute_value(rsp)));
  }
  return result;
}

}  // namespace vurov
