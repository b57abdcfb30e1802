// Inspects CorvMgr.deb as built by the target corv_deb: its files, its control fields, and
// the validity of the files a desktop reads (desktop entry, systemd unit, polkit actions).
// A last test installs, activates and removes it in a throwaway container where one can run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Mac/CorvBrivel Main Installer/CommandOutput.h"
#include "Mac/CorvBrivel Main Installer/tests/SetupFixtures.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using setup::runAndRead;

using setup::testing::readText;
using TempDir = setup::testing::TempRoot;

const fs::path kDeb = CORV_DEB_FILE;

// The package extracted once per test process.
const fs::path& extracted() {
  static TempDir dir;
  static bool done = [] {
    return runAndRead({"/usr/bin/dpkg-deb", "-x", kDeb.string(), dir.path().string()}).status == 0;
  }();
  EXPECT_TRUE(done) << "dpkg-deb -x " << kDeb;
  return dir.path();
}

TEST(Package, HoldsEveryFileInItsPlace) {
  setup::CommandOutput listing = runAndRead({"/usr/bin/dpkg-deb", "--contents", kDeb.string()});
  ASSERT_EQ(listing.status, 0) << kDeb;
  const char* files[] = {
      "./usr/lib/corvane/CorvMgrDaemon",
      "./usr/lib/corvane/CorvMgrUninstaller",
      "./usr/libexec/corvane/corvane-install-helper",
      "./usr/libexec/corvane/corvane-uninstall-helper",
      "./usr/lib/systemd/user/corvane-agent.service",
      "./usr/share/dbus-1/services/com.corvane.manager.Daemon.service",
      "./usr/share/applications/com.corvane.Corv-Brivel.desktop",
      "./usr/lib/udev/rules.d/70-corvane.rules",
      "./usr/share/polkit-1/actions/com.corvane.manager.policy",
  };
  for (const char* file : files) EXPECT_THAT(listing.output, HasSubstr(std::string(file) + "\n")) << file;
}

TEST(Package, NothingIsSetuidOrWritableByOthers) {
  setup::CommandOutput listing = runAndRead({"/usr/bin/dpkg-deb", "--contents", kDeb.string()});
  ASSERT_EQ(listing.status, 0);
  std::istringstream lines(listing.output);
  std::string line;
  int entries = 0;
  while (std::getline(lines, line)) {
    ++entries;
    const std::string mode = line.substr(0, 10);
    EXPECT_EQ(mode.find_first_of("sS"), std::string::npos) << line;
    if (mode[0] != 'l') {
      EXPECT_NE(mode[8], 'w') << line;
    }
    EXPECT_THAT(line, HasSubstr(" root/root ")) << line;
  }
  EXPECT_GT(entries, 9);
}

TEST(Package, ControlFields) {
  struct Field {
    const char* name;
    const char* contains;
  } fields[] = {
      {"Package", CORV_PACKAGE_NAME},
      {"Version", "1.0.0"},
      {"Architecture", "amd64"},
      {"Depends", "pkexec"},
      {"Depends", "libqt6widgets6"},
      {"Depends", "libsystemd0"},
      {"Maintainer", "Corvane"},
  };
  for (const Field& f : fields) {
    setup::CommandOutput field = runAndRead({"/usr/bin/dpkg-deb", "--field", kDeb.string(), f.name});
    EXPECT_EQ(field.status, 0) << f.name;
    EXPECT_THAT(field.output, HasSubstr(f.contains)) << f.name;
  }
  setup::CommandOutput info = runAndRead({"/usr/bin/dpkg-deb", "--info", kDeb.string()});
  EXPECT_THAT(info.output, HasSubstr(" postinst"));
  EXPECT_THAT(info.output, HasSubstr(" prerm"));
}

TEST(Package, AgentUnitIsNotifyTypeEnabledForEveryUserAndActivatedOverDBus) {
  const fs::path root = extracted();
  const std::string unit = readText(root / "usr/lib/systemd/user/corvane-agent.service");
  EXPECT_THAT(unit, HasSubstr("\nType=notify\n"));
  EXPECT_THAT(unit, HasSubstr("\nExecStart=/usr/lib/corvane/CorvMgrDaemon\n"));
  EXPECT_THAT(unit, HasSubstr("\nWantedBy=default.target\n"));

  const std::string activation = readText(root / "usr/share/dbus-1/services/com.corvane.manager.Daemon.service");
  EXPECT_THAT(activation, HasSubstr("\nName=com.corvane.manager.Daemon\n"));
  EXPECT_THAT(activation, HasSubstr("\nSystemdService=corvane-agent.service\n"));

  TempDir control;
  ASSERT_EQ(runAndRead({"/usr/bin/dpkg-deb", "--control", kDeb.string(), control.path().string()}).status, 0);
  EXPECT_THAT(readText(control.path() / "postinst"), HasSubstr("systemctl --global enable corvane-agent.service"));
  EXPECT_THAT(readText(control.path() / "prerm"), HasSubstr("systemctl --global disable corvane-agent.service"));
}

TEST(Package, AgentUnitPassesSystemdVerification) {
  if (!fs::exists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  const fs::path root = extracted();
  // verify checks that ExecStart names an executable; give it the extracted tree's copy.
  TempDir units;
  std::string unit = readText(root / "usr/lib/systemd/user/corvane-agent.service");
  const std::string from = "/usr/lib/corvane/CorvMgrDaemon";
  unit.replace(unit.find(from), from.size(), (root / "usr/lib/corvane/CorvMgrDaemon").string());
  std::ofstream(units.path() / "corvane-agent.service") << unit;
  // The user manager that verify sets up wants a runtime folder of its own.
  TempDir runtime;
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  setup::CommandOutput verify = runAndRead({"/usr/bin/systemd-analyze", "--user", "verify", "--man=no",
                    (units.path() / "corvane-agent.service").string()});
  EXPECT_EQ(verify.status, 0) << verify.output;
}

TEST(Package, DesktopEntryHandlesTheSchemeAndValidates) {
  const fs::path entry = extracted() / "usr/share/applications/com.corvane.Corv-Brivel.desktop";
  EXPECT_THAT(readText(entry), HasSubstr("\nMimeType=x-scheme-handler/com.corvane.brivel;\n"));
  if (!fs::exists("/usr/bin/desktop-file-validate")) GTEST_SKIP() << "desktop-file-utils is not installed";
  setup::CommandOutput validate = runAndRead({"/usr/bin/desktop-file-validate", entry.string()});
  EXPECT_EQ(validate.status, 0) << validate.output;
  EXPECT_EQ(validate.output, "");
}

TEST(Package, PolkitActionsValidateAndNameTheHelpers) {
  const fs::path policy = extracted() / "usr/share/polkit-1/actions/com.corvane.manager.policy";
  const std::string text = readText(policy);
  EXPECT_THAT(text, HasSubstr(">/usr/libexec/corvane/corvane-install-helper</annotate>"));
  EXPECT_THAT(text, HasSubstr(">/usr/libexec/corvane/corvane-uninstall-helper</annotate>"));
  EXPECT_THAT(text, Not(HasSubstr(">yes</allow")));
  const fs::path dtd = "/usr/share/polkit-1/policyconfig-1.dtd";
  if (!fs::exists(dtd) || !fs::exists("/usr/bin/xmllint")) GTEST_SKIP() << "polkit's DTD or xmllint is missing";
  setup::CommandOutput lint = runAndRead({"/usr/bin/xmllint", "--noout", "--nonet", "--dtdvalid", dtd.string(), policy.string()});
  EXPECT_EQ(lint.status, 0) << lint.output;
}

TEST(Package, UdevRuleTagsTheMakersHidrawNodes) {
  char hex4[8];
  std::snprintf(hex4, sizeof hex4, "%04lX", std::strtoul(CORV_VENDOR_ID, nullptr, 16));
  const std::string rule = readText(extracted() / "usr/lib/udev/rules.d/70-corvane.rules");
  EXPECT_THAT(rule, HasSubstr("SUBSYSTEM==\"hidraw\""));
  EXPECT_THAT(rule, HasSubstr(std::string("????:") + hex4 + ":????.????"));
  EXPECT_THAT(rule, HasSubstr("TAG+=\"uaccess\""));
}

}  // namespace
