// Inspects CorvMgr.deb as built by the target corv_deb: its files, its control fields, and
// the validity of the files a desktop reads (desktop entry, systemd unit, polkit actions).
// It is installed with dpkg into a throwaway root, its maintainer scripts run there, and
// removed again; with apt in a copy-on-write copy of this machine's root (as root), where it
// is installed, removed, purged and installed anew by the quiet installer; and a last test
// installs, activates and removes it in a throwaway container where one can run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "CORVAnalytics/CORVAnalyticsSettings.h"
#include "CORVAnalytics/OptInFiles.h"
#include "ulsclient/ClientSettings.h"
#include "CrossPlatform/account-clients/src/cidp_settings.h"
#include "CrossPlatform/plugin_manager/src/PluginFolders.h"
#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/CorvBrivelMainInstaller/CommandOutput.h"
#include "Mac/CorvBrivelMainInstaller/InstallHelper.h"
#include "Mac/CorvBrivelMainInstaller/InstallerCore.h"
#include "Mac/CorvBrivelMainInstaller/tests/SetupFixtures.h"
#include "Mac/CorvUIControls/InstalledResources.h"
#include "Mac/Uninstaller/UninstallerApplicationDelegate.h"
#include "Platform/ipc/tests/BusAddressValue.h"
#include "Platform/plist/File.h"
#include "Mac/SetupCommon/PlugsetterTable.h"
#include "testing/Patience.h"
#include "testing/ShellWord.h"
#include "testing/SigningKey.h"
#include "testing/TiedChild.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

extern char** environ;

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

// Every file or folder the running programs open from the installed tree, as their code
// names it.
struct InstalledPath {
  const char* reader;
  fs::path path;
  bool folder = false;
};

std::vector<InstalledPath> installedPaths() {
  const setup::UninstallerSettings uninstaller;
  const fs::path agentResources = PathUtils::GetInstalledResourcesFolder(uninstaller.agentBinary.parent_path());
  return {
      {"the uninstaller (proof of an installation) and the agent's unit", uninstaller.agentBinary},
      {"the uninstaller, through pkexec", uninstaller.uninstallHelper},
      {"the installer, through pkexec", setup::kInstallHelperPath},
      {"the agent: the signed device lists and the package", PathUtils::GetUpdaterPublicKeyFile()},
      {"the agent's resources", agentResources, true},
      {"the agent's log collection", agentResources / "Scripts/collectLogFiles.sh"},
      {"the agent's installer check", agentResources / "Scripts/isInstallerRunning.sh"},
      {"the analytics framework's upload client", corv::CORVAnalyticsSettings{}.ulsclientPath},
      {"the upload client's settings", uls::kSettingsFile},
      {"the identity client's settings", corv::sso::kIdentitySettingsFile},
      {"the controls' string tables", fs::path(corv::ui::kInstalledResourcesFolder) / "en.lproj", true},
      {"the plug-in host: installed packages and their key", PluginFolders::kInstalledPluginsFolder, true},
      {"the dial keyboard's own tasks: the global plug-in package",
       fs::path(PluginFolders::kInstalledPluginsFolder) / "95a7c72d-86dd-4e81-90f5-7e7c9cb2c472/Manifest/defaults_6b350.json"},
      {"the agent's plug-in installations, through pkexec", plugsetter::kPlugsetterPath},
      {"the plug-in installer and the uninstaller: the plug-in table", plugsetter::kTablePath},
  };
}

TEST(Package, HoldsEveryFileTheProgramsOpen) {
  setup::CommandOutput listing = runAndRead({"/usr/bin/dpkg-deb", "--contents", kDeb.string()});
  ASSERT_EQ(listing.status, 0) << kDeb;
  for (const InstalledPath& installed : installedPaths()) {
    ASSERT_TRUE(installed.path.is_absolute()) << installed.path;
    const std::string entry = " ." + installed.path.string() + (installed.folder ? "/" : "") + "\n";
    EXPECT_THAT(listing.output, HasSubstr(entry)) << installed.reader << " opens " << installed.path;
  }
}

// The permissions window's pictures (the build makes one for each prompt, named as the
// window loads them), where the agent looks for them in its resources.
TEST(Package, HoldsThePicturesOfThePermissionsWindow) {
  setup::CommandOutput listing = runAndRead({"/usr/bin/dpkg-deb", "--contents", kDeb.string()});
  ASSERT_EQ(listing.status, 0) << kDeb;
  const fs::path folder =
      PathUtils::GetInstalledResourcesFolder(setup::UninstallerSettings{}.agentBinary.parent_path()) / "Permissions";
  std::size_t pictures = 0;
  for (const auto& made : fs::directory_iterator(CORV_PERMISSION_PICTURES_DIR)) {
    ++pictures;
    const fs::path file = folder / made.path().filename();
    EXPECT_THAT(listing.output, HasSubstr(" ." + file.string() + "\n")) << file;
    EXPECT_EQ(readText(extracted() / file.relative_path()), readText(made.path())) << file;
  }
  EXPECT_GT(pictures, 0u);
  EXPECT_THAT(listing.output, HasSubstr(" ." + (folder / "Accessbility-brivel.png").string() + "\n"));
}

// The identity settings, the resource key, the updater's server and the plug-in table are
// the administrator's to change: an upgrade keeps a changed one.
TEST(Package, IdentitySettingsAndResourceKeyAreConffiles) {
  TempDir control;
  ASSERT_EQ(runAndRead({"/usr/bin/dpkg-deb", "--control", kDeb.string(), control.path().string()}).status, 0);
  EXPECT_EQ(readText(control.path() / "conffiles"),
            std::string(corv::sso::kIdentitySettingsFile) + "\n" + corv::kResourceKeyFile + "\n" +
                "/etc/corvane/updater.conf\n" + uls::kSettingsFile + "\n" + plugsetter::kTablePath + "\n");
  const std::string uploadSettings = readText(extracted() / fs::path(uls::kSettingsFile).relative_path());
  EXPECT_THAT(uploadSettings, HasSubstr("\nhost="));
  EXPECT_THAT(uploadSettings, HasSubstr("\nswid=15\n"));
  EXPECT_THAT(readText(extracted() / "etc/corvane/updater.conf"), ::testing::StartsWith("serverHost=https://"));
  const std::string installed = readText(extracted() / fs::path(corv::sso::kIdentitySettingsFile).relative_path());
  EXPECT_THAT(installed, HasSubstr("\nurl=https://"));
  EXPECT_THAT(installed, HasSubstr("\nclient="));
}

TEST(Package, HoldsEveryFileInItsPlace) {
  setup::CommandOutput listing = runAndRead({"/usr/bin/dpkg-deb", "--contents", kDeb.string()});
  ASSERT_EQ(listing.status, 0) << kDeb;
  const char* files[] = {
      "./usr/lib/corvane/CorvMgrDaemon",
      "./usr/lib/corvane/corv-driverhost",
      "./usr/lib/systemd/system/corvane-driverhost.service",
      "./usr/lib/sysusers.d/corvane-driver.conf",
      "./usr/lib/udev/rules.d/71-corvane-driverhost.rules",
      "./usr/lib/corvane/CorvMgrUninstaller",
      "./usr/libexec/corvane/corvane-install-helper",
      "./usr/libexec/corvane/corvane-uninstall-helper",
      "./usr/libexec/corvane/CorvMgrUpdater",
      "./etc/corvane/updater.conf",
      "./usr/libexec/corvane/ulsclient",
      "./etc/corvane/ulsclient.conf",
      "./usr/libexec/corvane/Plugsetter",
      "./etc/corvane/plugsetter.json",
      "./usr/lib/systemd/user/corvane-agent.service",
      "./usr/share/dbus-1/services/com.corvane.manager.Daemon.service",
      "./usr/share/applications/com.corvane.Corv-Brivel.desktop",
      "./usr/lib/udev/rules.d/70-corvane.rules",
      "./usr/lib/modules-load.d/corvane.conf",
      "./usr/share/polkit-1/actions/com.corvane.manager.policy",
      "./usr/share/corvane/CorvMgrDaemon/Scripts/isInstallerRunning.sh",
      "./usr/share/corvane/CorvMgrDaemon/Scripts/collectLogFiles.sh",
      "./usr/share/corvane/CorvMgrDaemon/en.lproj/Localizable.strings",
      "./usr/share/corvane/CorvMgrDaemon/ja.lproj/Localizable.strings",
      "./usr/share/corvane/CorvMgrDaemon/local-corvane_keyboard_select-en.html",
      "./usr/share/corvane/CorvMgrDaemon/local-corvane_keyboard_select-ja.html",
      "./usr/share/corvane/updater-public-key.pem",
      "./usr/lib/corvane/CorvBrivel",
      "./usr/lib/corvane/libPrefsPane.so",
      "./usr/lib/corvane/libCorvUIControls.so",
      "./usr/share/corvane/CorvUIControls/en.lproj/",
      "./usr/share/corvane/CorvBrivel/XX_batteryFull.gnpx",
      "./usr/share/corvane/CorvBrivel/XX_batteryFull@2x.gnpx",
      "./usr/share/corvane/CorvBrivel/en.lproj/XX_Loc.rtsx",
      "./usr/share/corvane/CorvBrivel/ja.lproj/XX_Loc.rtsx",
      "./usr/share/corvane/CorvBrivel/Onboarding/SSO/onboarding/index.html",
      "./usr/share/corvane/CorvBrivel/Onboarding/SSO/onboarding/localization/localization-ja.js",
      "./usr/share/corvane/CorvBrivel/Onboarding/Travex/onboarding/index.html",
      "./usr/share/corvane/CorvBrivel/Onboarding/0x0002B030/onboarding/index.html",
      "./usr/share/corvane/CorvBrivel/Onboarding/0x0006B35B/onboarding/localization/localization-en.js",
      "./usr/share/corvane/CorvBrivel/Onboarding/0x0006B350/onboarding/localization/localization-ja.js",
      "./usr/share/corvane/CorvBrivel/Onboarding/0x0006B353/gestures/index.html",
      "./usr/share/corvane/CorvBrivel/Onboarding/0x0006B353/gestures/gestures.css",
      "./usr/share/corvane/CorvBrivel/Onboarding/0x0006B353/gestures/gestures.js",
      "./etc/corvane/resource.key",
      "./usr/share/gnome-shell/extensions/foreground-window@corvane.com/metadata.json",
      "./usr/share/gnome-shell/extensions/foreground-window@corvane.com/extension.js",
  };
  for (const char* file : files) EXPECT_THAT(listing.output, HasSubstr(std::string(file) + "\n")) << file;
}

// The agent reads the update files' key where the package puts it: the configured key,
// a public key only.
TEST(Package, InstallsTheUpdaterPublicKeyTheAgentReads) {
  const std::string installed = readText(extracted() / "usr/share/corvane/updater-public-key.pem");
  EXPECT_EQ(installed, readText(CORV_UPDATER_PUBLIC_KEY));
  EXPECT_EQ(installed.rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u) << installed;
  EXPECT_THAT(installed, Not(HasSubstr("PRIVATE")));
}

// The updater uses its key only where root alone could have put it: the key, every folder
// above it and the updater itself are root's and writable by no one else, in the listing
// dpkg-deb gives.
TEST(Package, TheUpdaterAndItsKeyAreRootsAlone) {
  setup::CommandOutput listing = runAndRead({"/usr/bin/dpkg-deb", "--contents", kDeb.string()});
  ASSERT_EQ(listing.status, 0) << kDeb;
  struct Entry {
    const char* path;
    const char* mode;
  };
  const Entry entries[] = {
      {"./usr/libexec/corvane/CorvMgrUpdater", "-rwxr-xr-x"},
      {"./usr/share/corvane/updater-public-key.pem", "-rw-r--r--"},
      {"./usr/share/corvane/", "drwxr-xr-x"},
      {"./usr/share/", "drwxr-xr-x"},
      {"./usr/", "drwxr-xr-x"},
  };
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.path);
    std::istringstream lines(listing.output);
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
      if (!line.ends_with(std::string(" ") + entry.path)) continue;
      ++found;
      EXPECT_EQ(line.substr(0, 10), entry.mode) << line;
      EXPECT_THAT(line, HasSubstr(" root/root ")) << line;
    }
    EXPECT_EQ(found, 1) << listing.output;
  }
}

// The key the window's resources were enciphered with, where the window reads it, for every
// user.
TEST(Package, InstallsTheResourceKeyEveryUserCanRead) {
  EXPECT_EQ(readText(extracted() / "etc/corvane/resource.key"), readText(CORV_RESOURCE_KEY_FILE));
  setup::CommandOutput listing = runAndRead({"/usr/bin/dpkg-deb", "--contents", kDeb.string()});
  std::istringstream lines(listing.output);
  std::string mode;
  for (std::string line; std::getline(lines, line);)
    if (line.find("./etc/corvane/resource.key") != std::string::npos) mode = line.substr(0, 10);
  EXPECT_EQ(mode, "-rw-r--r--");
}

TEST(Package, SettingsWindowFindsItsLibrariesBesideIt) {
  const fs::path folder = extracted() / "usr/lib/corvane";
  for (const char* file : {"CorvBrivel", "libPrefsPane.so"}) {
    setup::CommandOutput dynamic = runAndRead({"/usr/bin/readelf", "-d", (folder / file).string()});
    ASSERT_EQ(dynamic.status, 0) << file;
    EXPECT_THAT(dynamic.output, HasSubstr("[$ORIGIN]")) << file;
    setup::CommandOutput libraries = runAndRead({"/usr/bin/ldd", (folder / file).string()});
    EXPECT_THAT(libraries.output, Not(HasSubstr("not found"))) << file << "\n" << libraries.output;
  }
  setup::CommandOutput pane = runAndRead({"/usr/bin/ldd", (folder / "libPrefsPane.so").string()});
  EXPECT_THAT(pane.output, HasSubstr((folder / "libCorvUIControls.so").string())) << pane.output;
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
      // The window opens the sign-in page and links through xdg-open.
      {"Depends", "xdg-utils"},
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
  EXPECT_THAT(readText(control.path() / "postinst"), HasSubstr("--global enable corvane-agent.service"));
  EXPECT_THAT(readText(control.path() / "prerm"), HasSubstr("--global disable corvane-agent.service"));
}

// systemd-analyze verify on a unit of the extracted package, its ExecStart pointed at the
// extracted program (verify checks that it names an executable).
setup::CommandOutput verifyUnit(const std::string& unitFile, const std::string& program, bool userUnit) {
  const fs::path root = extracted();
  TempDir units;
  std::string unit = readText(root / fs::path(unitFile).relative_path());
  unit.replace(unit.find(program), program.size(), (root / fs::path(program).relative_path()).string());
  const fs::path copy = units.path() / fs::path(unitFile).filename();
  std::ofstream(copy) << unit;
  // The user manager that verify sets up wants a runtime folder of its own.
  TempDir runtime;
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  std::vector<std::string> argv = {"/usr/bin/systemd-analyze"};
  if (userUnit) argv.push_back("--user");
  for (const std::string& word : {std::string("verify"), std::string("--man=no"), copy.string()}) argv.push_back(word);
  return runAndRead(argv);
}

TEST(Package, AgentUnitPassesSystemdVerification) {
  if (!fs::exists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  const setup::CommandOutput verify =
      verifyUnit("/usr/lib/systemd/user/corvane-agent.service", "/usr/lib/corvane/CorvMgrDaemon", true);
  EXPECT_EQ(verify.status, 0) << verify.output;
}

// The driver host runs as its own user (made by sysusers), owns the sockets' folder, which
// others may read but not write, and is fenced in; postinst starts it, prerm stops it.
TEST(Package, DriverHostUnitRunsAsItsOwnUserFencedInAndPassesSystemdVerification) {
  const std::string unit = readText(extracted() / "usr/lib/systemd/system/corvane-driverhost.service");
  for (const char* line : {"ExecStart=/usr/lib/corvane/corv-driverhost --usb-driver CorvTavrinUSBDevice:",
                           "DeviceAllow=char-usb_device rw\n", "User=corvane-driver\n",
                           "RuntimeDirectory=corvane/driver\n", "RuntimeDirectoryMode=0755\n",
                           "NoNewPrivileges=yes\n", "ProtectSystem=strict\n", "CapabilityBoundingSet=\n",
                           "DevicePolicy=closed\n", "WantedBy=multi-user.target\n"})
    EXPECT_THAT(unit, HasSubstr(line));
  EXPECT_THAT(readText(extracted() / "usr/lib/sysusers.d/corvane-driver.conf"), HasSubstr("\nu corvane-driver "));
  TempDir control;
  ASSERT_EQ(runAndRead({"/usr/bin/dpkg-deb", "--control", kDeb.string(), control.path().string()}).status, 0);
  EXPECT_THAT(readText(control.path() / "postinst"), HasSubstr("restart corvane-driverhost.service"));
  EXPECT_THAT(readText(control.path() / "postinst"), HasSubstr("systemd-sysusers"));
  EXPECT_THAT(readText(control.path() / "prerm"), HasSubstr("stop corvane-driverhost.service"));
  if (!fs::exists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  const setup::CommandOutput verify =
      verifyUnit("/usr/lib/systemd/system/corvane-driverhost.service", "/usr/lib/corvane/corv-driverhost", false);
  EXPECT_EQ(verify.status, 0) << verify.output;
}

// A private session bus that knows only the package's activation file (its Exec pointed at
// the extracted agent): a call to the agent's name starts it. The agent ends by itself
// when the bus goes away with the session.
TEST(Package, AgentStartsThroughDBusActivation) {
  if (!fs::exists("/usr/bin/dbus-run-session") || !fs::exists("/usr/bin/dbus-send")) {
    GTEST_SKIP() << "dbus-run-session or dbus-send is not installed";
  }
  const fs::path root = extracted();
  TempDir bus;
  fs::create_directories(bus.path() / "services");
  fs::create_directories(bus.path() / "home");
  fs::create_directories(bus.path() / "no-devices");
  std::string activation = readText(root / "usr/share/dbus-1/services/com.corvane.manager.Daemon.service");
  const std::string from = "Exec=/usr/lib/corvane/CorvMgrDaemon";
  ASSERT_NE(activation.find(from), std::string::npos);
  activation.replace(activation.find(from), from.size(), "Exec=" + (root / "usr/lib/corvane/CorvMgrDaemon").string());
  std::ofstream(bus.path() / "services/com.corvane.manager.Daemon.service") << activation;
  std::ofstream(bus.path() / "bus.conf")
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig><type>session</type><listen>unix:tmpdir="
      << ipc::testing::BusAddressValue(bus.path().string()) << "</listen><servicedir>" << (bus.path() / "services").string()
      << "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
         "</busconfig>\n";

  // The agent inherits the bus daemon's environment: its own home, no devices, no system bus.
  const std::map<std::string, std::string> environment = {
      {"HOME", (bus.path() / "home").string()},
      {"CORV_SIM_HID_DIR", (bus.path() / "no-devices").string()},
      {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + ipc::testing::BusAddressValue((bus.path() / "no-system-bus").string())},
  };
  std::map<std::string, std::optional<std::string>> saved;
  for (const auto& [name, value] : environment) {
    const char* old = std::getenv(name.c_str());
    saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  setup::CommandOutput ping = runAndRead({"/usr/bin/dbus-run-session", "--config-file=" + (bus.path() / "bus.conf").string(),
                                          "--", "/usr/bin/dbus-send", "--session", "--print-reply",
                                          "--dest=com.corvane.manager.Daemon", "/com/corvane/manager/Daemon",
                                          "org.freedesktop.DBus.Peer.Ping"});
  for (const auto& [name, value] : saved) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  EXPECT_EQ(ping.status, 0) << ping.output;
  EXPECT_THAT(ping.output, HasSubstr("method return"));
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
  EXPECT_THAT(text, HasSubstr(std::string(">") + plugsetter::kPlugsetterPath + "</annotate>"));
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

// The agent runs as the user at the seat and types through /dev/uinput: the node carries
// the tag logind gives that user access by, and its module is loaded at boot, so the node
// is a device udev sees (the kernel tier checks the rules under udevd).
TEST(Package, TheSeatsUserGetsUinputTheDesktopsWay) {
  const std::string rule = readText(extracted() / "usr/lib/udev/rules.d/70-corvane.rules");
  EXPECT_THAT(rule, HasSubstr("SUBSYSTEM==\"misc\", KERNEL==\"uinput\", TAG+=\"uaccess\"\n"));
  std::istringstream modules(readText(extracted() / "usr/lib/modules-load.d/corvane.conf"));
  std::vector<std::string> named;
  for (std::string line; std::getline(modules, line);)
    if (!line.empty() && line[0] != '#') named.push_back(line);
  EXPECT_EQ(named, std::vector<std::string>{"uinput"});
}

// The rule scripts/install-deps gives a developer's machine lies in /etc, where udev takes
// a file in place of the package's of the same name: it has a name of its own, so every
// rule of the package applies. The copy an earlier install-deps left under the package's
// name goes; an administrator's own rule of that name stays.
TEST(Package, TheDevelopersRuleHidesNoneOfThePackagesRules) {
  const fs::path packageRules = extracted() / "usr/lib/udev/rules.d";
  std::vector<std::string> packageNames;
  for (const auto& rule : fs::directory_iterator(packageRules)) packageNames.push_back(rule.path().filename());
  ASSERT_THAT(packageNames, ::testing::Contains("70-corvane.rules"));
  const auto installDeveloperRule = [](const fs::path& rules) {
    return runAndRead({"/usr/bin/env", std::string("CORV_VENDOR_ID=") + CORV_VENDOR_ID, "/bin/bash", "-c",
                       ". \"$1/scripts/lib/developer-udev-rule.sh\" && corv_install_developer_udev_rule \"$1\" \"$2\"",
                       "bash", CORV_SOURCE_DIR, rules.string()});
  };
  const std::string administrators = "# this machine's own\nSUBSYSTEM==\"hidraw\", MODE=\"0600\"\n";
  struct Case {
    const char* what;
    std::optional<std::string> before;  // what 70-corvane.rules in /etc held
    bool kept;
  };
  for (const Case& c : {Case{"a fresh machine", std::nullopt, false},
                        Case{"an earlier install-deps' copy", readText(CORV_BINARY_DIR "/udev/70-corvane.rules"), false},
                        Case{"the administrator's own rule", administrators, true}}) {
    SCOPED_TRACE(c.what);
    TempDir etc;
    const fs::path rules = etc.path() / "udev/rules.d";
    if (c.before) setup::testing::writeText(rules / "70-corvane.rules", *c.before);
    const setup::CommandOutput ran = installDeveloperRule(rules);
    ASSERT_EQ(ran.status, 0) << ran.output;
    std::vector<std::string> developerNames;
    for (const auto& rule : fs::directory_iterator(rules)) developerNames.push_back(rule.path().filename());
    ASSERT_EQ(developerNames.size(), c.kept ? 2u : 1u) << ran.output;
    for (const std::string& name : developerNames) {
      if (c.kept && name == "70-corvane.rules") continue;
      EXPECT_THAT(packageNames, Not(::testing::Contains(name))) << name << " hides the package's rule";
      // The same access as the package's rule gives.
      EXPECT_EQ(readText(rules / name), readText(packageRules / "70-corvane.rules"));
    }
    if (c.kept) {
      EXPECT_EQ(readText(rules / "70-corvane.rules"), administrators);
    }
    // A second run changes nothing and says nothing.
    const setup::CommandOutput again = installDeveloperRule(rules);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.output, "");
  }
}

// The driver host's group gets the nodes it drives and makes.
TEST(Package, UdevRuleGivesTheDriverHostItsNodes) {
  char hex4[8];
  std::snprintf(hex4, sizeof hex4, "%04lX", std::strtoul(CORV_VENDOR_ID, nullptr, 16));
  const std::string rule = readText(extracted() / "usr/lib/udev/rules.d/71-corvane-driverhost.rules");
  for (const std::string& match :
       {std::string("SUBSYSTEM==\"hidraw\", KERNELS==\"????:") + hex4 + ":????.????\", GROUP=\"corvane-driver\"",
        std::string("SUBSYSTEM==\"input\", KERNEL==\"event*\", KERNELS==\"????:") + hex4 + ":????.????\"",
        std::string("KERNEL==\"uhid\", GROUP=\"corvane-driver\""),
        std::string("KERNEL==\"uinput\", GROUP=\"corvane-driver\"")})
    EXPECT_THAT(rule, HasSubstr(match));
  EXPECT_THAT(rule, Not(HasSubstr("MODE=\"0666\"")));
}

// postinst's steps on the running system (loading uinput, triggering udev, restarting the
// driver host) run on a booted system alone: never in a chroot, whose /run and /sys may be
// bound from the host that the events would then reach. The script runs as dpkg runs it,
// without DPKG_ROOT, every command it calls a stand-in that records its words; ischroot's
// stand-in says whether this is a chroot.
TEST(Package, PostinstTouchesTheRunningSystemOnlyWhenBootedAndNotInAChroot) {
  if (fs::exists(fs::path(CORV_LIBEXECDIR) / "Plugsetter"))
    GTEST_SKIP() << "the package is installed on this machine: its postinst would refresh this machine's plug-ins";
  TempDir control;
  ASSERT_EQ(runAndRead({"/usr/bin/dpkg-deb", "--control", kDeb.string(), control.path().string()}).status, 0);
  const bool booted = fs::is_directory("/run/systemd/system");
  struct Case {
    const char* what;
    int ischroot;  // its exit status: 0 in a chroot, 1 not, 2 cannot tell
    bool touches;
  };
  for (const Case& c : {Case{"in a chroot", 0, false}, Case{"where it cannot tell", 2, false},
                        Case{"on this machine", 1, booted}}) {
    SCOPED_TRACE(c.what);
    TempDir stubs;
    const fs::path calls = stubs.path() / "calls";
    for (const char* tool : {"udevadm", "modprobe", "systemctl", "systemd-sysusers", "ischroot"}) {
      const std::string status = std::string(tool) == "ischroot" ? std::to_string(c.ischroot) : "0";
      setup::testing::writeText(stubs.path() / tool, std::string("#!/bin/sh\necho \"") + tool + " $*\" >> " +
                                                         corv::testing::shellWord(calls.string()) + "\nexit " +
                                                         status + "\n");
      fs::permissions(stubs.path() / tool, fs::perms(0755));
    }
    const setup::CommandOutput ran =
        runAndRead({"/usr/bin/env", "-i", "PATH=" + stubs.path().string() + ":/usr/bin:/bin", "/bin/sh",
                    (control.path() / "postinst").string(), "configure"});
    ASSERT_EQ(ran.status, 0) << ran.output;
    const std::string called = fs::exists(calls) ? readText(calls) : "";
    // It did configure: the agent is enabled for every user.
    EXPECT_THAT(called, HasSubstr("systemctl --global enable corvane-agent.service")) << called;
    EXPECT_EQ(called.find("udevadm trigger") != std::string::npos, c.touches) << called;
    EXPECT_EQ(called.find("modprobe uinput") != std::string::npos, c.touches) << called;
    EXPECT_EQ(called.find("systemctl restart") != std::string::npos, c.touches) << called;
  }
}

}  // namespace

namespace {

// The words that run a command as root for dpkg: none as root; otherwise fakeroot, and
// since a sanitizer build's programs (the package's, run by its maintainer scripts) refuse
// to start behind a preloaded library unless told that the order does not matter, that
// option too (a normal build ignores it).
std::vector<std::string> asRoot() {
  if (::geteuid() == 0) return {};
  const char* asanOptions = std::getenv("ASAN_OPTIONS");
  const std::string before = asanOptions != nullptr && *asanOptions != '\0' ? std::string(asanOptions) + ":" : "";
  return {"/usr/bin/env", "ASAN_OPTIONS=" + before + "verify_asan_link_order=0", "/usr/bin/fakeroot", "--"};
}

// dpkg on a throwaway root: its own database, the package's files below it and the
// maintainer scripts run with DPKG_ROOT pointing there (not chrooted: the root holds no
// shell). Not as root, fakeroot stands in for root's file ownership.
class ThrowawayRoot {
 public:
  ThrowawayRoot() {
    for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"}) {
      fs::create_directories(root_ / folder);
    }
    std::ofstream(root_ / "var/lib/dpkg/status").flush();
  }
  const fs::path& path() const { return root_.path(); }

  setup::CommandOutput dpkg(const std::vector<std::string>& action) const {
    std::vector<std::string> argv = asRoot();
    for (const std::string& word :
         {std::string("/usr/bin/dpkg"), "--root=" + root_.path().string(), "--log=" + (root_ / "dpkg.log").string(),
          std::string("--force-script-chrootless"), std::string("--force-depends"), std::string("--force-bad-path")}) {
      argv.push_back(word);
    }
    argv.insert(argv.end(), action.begin(), action.end());
    // dpkg writes its complaints on standard error.
    std::vector<std::string> withErrors = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
    withErrors.insert(withErrors.end(), argv.begin(), argv.end());
    return runAndRead(withErrors);
  }
  std::string query(const std::string& format) const {
    return runAndRead({"/usr/bin/dpkg-query", "--admindir=" + (root_ / "var/lib/dpkg").string(), "-W", "-f", format,
                       CORV_PACKAGE_NAME})
        .output;
  }
  fs::path operator/(const fs::path& installed) const { return root_ / installed.relative_path(); }

 private:
  TempDir root_;
};

TEST(PackageInThrowawayRoot, InstallsRunsItsScriptsAndRemoves) {
  ASSERT_TRUE(fs::exists("/usr/bin/systemctl")) << "systemd is one of the package's dependencies (scripts/install-deps)";
  if (::geteuid() != 0) {
    ASSERT_TRUE(fs::exists("/usr/bin/fakeroot")) << "fakeroot (scripts/install-deps)";
  }
  const fs::path agentLink = "/etc/systemd/user/default.target.wants/corvane-agent.service";
  const bool hostHadTheLink = fs::is_symlink(agentLink);
  ThrowawayRoot root;
  // An extension for the creative applications installed before, and a stand-in for their
  // extension manager that records what it is asked: postinst refreshes the extension,
  // prerm removes it.
  const auto table = plugsetter::PlugsetterTable::load(fs::path(CORV_SOURCE_DIR) / "packaging/files/plugsetter.json");
  ASSERT_TRUE(table.ok()) << table.error();
  const fs::path extension = root / table->extensionFolder;
  const fs::path toolCalls = root.path() / "tool-calls";
  setup::testing::writeText(extension / table->extensionMarker, "<signatures/>");
  setup::testing::writeText(root / table->extensionManager,
                            "#!/bin/sh\necho \"$*\" >> '" + toolCalls.string() + "'\n"
                            "if [ \"$1\" = --install ]; then mkdir -p '" + extension.string() + "/META-INF' && : > '" +
                            (extension / table->extensionMarker).string() + "'; else rm -rf '" + extension.string() +
                            "'; fi\n");
  fs::permissions(root / table->extensionManager, fs::perms(0755));

  setup::CommandOutput install = root.dpkg({"--install", kDeb.string()});
  ASSERT_EQ(install.status, 0) << install.output;
  EXPECT_EQ(root.query("${Status}"), "install ok installed");
  for (const InstalledPath& installed : installedPaths()) {
    EXPECT_TRUE(installed.folder ? fs::is_directory(root / installed.path) : fs::is_regular_file(root / installed.path))
        << installed.reader << " opens " << installed.path;
  }
  EXPECT_THAT(root.query("${Conffiles}"), HasSubstr(std::string(corv::sso::kIdentitySettingsFile) + " "));
  // postinst enabled the agent for every user there, and there only.
  EXPECT_TRUE(fs::is_symlink(root / agentLink)) << install.output;
  EXPECT_EQ(fs::is_symlink(agentLink), hostHadTheLink) << "postinst changed the running system";
  // The tool is handed the package by its path on the running system's layout, below the root.
  EXPECT_EQ(readText(toolCalls), "--remove CorvBrivelAdobe\n--install " + (root / table->extensionPackage).string() + "\n")
      << install.output;

  setup::CommandOutput remove = root.dpkg({"--remove", CORV_PACKAGE_NAME});
  ASSERT_EQ(remove.status, 0) << remove.output;
  EXPECT_FALSE(fs::exists(root / setup::UninstallerSettings{}.agentBinary));
  EXPECT_FALSE(fs::is_symlink(root / agentLink)) << "prerm left the agent enabled";
  EXPECT_THAT(readText(toolCalls), testing::EndsWith("--remove CorvBrivelAdobe\n"));
  EXPECT_FALSE(fs::exists(extension));
  EXPECT_TRUE(fs::exists(root / corv::sso::kIdentitySettingsFile)) << "a removal keeps the conffile";

  setup::CommandOutput purge = root.dpkg({"--purge", CORV_PACKAGE_NAME});
  ASSERT_EQ(purge.status, 0) << purge.output;
  EXPECT_FALSE(fs::exists(root / corv::sso::kIdentitySettingsFile));
  EXPECT_EQ(root.query("${Status}"), "");
}

// A maintainer script whose plug-in step fails goes on, and says so: here the removal's
// Plugsetter cannot read its table.
TEST(PackageInThrowawayRoot, APlugInStepThatFailsIsSaidAndTheRemovalGoesOn) {
  ASSERT_TRUE(fs::exists("/usr/bin/systemctl")) << "systemd is one of the package's dependencies (scripts/install-deps)";
  ThrowawayRoot root;
  setup::CommandOutput install = root.dpkg({"--install", kDeb.string()});
  ASSERT_EQ(install.status, 0) << install.output;
  EXPECT_THAT(install.output, Not(HasSubstr("warning: the creative applications")));
  setup::testing::writeText(root / "/etc/corvane/plugsetter.json", "{");

  setup::CommandOutput remove = root.dpkg({"--remove", CORV_PACKAGE_NAME});
  ASSERT_EQ(remove.status, 0) << remove.output;
  EXPECT_THAT(remove.output, HasSubstr("Plugsetter: "));
  EXPECT_THAT(remove.output,
              HasSubstr("warning: the creative applications' extension was not removed (Plugsetter exited with 2)"));
  EXPECT_FALSE(fs::exists(root / setup::UninstallerSettings{}.agentBinary));
}

// The package as a release of another version: the same files, the control's Version
// changed, signed as the maker's release is (CorvMgr.deb.sigx beside it).
fs::path packageOfVersion(const fs::path& folder, const std::string& version, const corv::testing::SigningKey& signer) {
  const fs::path tree = folder / ("tree-" + version);
  const fs::path deb = folder / ("v" + version) / "CorvMgr.deb";
  EXPECT_EQ(runAndRead({"/usr/bin/dpkg-deb", "--raw-extract", kDeb.string(), tree.string()}).status, 0);
  std::string control = readText(tree / "DEBIAN/control");
  const std::size_t at = control.find("\nVersion: ");
  EXPECT_NE(at, std::string::npos) << control;
  const std::size_t end = control.find('\n', at + 1);
  control.replace(at, end - at, "\nVersion: " + version);
  setup::testing::writeText(tree / "DEBIAN/control", control);
  fs::create_directories(deb.parent_path());
  const setup::CommandOutput built =
      runAndRead({"/usr/bin/dpkg-deb", "--root-owner-group", "-Znone", "--build", tree.string(), deb.string()});
  EXPECT_EQ(built.status, 0) << built.output;
  setup::testing::writeText(deb.string() + ".sigx", signer.sign(readText(deb)));
  fs::remove_all(tree);
  return deb;
}

// Every entry below a folder, relative to it.
std::vector<std::string> entriesBelow(const fs::path& folder) {
  std::vector<std::string> entries;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entries.push_back(fs::relative(it->path(), folder).string());
  return entries;
}

// The key pair the build made for its tests, whose public half the package installs and
// the setup tools carry built in; none when the build names the maker's key.
std::unique_ptr<corv::testing::SigningKey> buildSigningKey() {
  return corv::testing::SigningKey::fromPrivateKeyFile(fs::path(CORV_UPDATER_PUBLIC_KEY).parent_path() /
                                                       "updater-private-key.pem");
}
constexpr const char* kNoBuildSigningKey = "the build names the maker's key: no private half signs test releases";

// A package manager for the setup tools: dpkg on the throwaway root (as root or in
// fakeroot), refusing a downgrade the way "apt-get install --yes" does (status 100).
fs::path dpkgOnTheRoot(const ThrowawayRoot& root, const fs::path& folder) {
  const fs::path packageManager = folder / "package-manager";
  const std::string admin = (root.path() / "var/lib/dpkg").string();
  std::string asRootInScript;
  for (const std::string& word : asRoot()) asRootInScript += corv::testing::shellWord(word) + " ";
  setup::testing::writeText(
      packageManager,
      "#!/bin/sh\n[ \"$1\" = install ] && [ \"$2\" = --yes ] || exit 64\nshift 2\n"
      "installed=$(/usr/bin/dpkg-query --admindir='" + admin + "' -W -f '${Version}' " CORV_PACKAGE_NAME
      " 2>/dev/null || true)\n"
      "offered=$(/usr/bin/dpkg-deb --field \"$1\" Version)\n"
      "if [ -n \"$installed\" ] && /usr/bin/dpkg --compare-versions \"$offered\" lt \"$installed\"; then\n"
      "  echo 'E: Packages were downgraded and -y was used without --allow-downgrades.'\n  exit 100\nfi\nexec " +
          asRootInScript + "/usr/bin/dpkg --root='" +
          root.path().string() + "' --log='" + (root.path() / "dpkg.log").string() +
          "' --force-script-chrootless --force-depends --force-bad-path --install \"$@\"\n");
  fs::permissions(packageManager, fs::perms(0755));
  return packageManager;
}

// The suite's key where the package installs it, below the root.
fs::path installedKey(const ThrowawayRoot& root) { return root / PathUtils::GetUpdaterPublicKeyFile(); }

// The quiet installer as an administrator runs it from the folder handed out (the
// installer and CorvMgr.deb beside it), on the throwaway root with dpkg as its package
// manager: its output once it has said it is done (it would wait 30 seconds more before
// it ends, so it is stopped there), and whether it got that far.
struct QuietRun {
  bool done = false;
  std::string output;
};
QuietRun runQuietInstaller(const fs::path& handout, const ThrowawayRoot& root, const fs::path& packageManager,
                           const std::vector<std::string>& switches) {
  const fs::path program = handout / fs::path(CORV_QUIET_INSTALLER).filename();
  fs::copy_file(CORV_QUIET_INSTALLER, program, fs::copy_options::overwrite_existing);
  std::vector<std::string> argv = {program.string(), "en", "--quiet"};
  argv.insert(argv.end(), switches.begin(), switches.end());
  std::vector<std::string> environment = {"CORV_SETUP_ROOT=" + root.path().string(),
                                          "CORV_SETUP_PACKAGE_MANAGER=" + packageManager.string()};
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    if (entry.rfind("CORV_SETUP_", 0) != 0 && entry.rfind("SUDO_UID=", 0) != 0 && entry.rfind("PKEXEC_UID=", 0) != 0)
      environment.push_back(entry);
  }
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const fs::path log = handout / "installer.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int spawned = corv::testing::spawnTied(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  QuietRun run;
  if (spawned != 0) {
    run.output = "cannot start " + program.string();
    return run;
  }
  bool ended = false;
  for (auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       !run.done && !ended && std::chrono::steady_clock::now() < until;) {
    run.output = readText(log);
    run.done = run.output.find("CorvBrivel Installer: processDone.") != std::string::npos;
    ended = ::waitpid(pid, nullptr, WNOHANG) == pid;
    if (!run.done && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
  run.output = readText(log);
  return run;
}

// A first installation on a machine that holds nothing of the suite: the quiet installer
// checks the package with the key it carries, so a package signed with the suite's key
// installs and one unsigned or signed with another key is refused, saying why, with
// nothing installed.
TEST(PackageInThrowawayRoot, TheQuietInstallerInstallsASignedPackageOnAnEmptyRoot) {
  const auto signer = buildSigningKey();
  if (!signer) GTEST_SKIP() << kNoBuildSigningKey;
  if (::geteuid() != 0) {
    ASSERT_TRUE(fs::exists("/usr/bin/fakeroot")) << "fakeroot (scripts/install-deps)";
  }
  corv::testing::SigningKey other;
  struct Case {
    const char* name;
    const corv::testing::SigningKey* signedWith;  // nullptr: no signature beside the package
    const char* said;
    bool installed;
  } cases[] = {
      {"signed with the suite's key", signer.get(), "installer returned success.", true},
      {"unsigned", nullptr, "no signature", false},
      {"signed with another key", &other, "does not verify with the suite's key", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThrowawayRoot root;
    TempDir handout;
    ASSERT_FALSE(fs::exists(installedKey(root)));
    fs::copy_file(kDeb, handout.path() / "CorvMgr.deb");
    if (c.signedWith)
      setup::testing::writeText(handout.path() / "CorvMgr.deb.sigx", c.signedWith->sign(readText(kDeb)));

    const QuietRun run = runQuietInstaller(handout.path(), root, dpkgOnTheRoot(root, handout.path()), {"--travex"});

    ASSERT_TRUE(run.done) << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.said));
    EXPECT_EQ(root.query("${Status}"), c.installed ? "install ok installed" : "") << run.output;
    const auto managed = plist::readPropertyListFile(root / setup::kManagedSettingsFile);
    EXPECT_EQ(static_cast<bool>(managed), c.installed) << "the managed settings follow an installation only";
    if (!c.installed) {
      EXPECT_FALSE(fs::exists(installedKey(root)));
      continue;
    }
    EXPECT_EQ(readText(installedKey(root)), readText(CORV_UPDATER_PUBLIC_KEY));
    ASSERT_TRUE(managed && managed->isDict());
    EXPECT_TRUE(managed->asDict()->getBool("silent_mode_enabled", false));
    EXPECT_FALSE(managed->asDict()->getBool("travex_enabled", true));
    EXPECT_TRUE(managed->asDict()->getBool("sso_enabled", false));
  }
}

// The package's life in a throwaway root, through the install helper as the interactive
// installer runs it (its package manager dpkg on that root, refusing a downgrade as apt
// does), from a root that holds nothing of the suite, its key included: a first
// installation, an upgrade that writes the user's analytics answer and resets the managed
// settings, a refused downgrade that changes neither, a purge that leaves nothing of the
// suite under /etc/corvane, and a new installation after it with analytics off.
TEST(PackageInThrowawayRoot, UpgradesRefusesADowngradeAndPurgesWhatTheRootToolsWrote) {
  const auto signer = buildSigningKey();
  if (!signer) GTEST_SKIP() << kNoBuildSigningKey;
  if (::geteuid() != 0) {
    ASSERT_TRUE(fs::exists("/usr/bin/fakeroot")) << "fakeroot (scripts/install-deps)";
  }

  ThrowawayRoot root;
  TempDir releases;
  const fs::path first = packageOfVersion(releases.path(), "1.0.0", *signer);
  const fs::path newer = packageOfVersion(releases.path(), "1.0.1", *signer);
  const fs::path older = packageOfVersion(releases.path(), "0.9.0", *signer);
  const fs::path packageManager = dpkgOnTheRoot(root, releases.path());
  const auto runHelper = [&](const fs::path& package, const char* answer) {
    ::setenv("CORV_SETUP_ROOT", root.path().c_str(), 1);
    ::setenv("CORV_SETUP_PACKAGE_MANAGER", packageManager.c_str(), 1);
    setup::CommandOutput out = runAndRead(
        {"/bin/sh", "-c", "unset SUDO_UID PKEXEC_UID; exec \"$0\" \"$@\" 2>&1", CORV_INSTALL_HELPER, "--package",
         package.string(), "--analytics", answer});
    ::unsetenv("CORV_SETUP_ROOT");
    ::unsetenv("CORV_SETUP_PACKAGE_MANAGER");
    return out;
  };
  const fs::path optIn = root.path() / setup::analyticsOptInFile();
  const fs::path managed = root.path() / setup::kManagedSettingsFile;
  // As root the answer must pass the agent's own check of the machine's file (root's, not
  // writable by others); as a user every file of the throwaway root is the user's, so only
  // its value is read.
  const auto analyticsAnswer = [&]() -> std::optional<bool> {
    if (::geteuid() == 0) return corv::readMasterOptIn(optIn);
    const auto file = plist::readPropertyListFile(optIn);
    if (!file || !file->isDict()) return std::nullopt;
    const plist::Value* value = file->get("analytics");
    return value ? value->readBool() : std::nullopt;
  };

  ASSERT_FALSE(fs::exists(installedKey(root)));
  setup::CommandOutput install = runHelper(first, "unasked");
  ASSERT_EQ(install.status, 0) << install.output;
  EXPECT_EQ(root.query("${Version}"), "1.0.0");
  EXPECT_EQ(readText(installedKey(root)), readText(CORV_UPDATER_PUBLIC_KEY));
  // A quiet installation's managed settings, as the installer leaves them.
  setup::testing::writeText(managed,
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                            "<key>silent_mode_enabled</key><true/><key>share_analytics_enabled</key><true/></dict></plist>\n");

  setup::CommandOutput upgrade = runHelper(newer, "yes");
  ASSERT_EQ(upgrade.status, 0) << upgrade.output;
  EXPECT_EQ(root.query("${Version}"), "1.0.1");
  EXPECT_EQ(analyticsAnswer(), std::optional<bool>(true)) << upgrade.output;
  const std::string reset = readText(managed);
  const auto resetSettings = plist::readPropertyListFile(managed);
  ASSERT_TRUE(resetSettings && resetSettings->isDict()) << reset;
  EXPECT_FALSE(resetSettings->asDict()->getBool("silent_mode_enabled", true)) << reset;
  EXPECT_FALSE(resetSettings->asDict()->getBool("share_analytics_enabled", true)) << reset;

  setup::CommandOutput downgrade = runHelper(older, "no");
  EXPECT_EQ(downgrade.status, 100) << downgrade.output;
  EXPECT_EQ(root.query("${Version}"), "1.0.1");
  EXPECT_EQ(analyticsAnswer(), std::optional<bool>(true)) << "a refused downgrade changed the answer";
  EXPECT_EQ(readText(managed), reset) << "a refused downgrade changed the managed settings";

  setup::CommandOutput remove = root.dpkg({"--remove", CORV_PACKAGE_NAME});
  ASSERT_EQ(remove.status, 0) << remove.output;
  EXPECT_TRUE(fs::exists(optIn)) << "a removal keeps what the administrator's tools chose";
  setup::CommandOutput purge = root.dpkg({"--purge", CORV_PACKAGE_NAME});
  ASSERT_EQ(purge.status, 0) << purge.output;
  EXPECT_EQ(entriesBelow(root / "/etc/corvane"), std::vector<std::string>{}) << purge.output;

  setup::CommandOutput fresh = root.dpkg({"--install", kDeb.string()});
  ASSERT_EQ(fresh.status, 0) << fresh.output;
  EXPECT_EQ(analyticsAnswer(), std::nullopt) << "the new installation inherited an answer";
  EXPECT_FALSE(fs::exists(managed));
  corv::CORVAnalyticsSettings framework;
  framework.groupId = corv::CORVAnalyticsBuildGroupID();
  framework.masterOptInFolder = root / "/etc/corvane";
  EXPECT_EQ(corv::CORVAnalyticsMasterOptInPath(framework), std::optional<fs::path>(optIn));
}

// The package through the real package manager, as a user installs it: apt-get in a
// throwaway copy of this machine's own root, a copy-on-write overlay in a mount and process
// namespace of its own (its changes in memory, gone with the namespace), chrooted into;
// nothing is downloaded, so the package's dependencies are this machine's (scripts/
// install-deps). There it is installed, removed and purged, then installed anew by the quiet
// installer from a handout root unpacked, run as through sudo with the NO THANKS switch.
// What each step left is copied out for the test to read. Only as root: a user's namespace
// cannot map the machine's root user, so neither apt nor dpkg could change root's files in
// the copy (and the kernel refuses to overlay a root with mounts below it there).
class AptInACopyOfThisMachine {
 public:
  // The reason this machine cannot make the copy, or "".
  static std::string unavailableReason() {
    if (::geteuid() != 0)
      return "apt changes root's files, which a user's namespace cannot map: the root run covers the package "
             "through apt";
    for (const char* tool : {"/usr/bin/unshare", "/usr/bin/apt-get", "/usr/sbin/chroot"})
      if (!fs::exists(tool)) return std::string(tool) + " is not installed";
    if (runAndRead({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/true"}).status != 0)
      return "no mount namespace can be made here";
    return "";
  }

  // Runs `steps` (shell commands; in_root, step and look are defined for them) in the
  // copy, the handout's files under /run/handout there; the status of the whole run.
  int run(const std::string& steps, const fs::path& handout) {
    const std::string script =
        "set -eu\n"
        "work=$1 handout=$2 out=$3 ceiling=$4 build=$5\n"
        "mount -t tmpfs -o mode=0700 tmpfs \"$work\"\n"
        "cd \"$work\" && mkdir upper work root\n"
        // Relative layer paths: a blank or comma in the folder's path stays out of the options.
        "mount -t overlay overlay -o lowerdir=/,upperdir=upper,workdir=work root || exit 77\n"
        "r=$work/root\n"
        "mount -t proc proc \"$r/proc\"\n"
        // A /run without systemd's or udev's sockets, so the maintainer scripts touch no
        // running service; no /sys, so no uevent is triggered on this machine's devices.
        "mount -t tmpfs -o mode=0755 tmpfs \"$r/run\"\n"
        "mount -t tmpfs -o mode=0755 tmpfs \"$r/dev\"\n"
        "for node in null zero full random urandom; do : > \"$r/dev/$node\"; mount --bind \"/dev/$node\" \"$r/dev/$node\"; done\n"
        // Terminals of its own, for dpkg's log.
        "mkdir \"$r/dev/pts\" && mount -t devpts -o newinstance,ptmxmode=0666 devpts \"$r/dev/pts\" && "
        "ln -s pts/ptmx \"$r/dev/ptmx\"\n"
        // apt without any source: it takes what it needs from this machine, never from a mirror.
        "mkdir \"$r/run/no-sources\"\n"
        "printf 'Dir::Etc::SourceList \"/dev/null\";\\nDir::Etc::SourceParts \"/run/no-sources\";\\n' "
        "> \"$r/run/no-sources/apt.conf\"\n"
        "mkdir \"$r/run/out\" && mount --bind \"$out\" \"$r/run/out\"\n"
        "mkdir -m 0755 \"$r/run/handout\" && cp -p \"$handout\"/* \"$r/run/handout/\"\n"
        // The build tree where it is here, read-only: a sanitizer tree's programs find their
        // libraries there.
        "mkdir -p \"$r$build\" && mount --bind \"$build\" \"$r$build\" && mount -o remount,bind,ro \"$r$build\"\n"
        "in_root() { chroot \"$r\" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "
        "DEBIAN_FRONTEND=noninteractive QT_QPA_PLATFORM=offscreen "
        "APT_CONFIG=/run/no-sources/apt.conf ${ASAN_OPTIONS:+ASAN_OPTIONS=\"$ASAN_OPTIONS\"} "
        "${UBSAN_OPTIONS:+UBSAN_OPTIONS=\"$UBSAN_OPTIONS\"} ${LSAN_OPTIONS:+LSAN_OPTIONS=\"$LSAN_OPTIONS\"} \"$@\"; }\n"
        // step NAME COMMAND...: its output and status in NAME.log and NAME.status.
        "step() { name=$1; shift; status=0; in_root \"$@\" > \"$out/$name.log\" 2>&1 || status=$?; "
        "echo $status > \"$out/$name.status\"; }\n"
        // look NAME SHELL-COMMAND: what it prints, in NAME.
        "look() { name=$1; shift; in_root /bin/sh -c \"$*\" > \"$out/$name\" 2>&1 || true; }\n" +
        steps;
    return runAndRead({"/usr/bin/unshare", "--mount", "--pid", "--fork", "--propagation", "private", "/bin/sh", "-c",
                       script, "sh", work_.path().string(), handout.string(), out_.path().string(),
                       std::to_string(std::chrono::duration_cast<std::chrono::seconds>(corv::testing::patience()).count()),
                       CORV_BINARY_DIR})
        .status;
  }
  // What a step or a look left.
  std::string seen(const std::string& name) const { return readText(file(name)); }
  fs::path file(const std::string& name) const { return out_ / name; }

 private:
  TempDir work_;
  TempDir out_;
};

// The steps a user takes with apt, and the quiet installer an administrator runs through
// sudo from a handout he unpacked as root: each step's state looked at in the copy.
TEST(PackageThroughApt, InstallsRemovesPurgesAndInstallsAnewQuietlyWithNoThanksInACopyOfThisMachine) {
  if (const std::string why = AptInACopyOfThisMachine::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  const auto signer = buildSigningKey();
  if (!signer) GTEST_SKIP() << kNoBuildSigningKey;
  TempDir handout;
  fs::permissions(handout.path(), fs::perms(0755));
  fs::copy_file(kDeb, handout.path() / "CorvMgr.deb");
  setup::testing::writeText(handout.path() / "CorvMgr.deb.sigx", signer->sign(readText(kDeb)));
  fs::copy_file(CORV_QUIET_INSTALLER, handout.path() / fs::path(CORV_QUIET_INSTALLER).filename());
  const auto hostPackage = [] {
    return runAndRead({"/usr/bin/dpkg-query", "-W", "-f", "${Status} ${Version}", CORV_PACKAGE_NAME}).output;
  };
  const std::string hostHadThePackage = hostPackage();
  const bool hostHadTheAgent = fs::exists(setup::UninstallerSettings{}.agentBinary);
  const std::string managed = std::string("/") + setup::kManagedSettingsFile;

  const std::string state =
      "look $1.status \"dpkg-query -W -f='\\${Status}' " CORV_PACKAGE_NAME "\"\n"
      "look $1.agent 'ls /usr/lib/corvane/CorvMgrDaemon'\n"
      "look $1.rules 'cat /usr/lib/udev/rules.d/70-corvane.rules'\n"
      "look $1.modules 'cat /usr/lib/modules-load.d/corvane.conf'\n"
      "look $1.enabled 'readlink /etc/systemd/user/default.target.wants/corvane-agent.service'\n"
      "look $1.group 'getent group corvane-driver'\n"
      "look $1.etc 'ls -A /etc/corvane'\n"
      "look $1.managed 'cat " + managed + "'\n";
  AptInACopyOfThisMachine copy;
  const int status = copy.run(
      "state() {\n" + state + "}\n"
      "step install apt-get install --yes /run/handout/CorvMgr.deb; state installed\n"
      "step remove apt-get remove --yes " CORV_PACKAGE_NAME "; state removed\n"
      "step purge apt-get purge --yes " CORV_PACKAGE_NAME "; state purged\n"
      // The quiet installer says it is done, then waits 30 seconds before it ends: it is
      // stopped once it has said so (or has ended, or the ceiling came).
      "in_root env SUDO_UID=1000 '/run/handout/" + fs::path(CORV_QUIET_INSTALLER).filename().string() +
          "' en --quiet --analytics > \"$out/quiet.log\" 2>&1 &\n"
          "quiet=$! polls=$((ceiling * 10))\n"
          "while [ $polls -gt 0 ] && kill -0 $quiet 2>/dev/null && ! grep -q 'CorvBrivel Installer: processDone.' "
          "\"$out/quiet.log\"; do sleep 0.1; polls=$((polls - 1)); done\n"
          "{ kill $quiet; wait $quiet; } 2>/dev/null || true\n"
          "state quiet\n"
          "step purge-again apt-get purge --yes " CORV_PACKAGE_NAME "; state purged-again\n",
      handout.path());
  if (status == 77) GTEST_SKIP() << "the kernel cannot overlay this machine's root";
  ASSERT_EQ(status, 0) << "the copy could not be made";

  // apt installs it with what it needs from this machine; the seat's user's rules, uinput
  // at boot, the agent for every user and the driver host's group are there.
  ASSERT_EQ(copy.seen("install.status"), "0\n") << copy.seen("install.log");
  EXPECT_EQ(copy.seen("installed.status"), "install ok installed");
  EXPECT_EQ(copy.seen("installed.agent"), "/usr/lib/corvane/CorvMgrDaemon\n");
  EXPECT_THAT(copy.seen("installed.rules"), HasSubstr("SUBSYSTEM==\"misc\", KERNEL==\"uinput\", TAG+=\"uaccess\"\n"));
  EXPECT_THAT(copy.seen("installed.modules"), HasSubstr("\nuinput\n"));
  EXPECT_THAT(copy.seen("installed.enabled"), HasSubstr("/usr/lib/systemd/user/corvane-agent.service"));
  EXPECT_THAT(copy.seen("installed.group"), ::testing::StartsWith("corvane-driver:x:")) << copy.seen("install.log");

  // Removed: the programs and the agent's link go, the administrator's files stay.
  ASSERT_EQ(copy.seen("remove.status"), "0\n") << copy.seen("remove.log");
  EXPECT_EQ(copy.seen("removed.status"), "deinstall ok config-files");
  EXPECT_THAT(copy.seen("removed.agent"), HasSubstr("No such file"));
  EXPECT_THAT(copy.seen("removed.enabled"), Not(HasSubstr("corvane-agent.service")));
  EXPECT_THAT(copy.seen("removed.etc"), HasSubstr("identity.conf"));

  // Purged: nothing of it is left under /etc/corvane.
  ASSERT_EQ(copy.seen("purge.status"), "0\n") << copy.seen("purge.log");
  EXPECT_THAT(copy.seen("purged.status"), Not(HasSubstr("installed")));
  EXPECT_THAT(copy.seen("purged.etc"), HasSubstr("No such file"));

  // A new installation by the quiet installer through sudo, from a handout of root's, with
  // NO THANKS: apt installed it, and analytics stay off.
  const std::string quiet = copy.seen("quiet.log");
  EXPECT_THAT(quiet, HasSubstr("CorvBrivel Installer: installer returned success.")) << quiet;
  EXPECT_EQ(copy.seen("quiet.status"), "install ok installed") << quiet;
  EXPECT_THAT(copy.seen("quiet.rules"), HasSubstr("KERNEL==\"uinput\", TAG+=\"uaccess\""));
  const auto settings = plist::readPropertyListFile(copy.file("quiet.managed"));
  ASSERT_TRUE(settings && settings->isDict()) << copy.seen("quiet.managed") << quiet;
  EXPECT_TRUE(settings->asDict()->getBool("silent_mode_enabled", false));
  EXPECT_FALSE(settings->asDict()->getBool("share_analytics_enabled", true)) << "NO THANKS became yes";

  // The next purge takes the quiet installation's settings too.
  ASSERT_EQ(copy.seen("purge-again.status"), "0\n") << copy.seen("purge-again.log");
  EXPECT_THAT(copy.seen("purged-again.managed"), HasSubstr("No such file"));

  // This machine's own root is as it was.
  EXPECT_EQ(hostPackage(), hostHadThePackage) << "the package's state on this machine changed";
  EXPECT_EQ(fs::exists(setup::UninstallerSettings{}.agentBinary), hostHadTheAgent);
}

// The container engine's client, when one is installed.
std::string dockerClient() {
  for (const char* path : {"/usr/bin/docker", "/usr/local/bin/docker"}) {
    if (fs::exists(path)) return path;
  }
  return "";
}

// In a throwaway Debian container: install the package with apt, start the agent through
// D-Bus activation on a user's session bus, remove the package and check what is left.
TEST(PackageInContainer, InstallsActivatesTheAgentAndRemoves) {
  const std::string docker = dockerClient();
  if (docker.empty()) GTEST_SKIP() << "no container engine client on this machine";
  if (runAndRead({docker, "info"}).status != 0) GTEST_SKIP() << "the container engine is not running";
  const std::string image = "debian:12";
  if (runAndRead({docker, "image", "inspect", image}).status != 0 && runAndRead({docker, "pull", image}).status != 0) {
    GTEST_SKIP() << "the image " << image << " is not available";
  }
  const char* script =
      "set -e\n"
      "export DEBIAN_FRONTEND=noninteractive\n"
      "apt-get update -qq\n"
      "apt-get install -y -qq /pkg/CorvMgr.deb dbus >/dev/null\n"
      "test -x /usr/lib/corvane/CorvMgrDaemon\n"
      "test -L /etc/systemd/user/default.target.wants/corvane-agent.service\n"
      "if command -v pkaction >/dev/null; then pkaction --action-id com.corvane.manager.plugsetter >/dev/null; fi\n"
      "useradd -m made-up-user\n"
      "su made-up-user -c 'dbus-run-session -- dbus-send --session --print-reply --dest=com.corvane.manager.Daemon "
      "/com/corvane/manager/Daemon org.freedesktop.DBus.Peer.Ping'\n"
      "apt-get remove -y -qq corvmgr >/dev/null\n"
      "test ! -e /usr/lib/corvane/CorvMgrDaemon\n"
      "test ! -e /etc/systemd/user/default.target.wants/corvane-agent.service\n"
      "echo container-check-passed\n";
  setup::CommandOutput run = runAndRead({docker, "run", "--rm", "-v", kDeb.parent_path().string() + ":/pkg:ro", image,
                                         "/bin/sh", "-c", script});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("container-check-passed"));
}

}  // namespace
