#pragma once
// The XML document of a feature-cache file:
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <cache fw="<firmware text>" path="<device path>">
//   	<command cmd="<command, hex>" rsp="<response, hex>"/>
//   </cache>
//
// printed by rapidxml's printer in its default layout (one node per line, tab indents,
// self-closing empty elements, a final empty line) and parsed by rapidxml in place.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

using FeatureCacheEntries = std::map<std::vector<Byte>, std::vector<Byte>>;

struct FeatureCacheDocument {
  // False when the document has no top-level `cache` element (nothing to load).
  bool has_cache = false;
  // The root's `fw` attribute; empty when missing.
  std::string fw;
  // The usable entries in file order: candidates with both `cmd` and `rsp`.
  std::vector<std::pair<std::vector<Byte>, std::vector<Byte>>> entries;
};

// The document text for these values, entries in ascending key order.
std::string print_feature_cache_document(const std::string& fw, const std::string& path,
                                         const FeatureCacheEntries& entries);

// Parses a document; nullopt with `error` set when the text is not well-formed XML (or is
// nested deeper than any cache file).
std::optional<FeatureCacheDocument> parse_feature_cache_document(std::string text, std::string* error);

}  // namespace vurov
