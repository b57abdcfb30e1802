#pragma once
// What every gesture log the writer makes must be for any XML reader: well-formed UTF-8 of
// characters XML allows (no other control characters than tab and line ends, no
// surrogates, U+FFFE or U+FFFF), parsed without error, no element naming an attribute
// twice. A fuzzer aborts on the first log that is not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace touchlogfuzz {

[[noreturn]] inline void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "gesture log not well formed: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void checkCharacters(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') fail("control character", text.substr(i, 16));
      ++i;
      continue;
    }
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) fail("broken UTF-8", text.substr(i, 16));
    uint32_t point = c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) fail("broken UTF-8", text.substr(i, 16));
      point = point << 6 | (next & 0x3F);
    }
    constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kShortest[length] || point > 0x10FFFF) fail("overlong or past U+10FFFF", text.substr(i, 16));
    if ((point >= 0xD800 && point < 0xE000) || point == 0xFFFE || point == 0xFFFF)
      fail("no XML character", text.substr(i, 16));
    i += length;
  }
}

inline void checkAttributes(const pugi::xml_node& node) {
  for (auto child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    std::set<std::string_view> names;
    for (auto a = child.first_attribute(); a; a = a.next_attribute())
      if (!names.insert(a.name()).second) fail("attribute named twice", a.name());
    checkAttributes(child);
  }
}

inline void checkLog(std::string_view text) {
  checkCharacters(text);
  pugi::xml_document document;
  const auto result = document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) fail(result.description(), text.substr(result.offset, 64));
  if (std::string_view(document.document_element().name()) != "source") fail("root element", document.document_element().name());
  checkAttributes(document);
}

}  // namespace touchlogfuzz
