/*
 * Runs the two permission checks against ordinary files in a throwaway folder, so no device or
 * real autostart setup is needed. For input monitoring, hand-built device records point at those
 * files; for autostart, an entry is written under the name the check looks for. Both tests walk a
 * table of rows and name the failing row through the trace.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Mac/Daemon/permissions/PermissionChecks.h"
#include "Mac/Common/tests/TempDir.h"

namespace agent {
namespace {

constexpr std::uint16_t kSuiteVendor = 0x2B89;

hid::DeviceInfo node(std::uint16_t vendor, std::string devnode) {
  hid::DeviceInfo info;
  info.vendorId = vendor;
  // Equal for all nodes, so rows differ by vendor and path alone.
  info.productId = 0xB023;
  info.devnode = std::move(devnode);
  return info;
}

// Create it only inside a running test: the folder's name comes from current_test_info(), which is
// null elsewhere.
struct TempFolder {
  TempFolder() {
    path = ::corv::testing::makeTestFolder(std::string("corv-permission-checks-") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::string write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path / name) << text;
    return (path / name).string();
  }
  std::filesystem::path path;
};

TEST(PermissionChecks, InputMonitoringIsTheReadAccessToTheSuitesNodes) {
  TempFolder folder;
  const std::string readable = folder.write("hidraw3", "");
  // Never written, so opening it fails even for root, whom file modes would not stop.
  const std::string gone = (folder.path / "hidraw9").string();
  struct Case {
    const char* name;
    std::vector<hid::DeviceInfo> devices;
    int state;
  };
  // Other vendors' nodes count for nothing: alone they give 2, as an empty list does. One
  // unreadable suite node outweighs a readable one, giving 1.
  const Case cases[] = {
      {"no node", {}, 2},
      {"only another maker's node", {node(0x1234, gone)}, 2},
      {"a readable node", {node(kSuiteVendor, readable)}, 0},
      {"another maker's unreadable node beside it", {node(kSuiteVendor, readable), node(0x1234, gone)}, 0},
      {"one of two cannot be read", {node(kSuiteVendor, readable), node(kSuiteVendor, gone)}, 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(inputMonitoringStateOfDevices(row.devices, kSuiteVendor), row.state);
  }
}

TEST(PermissionChecks, TheAutostartEntryIsOffOnlyWhenTheUsersCopySaysSo) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
    bool off;
  };
  const Case cases[] = {
      {"no entry", nullptr, false},
      {"plain entry", "[Desktop Entry]\nType=Application\nName=Corv Brivel Daemon\nExec=CorvMgrDaemon\n", false},
      {"hidden", "[Desktop Entry]\nType=Application\nName=Corv Brivel Daemon\nHidden=true\n", true},
      {"switched off in GNOME", "[Desktop Entry]\nType=Application\nX-GNOME-Autostart-enabled=false\n", true},
      {"switched on in GNOME", "[Desktop Entry]\nType=Application\nX-GNOME-Autostart-enabled=true\n", false},
      {"not a key file", "\x01\x02 garbage [[[", false},
      {"a value that is not a boolean", "[Desktop Entry]\nHidden=perhaps\n", false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Fresh for each row, so an earlier row's entry cannot leak into the "no entry" result.
    TempFolder folder;
    if (row.text) folder.write(kAgentAutostartEntry, row.text);
    EXPECT_EQ(autostartEntrySwitchedOff(folder.path), row.off);
  }
  // An empty folder path also reads as not switched off.
  EXPECT_FALSE(autostartEntrySwitchedOff({}));
}

}  // namespace
}  // namespace agent
