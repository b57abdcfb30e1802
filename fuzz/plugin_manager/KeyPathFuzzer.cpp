// Key paths over manifest JSON, both as outside text: the first line of the input holds the
// steps (separated by "|"), the rest a manifest. A walk answers or raises the JSON helpers'
// exception, never crashes; found is only set when a value came back.

#include <rapidjson/error/en.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CrossPlatform/plugin_manager/src/ManifestKeyPath.h"

using namespace Corvane::RapidJsonUtils;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = input.find('\n');
  if (lineEnd == std::string::npos) return 0;
  KeyPath path;
  for (std::size_t start = 0; start <= lineEnd;) {
    const std::size_t end = std::min(input.find('|', start), lineEnd);
    path.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  RapidJsonDoc document;
  // Iterative parsing: deep nesting cannot exhaust the stack.
  document.Wrapped().Parse<rapidjson::kParseIterativeFlag>(input.c_str() + lineEnd + 1, size - lineEnd - 1);
  if (document.Wrapped().HasParseError()) return 0;
  for (int kind = 0; kind < 3; ++kind) {
    bool found = false;
    try {
      if (kind == 0) stringValueFromJsonDocument(document, path, found);
      if (kind == 1) intValueFromJsonDocument(document, path, found);
      if (kind == 2) boolValueFromJsonDocument(document, path, found);
    } catch (const Exception&) {
    }
    for (const std::string& step : path) {
      bool matched = false;
      try {
        JsonValueMatchingPredicate(RapidJsonValue(&document.Wrapped(), false), step, matched);
      } catch (const Exception&) {
        if (matched) std::abort();
      }
    }
  }
  return 0;
}
