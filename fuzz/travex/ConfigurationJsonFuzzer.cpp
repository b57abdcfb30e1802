// A configuration received from another computer: read, merged into a full local one,
// its bridge rules run, and written again; what we write reads back to the same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/ISystemInfo.h"
#include "CrossPlatform/travex/src/TravexDeviceConfiguration.h"

namespace {

// A computer with one display; the merge asks it nothing while no entry is its own.
class OneDisplayComputer : public corvane::ISystemInfo {
 public:
  int OSType() const override { return 5; }
  corvane::Version OSVersion() const override { return corvane::Version(6, 1, 0, 0); }
  std::string HostName() const override { return "fuzz-host.example"; }
  std::string CurrentUserName() const override { return "fuzzer"; }
  corvane::Point CursorPos() const override { return {}; }
  corvane::MonitorInfo GetMainMonitor() const override {
    return corvane::MonitorInfo(true, corvane::Rect(corvane::Point(0, 0), 1920, 1080));
  }
  corvane::MonitorInfo GetMonitor(const corvane::Point&) override { return GetMainMonitor(); }
  std::vector<corvane::MonitorInfo> GetMonitors() override { return {GetMainMonitor()}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using corvane::travex::TravexDeviceConfiguration;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TravexDeviceConfiguration received = TravexDeviceConfiguration::Parse(text);
  // What we write reads back to the same record (a bridge set's order may differ).
  TravexDeviceConfiguration again = TravexDeviceConfiguration::Parse(received.Serialize());
  if (again.hostsinfos.size() != received.hostsinfos.size() || again.updated != received.updated ||
      again.current_host != received.current_host || again.version != received.version ||
      again.global_settings.global_revision != received.global_settings.global_revision)
    __builtin_trap();
  for (const auto& [index, host] : received.hostsinfos) {
    auto found = again.hostsinfos.find(index);
    // The origin keeps its low 32 bits only: compare what a second writing keeps.
    if (found == again.hostsinfos.end()) __builtin_trap();
    corvane::travex::HostInfo expected = host;
    expected.desktop_workarea.origin = found->second.desktop_workarea.origin;
    if (!found->second.Equals(expected)) __builtin_trap();
  }

  TravexDeviceConfiguration own;
  for (std::uint32_t i = 0; i < 3; ++i) own.hostsinfos[i].host_index = i;
  own.NeedConfigMerge(received);
  received.IsBehindConfiguration(own);
  // Merging and the bridge rules touch no display (no entry is this computer's).
  OneDisplayComputer computer;
  own.MergeWith(received, 1, corvane::travex::NO_CURRENT_HOST, computer, 0);
  own.RemoveInvalidBridges();
  own.BridgeWouldCreateLoop(corvane::travex::Bridge{}, 0);
  for (std::uint32_t i = 0; i < 3; ++i) own.CleanUpBridges(i);
  own.Serialize();
  return 0;
}
