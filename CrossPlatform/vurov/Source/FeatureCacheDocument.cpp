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

// An upper bound of the element nesting that rapidxml would build from `text`: comments,
// CDATA, processing instructions and declarations are skipped as the parser skips them,
// quoted attribute values are skipped inside tags, and closing tags and "/>" lower the depth.
int nesting_upper_bound(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  size_t i = 0;
  auto skip_past = [&](std::string_view end) {
    const size_t found = text.find(end, i);
    i = found == std::string_view::npos ? text.size() : found + end.size();
  };
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      skip_past("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      skip_past("]]>");
    } else if (rest.starts_with("<?")) {
      skip_past("?>");
    } else if (rest.starts_with("<!")) {
      skip_past(">");
    } else if (rest.starts_with("</")) {
      if (depth > 0) --depth;
      skip_past(">");
    } else {
      // An opening tag; it closes itself when "/>" ends it outside quoted values.
      deepest = std::max(deepest, ++depth);
      ++i;
      char quote = 0;
      char previous = 0;
      while (i < text.size()) {
        const char c = text[i++];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          if (previous == '/') --depth;
          break;
        }
        previous = quote ? 0 : c;
      }
    }
  }
  return deepest;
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
  if (nesting_upper_bound(text) > kMaxNesting) {
    if (error) *error = "elements nested too deeply";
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
