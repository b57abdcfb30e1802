// Three plug-in manifests (defaults, tools and info, split at NUL bytes) read for a
// mouse's plug-in profile and a thumbwheel's task data.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/assignments/plugins/PluginAssignmentData.h"
#include "Mac/Daemon/pluginmetadata/PluginMetadataReader.h"
#include "Mac/Daemon/gestures/ZoomFactorRange.h"
#include "Mac/Daemon/features/QBPluginHost.h"

// Serves up to three manifests to one metadata reader from memory and derives three results from
// it: a profile, the thumbwheel data and the zoom data for 621. Traps check that required entries
// exist and that zoom values keep their limits, however broken the manifests are.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    corv::setTraceSink([](std::string_view, int, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  std::size_t start = 0;
  // At most two splits, so the last part keeps any further NULs: a, b, c, d joined by NULs give
  // "a", "b" and "c NUL d".
  for (int i = 0; i < 2; ++i) {
    const std::size_t split = input.find('\0', start);
    if (split == std::string::npos) break;
    parts.push_back(input.substr(start, split - start));
    start = split + 1;
  }
  parts.push_back(input.substr(std::min(start, input.size())));
  auto manifest = [&](const std::string& name) -> std::optional<std::string> {
    const std::size_t index = name == "defaults.json" ? 0 : name == "tools.json" ? 1 : 2;
    // A part that was never split off is reported as absent, unlike an empty one; input without a
    // NUL supplies the defaults alone.
    if (index >= parts.size()) return std::nullopt;
    return parts[index];
  };
  QBPluginHost withoutPlugins;
  PluginMetadataReader reader(0x6B025, "fuzz", manifest, withoutPlugins);
  const plist::Dictionary stored{{"controlIDPreferences", plist::Dictionary{{"0x52", plist::Dictionary{{"name", "x"}}}}}};
  const plist::Dictionary profile =
      assignments::PluginAssignmentData::profileSettings(reader, {196, 82, 0xFF01}, {10082}, stored);
  if (!profile.getDict("controlIDPreferences")) __builtin_trap();
  const plist::Dictionary wheel = assignments::PluginAssignmentData::thumbwheel(reader);
  if (!wheel.getDict("0x38d")) __builtin_trap();
  // Whatever the manifest says, the zoom data stays within the zoom's range.
  const auto outOfRange = [](const plist::Dictionary* zoom) {
    // A missing zoom dictionary counts as a failure, so both zoom entries must exist.
    if (!zoom) return true;
    const double factor = zoom->getReal("zoomMultiplicationFactor", -1);
    const std::int64_t delta = zoom->getInteger("initialDelta", 0);
    // Negating the whole range test also catches a NaN factor, for which both comparisons are
    // false.
    return !(factor >= zoomfactor::kMinimumFactor && factor <= zoomfactor::kMaximumFactor) || delta < 0 ||
           delta > zoomfactor::kMaximumInitialDelta;
  };
  const plist::Dictionary zoomIn = assignments::PluginAssignmentData::zoom(reader, 621);
  if (outOfRange(&zoomIn) || outOfRange(wheel.getDict("0x130"))) __builtin_trap();
  return 0;
}
