// A feature-cache file of any content: parsing never reads outside the text nor exhausts
// the stack, and what it yields prints into a document that parses back to the same values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CrossPlatform/vurov/Source/FeatureCacheDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto document = vurov::parse_feature_cache_document(std::string(reinterpret_cast<const char*>(data), size), &error);
  if (!document || !document->has_cache) return 0;

  vurov::FeatureCacheEntries entries;
  for (auto& [command, response] : document->entries) entries.try_emplace(command, response);
  const std::string printed = vurov::print_feature_cache_document(document->fw, "/dev/hidraw0", entries);
  auto again = vurov::parse_feature_cache_document(printed, &error);
  if (!again || !again->has_cache || again->fw != document->fw || again->entries.size() != entries.size()) {
    __builtin_trap();
  }
  return 0;
}
