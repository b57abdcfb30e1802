#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/ApplicationBundle.h"
#include "Platform/desktop/DesktopEntry.h"
#include "Mac/Common/OtherAdditions/NSWorkspace+LaunchArgs.h"
#include "Mac/Common/tests/TempDir.h"
#include "testing/Patience.h"

namespace {

namespace fs = std::filesystem;
using corv::DesktopEntry;
using corv::DesktopEntryDirectories;

void writeFile(const fs::path& path, const std::string& text, bool executable = false) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
  if (executable) fs::permissions(path, fs::perms::owner_all);
}

TEST(DesktopEntryTest, ValuesLocalizedNamesAndGroups) {
  auto entry = DesktopEntry::parse(
      "# comment\n"
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Settings\n"
      "Name[de]=Einstellungen\n"
      "Name[sr@latin]=Podesavanja\n"
      "Name[pt_BR]=Configuracoes\n"
      "Comment = two\\sblanks\\tand\\\\ a backslash \n"
      "Name=ignored second occurrence\n"
      "[Desktop Action New]\n"
      "Name=Other group\n");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->value("Type"), "Application");
  EXPECT_EQ(entry->value("Comment"), "two blanks\tand\\ a backslash");
  EXPECT_EQ(entry->value("Missing"), std::nullopt);
  const std::pair<const char*, const char*> names[] = {
      {"de_DE.UTF-8", "Einstellungen"}, {"de", "Einstellungen"},       {"sr_RS@latin", "Podesavanja"},
      {"pt_BR.UTF-8", "Configuracoes"}, {"pt_PT.UTF-8", "Settings"},   {"C", "Settings"},
      {"", "Settings"},
  };
  for (const auto& [locale, name] : names) EXPECT_EQ(entry->localizedValue("Name", locale), name) << locale;

  EXPECT_FALSE(DesktopEntry::parse("[Other]\nName=x\n[Desktop Entry]\nName=y\n"));
  EXPECT_FALSE(DesktopEntry::parse("Name=no group\n"));
}

TEST(DesktopEntryTest, ExecSplitsQuotesAndFieldCodes) {
  struct Row {
    const char* exec;
    std::optional<std::vector<std::string>> argv;
  };
  const Row rows[] = {
      {"corvane-settings %U", std::vector<std::string>{"corvane-settings"}},
      // \s is a blank once the value is read, so it separates arguments.
      {R"(/opt/My\sApp/run --flag %f)", std::vector<std::string>{"/opt/My", "App/run", "--flag"}},
      {R"("/opt/My App/run" "a \\"quoted\\" word")", std::vector<std::string>{"/opt/My App/run", R"(a "quoted" word)"}},
      {"app %i --name=%c 100%% %k", std::vector<std::string>{"app", "--icon", "corvane", "--name=Réglages", "100%",
                                                             "/apps/x.desktop"}},
      {"app \"unterminated", std::nullopt},
      {"app ; rm -rf /", std::nullopt},  // reserved characters must be quoted
      {"app $HOME", std::nullopt},
      {"app \"$HOME; ok\"", std::vector<std::string>{"app", "$HOME; ok"}},
      {"%U", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) {
    auto entry = DesktopEntry::parse(std::string("[Desktop Entry]\nName=Settings\nName[fr]=Réglages\nIcon=corvane\nExec=") +
                                         row.exec + "\n",
                                     "/apps/x.desktop");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->commandLine("fr_FR.UTF-8"), row.argv) << row.exec;
  }
}

TEST(DesktopEntryTest, FindFollowsTheDataFoldersInOrder) {
  corv::testing::TempDir dir;
  const fs::path home = dir / "home", local = dir / "local", system = dir / "system";
  const std::string app = "[Desktop Entry]\nType=Application\nExec=app\nName=";
  writeFile(home / "applications/com.corvane.Hidden.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n");
  writeFile(system / "applications/com.corvane.Hidden.desktop", app + "System Hidden\n");
  writeFile(local / "applications/com.corvane.Both.desktop", app + "Local\n");
  writeFile(system / "applications/com.corvane.Both.desktop", app + "System\n");
  writeFile(system / "applications/corvane/tools/probe.desktop", app + "Nested\n");
  writeFile(system / "applications/com.corvane.Link.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.invalid\n");
  const DesktopEntryDirectories dirs{{home, local, system}};

  auto name = [&](const std::string& id) -> std::optional<std::string> {
    auto entry = DesktopEntry::find(id, dirs);
    return entry ? entry->value("Name") : std::nullopt;
  };
  EXPECT_EQ(name("com.corvane.Both.desktop"), "Local");
  EXPECT_EQ(name("corvane-tools-probe.desktop"), "Nested");
  EXPECT_EQ(name("com.corvane.Hidden.desktop"), std::nullopt);  // deleted by the user's own entry
  EXPECT_EQ(name("com.corvane.Link.desktop"), std::nullopt);    // no application
  EXPECT_EQ(name("com.corvane.Missing.desktop"), std::nullopt);
  EXPECT_EQ(name("../system/applications/com.corvane.Both.desktop"), std::nullopt);
  EXPECT_EQ(name(""), std::nullopt);
}

TEST(ApplicationBundleTest, DisplayNamesFromTheEntryCachedPerIdentifier) {
  corv::testing::TempDir dir;
  const fs::path applications = dir / "data/applications";
  writeFile(applications / "com.corvane.Named.desktop",
            "[Desktop Entry]\nType=Application\nExec=app\nName=Corvane Options.app\nName[fr]=Options Corvane\n");
  writeFile(applications / "com.corvane.Plain.desktop", "[Desktop Entry]\nType=Application\nExec=app\nName=Plain\n");
  writeFile(applications / "com.corvane.Nameless.desktop", "[Desktop Entry]\nType=Application\nExec=app\n");
  writeFile(applications / "com.corvane.Link.desktop", "[Desktop Entry]\nType=Link\nName=Link\n");
  writeFile(dir / "notes.txt", "[Desktop Entry]\nType=Application\nName=Notes\n");
  const DesktopEntryDirectories dirs{{dir / "data"}};

  const char* saved = std::getenv("LC_ALL");
  const std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("LC_ALL", "C", 1);
  auto named = corv::ApplicationBundle::withIdentifier("com.corvane.Named", dirs);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->identifier, "com.corvane.Named");
  EXPECT_EQ(CorvaneAdditions::displayFriendlyName(*named), "Corvane Options");
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  EXPECT_EQ(CorvaneAdditions::displayFriendlyName(*named), "Corvane Options");  // cached for the identifier
  auto plain = corv::ApplicationBundle::atPath(applications / "com.corvane.Plain.desktop");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->identifier, "com.corvane.Plain");
  EXPECT_EQ(CorvaneAdditions::displayFriendlyName(*plain), "Plain");
  if (old) setenv("LC_ALL", old->c_str(), 1);
  else unsetenv("LC_ALL");

  EXPECT_EQ(CorvaneAdditions::displayFriendlyName(*corv::ApplicationBundle::withIdentifier("com.corvane.Nameless", dirs)),
            std::nullopt);
  EXPECT_FALSE(corv::ApplicationBundle::withIdentifier("com.corvane.Link", dirs));
  EXPECT_FALSE(corv::ApplicationBundle::withIdentifier("", dirs));
  EXPECT_FALSE(corv::ApplicationBundle::atPath(applications / "com.corvane.Link.desktop"));
  EXPECT_FALSE(corv::ApplicationBundle::atPath(dir / "notes.txt"));
}

// A fake application: writes its arguments, one a line, into a FIFO the test reads.
class LaunchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/gio", "/usr/bin/setsid"})
      if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed (scripts/install-deps installs it)";
    fifo_ = dir_ / "arguments";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    writeFile(dir_ / "bin/fake app", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + fifo_.string() + "\"\n", true);
    tools_.directories = DesktopEntryDirectories{{dir_ / "data"}};
  }

  void addEntry(const std::string& id, const std::string& exec) {
    writeFile(dir_ / "data/applications" / (id + ".desktop"),
              "[Desktop Entry]\nType=Application\nName=Fake\nExec=" + exec + "\n");
  }

  std::string quotedApp() const { return "\"" + (dir_ / "bin/fake app").string() + "\""; }

  // The lines the fake application wrote; nullopt when it did not run and write them
  // within the run's ceiling.
  std::optional<std::vector<std::string>> argumentsSeen() {
    int fd = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string text;
    bool sawWriter = false;
    for (const auto end = std::chrono::steady_clock::now() + corv::testing::patience();;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
        corv::testing::reportGaveUp("the fake application to write its arguments and end", "what it wrote: " + text);
        break;
      }
      char buffer[256];
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        sawWriter = true;
        text.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 && (sawWriter || (p.revents & POLLHUP))) {
        break;
      }
    }
    close(fd);
    if (!sawWriter) return std::nullopt;
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

  corv::testing::TempDir dir_;
  fs::path fifo_;
  corv::ApplicationLaunchTools tools_;
};

TEST_F(LaunchFixture, WithoutArgumentsTheDesktopLauncherStartsTheEntry) {
  addEntry("com.corvane.Fake", quotedApp() + " --from-entry %U");
  EXPECT_TRUE(LaunchArgs::launchApplicationWithBundleID("com.corvane.Fake", tools_));
  EXPECT_EQ(argumentsSeen(), (std::vector<std::string>{"--from-entry"}));
}

TEST_F(LaunchFixture, ArgumentsFollowTheEntrysCommandUnchanged) {
  addEntry("com.corvane.Corv-Brivel", quotedApp() + " --from-entry %U");
  const std::vector<std::string> args{"--initiator", "fn+lmb", "two words; $(not run)"};
  EXPECT_TRUE(LaunchArgs::launchApplicationWithBundleIDLaunchArgs("com.corvane.Corv-Brivel", args, tools_));
  EXPECT_EQ(argumentsSeen(), (std::vector<std::string>{"--from-entry", "--initiator", "fn+lmb", "two words; $(not run)"}));
}

TEST_F(LaunchFixture, NothingStartsWithoutAUsableEntry) {
  addEntry("com.corvane.NoProgram", "/nonexistent/program %U");
  addEntry("com.corvane.BadExec", "app \"unterminated");
  EXPECT_FALSE(LaunchArgs::launchApplicationWithBundleID("", tools_));
  EXPECT_FALSE(LaunchArgs::launchApplicationWithBundleIDLaunchArgs("", std::vector<std::string>{"--loginView"}, tools_));
  EXPECT_FALSE(LaunchArgs::launchApplicationWithBundleID("com.corvane.Missing", tools_));
  EXPECT_FALSE(LaunchArgs::launchApplicationWithBundleIDLaunchArgs("com.corvane.NoProgram",
                                                                   std::vector<std::string>{"--loginView"}, tools_));
  EXPECT_FALSE(LaunchArgs::launchApplicationWithBundleIDLaunchArgs("com.corvane.BadExec",
                                                                   std::vector<std::string>{"--loginView"}, tools_));
  // The desktop launcher reports an entry whose program is missing.
  EXPECT_FALSE(LaunchArgs::launchApplicationWithBundleID("com.corvane.NoProgram", tools_));
}

}  // namespace
