// Any text as a path: the lexical fold never climbs above the root of an absolute path, and
// folding a folded path changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CrossPlatform/plugin_manager/src/PluginPaths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const std::string folded = normalizePath(path);
  if (!path.empty() && path.front() == '/' && (folded.empty() || folded.front() != '/')) std::abort();
  // "." folds to the empty text (and the empty text to "."): every other result is a fixed point.
  if (!folded.empty() && folded != "." && normalizePath(folded) != folded) std::abort();
  split(path, "/.");
  return 0;
}
