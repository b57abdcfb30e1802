// An updater session's options, their display text and the argument vector the updater
// program gets; the action codes; the system version sent as "osFlag"; the launcher.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Process.h"
#include "Mac/Common/OtherAdditions/SystemVersionUtil.h"
#include "Mac/Common/tests/PollRunLoop.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/updates/KExternalSoftwareUpdater.h"
#include "Mac/Daemon/updates/KPurvekSession.h"
#include "Mac/Daemon/updates/OsFlag.h"
#include "Mac/Daemon/updates/tests/ScopedEnvironment.h"

namespace {

namespace fs = std::filesystem;
using namespace Corvane::KDeviceMgr::KUpdater;
using corv::testing::ScopedEnvironment;
using corv::testing::TempDir;
using Arguments = std::vector<std::string>;

// The arguments the fake updater recorded.
Arguments recordedArguments(const fs::path& record) {
  std::ifstream in(record, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Arguments arguments;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    arguments.push_back(bytes.substr(start, end - start));
  return arguments;
}

// A session on the fake updater, with a temporary home (so a temporary Updates folder)
// and the record file the fake writes.
class UpdaterRun : public ::testing::Test {
 protected:
  void SetUp() override {
    environment.set("HOME", home.path().string());
    environment.set("XDG_DATA_HOME", std::nullopt);
    environment.set("CORV_FAKE_UPDATER_RECORD", record.string());
  }
  // Runs `action` on a fresh session 7 whose options `fill` set; the arguments the
  // updater got.
  template <typename Fill, typename Action>
  Arguments run(Fill fill, Action action) {
    std::shared_ptr<KPurvekSession> session = KPurvekSession::CreateInstance(7, CORV_FAKE_UPDATER);
    fill(*session);
    std::unique_ptr<purvek::Process> process;
    KExternalSoftwareUpdater updater(session, [&process](std::unique_ptr<purvek::Process> started) {
      process = std::move(started);
    });
    EXPECT_TRUE(action(updater));
    EXPECT_TRUE(process);
    if (!process) return {};
    EXPECT_TRUE(process->waitForTermination());
    expected = session->GetArgumentVector();
    return recordedArguments(record);
  }

  TempDir home;
  fs::path record = home / "arguments";
  ScopedEnvironment environment;
  Arguments expected;
};

// The value of `name` in a name/value argument list, or nullopt.
std::optional<std::string> option(const Arguments& arguments, const std::string& name) {
  for (std::size_t i = 0; i + 1 < arguments.size(); i += 2)
    if (arguments[i] == name) return arguments[i + 1];
  return std::nullopt;
}

TEST_F(UpdaterRun, EachValueReachesTheUpdaterAsExactlyOneArgument) {
  const std::vector<std::string> values = {
      "Alpha Beta 8", "tab\tinside", "\ttabs around\t", "say \"hi\" there", "\"", "\" x", "/prodName",
      "",             " ",          "a  b",          "'single'",         "ünïcødé", "$HOME;`x`",
  };
  for (const std::string& value : values) {
    SCOPED_TRACE("value [" + value + "]");
    const Arguments arguments = run(
        [&](KPurvekSession& session) {
          session.SetApplication(value, "1.0");
          session.SetParameter("uid", value);
          session.SetParameter("queryString", std::vector<std::string>{value, "k=v"});
        },
        [](KExternalSoftwareUpdater& updater) { return updater.DownloadUpdate(); });
    EXPECT_EQ(arguments, expected);
    EXPECT_EQ(option(arguments, "/appName"), value);
    EXPECT_EQ(option(arguments, "/uid"), value);
    ASSERT_GE(arguments.size(), 4u);
    EXPECT_EQ(Arguments(arguments.end() - 4, arguments.end()), (Arguments{"/queryString", value, "/queryString", "k=v"}));
  }
}

TEST_F(UpdaterRun, EachActionSendsItsCodeFlagsAndTheUpdatesFolder) {
  struct Case {
    const char* action;
    bool (*start)(KExternalSoftwareUpdater&);
    const char *messageId, *check, *download, *execute;
  };
  const Case cases[] = {
      {"download", [](KExternalSoftwareUpdater& u) { return u.DownloadUpdate(); }, "0", "0", "1", "0"},
      {"install", [](KExternalSoftwareUpdater& u) { return u.InstallUpdate(); }, "1", "0", "0", "1"},
      {"download and install", [](KExternalSoftwareUpdater& u) { return u.DownloadAndInstallUpdate(); }, "2", "0",
       "1", "1"},
      {"check", [](KExternalSoftwareUpdater& u) { return u.CheckUpdate(); }, "3", "1", "0", "0"},
  };
  const std::string updates = (home.path() / ".local/share/corvane/Updates").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const Arguments arguments =
        run([](KPurvekSession& session) { session.SetParameter("copyDirectory", "/somewhere/else"); }, c.start);
    EXPECT_EQ(option(arguments, "/messageId"), c.messageId);
    EXPECT_EQ(option(arguments, "/check"), c.check);
    EXPECT_EQ(option(arguments, "/download"), c.download);
    EXPECT_EQ(option(arguments, "/execute"), c.execute);
    EXPECT_EQ(option(arguments, "/copyDirectory"), updates);
    EXPECT_EQ(option(arguments, "/contextId"), "7");
    EXPECT_EQ(option(arguments, "/osBit"), "64");
  }
}

TEST(UpdaterSession, DisplayTextQuotesValuesWithBlanksOnly) {
  struct Case {
    const char* what;
    void (*fill)(KPurvekSession&);
    std::string text;
  };
  const Case cases[] = {
      {"blank quoted", [](KPurvekSession& s) { s.SetParameter("appName", "Alpha Beta 8"); },
       "/appName \"Alpha Beta 8\" "},
      {"tab not quoted", [](KPurvekSession& s) { s.SetParameter("appName", "a\tb"); }, "/appName a\tb "},
      {"later value wins", [](KPurvekSession& s) { s.SetBrand("one"), s.SetBrand("two"); }, "/brand two "},
      {"skipped when empty", [](KPurvekSession& s) { s.SetParameter("cancel", "", true); }, ""},
      {"empty kept", [](KPurvekSession& s) { s.SetParameter("uid", ""); }, "/uid  "},
      {"empty list skipped", [](KPurvekSession& s) { s.SetParameter("queryString", std::vector<std::string>{}, true); },
       ""},
      {"lists after singles, in order",
       [](KPurvekSession& s) {
         s.SetParameter("queryString", std::vector<std::string>{"a=1", "b=2", "c=3"});
         s.SetParameter("uid", "u");
       },
       "/uid u /queryString a=1 /queryString b=2 /queryString c=3 "},
      {"key order",
       [](KPurvekSession& s) {
         s.SetProduct("p", "1.2", "zip");
         s.SetApplication("Corv", "9");
         s.SetBusinessName("bu1");
       },
       "/appName Corv /appVersion 9 /bu bu1 /prodExt zip /prodName p /prodVersion 1.2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto session = KPurvekSession::CreateInstance(3, "/nonexistent");
    const std::string base = session->GetCommandLineArguments();
    c.fill(*session);
    // The fixed options of every session come in key order among the others.
    const std::string osFlag = "/osBit 64 /osFlag " + OsFlag::OsFlagFromSystem() + " ";
    std::string text = session->GetCommandLineArguments();
    for (const std::string& fixed : {std::string("/contextId 3 "), osFlag}) {
      const auto at = text.find(fixed);
      ASSERT_NE(at, std::string::npos) << text;
      text.erase(at, fixed.size());
    }
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(base, "/contextId 3 " + osFlag);
  }
}

TEST(UpdaterSession, OsFlagIsTheSystemVersionWhenItIsDottedNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"22.04", "22.04"}, {"11.7.10", "11.7.10"}, {" 12.6\t", "12.6"}, {"12", "0.0"},
      {"13.5 beta", "0.0"}, {"1.2.3.4", "0.0"}, {"", "0.0"},
  };
  for (const auto& [version, flag] : cases) {
    SCOPED_TRACE(version);
    TempDir root;
    fs::create_directories(root / "etc");
    std::ofstream(root / "etc/os-release") << "NAME=\"Made Up OS\"\nVERSION_ID=\"" << version << "\"\n";
    EXPECT_EQ(OsFlag::OsFlagFromSystem(SystemVersionUtil(root.path())), flag);
  }
}

TEST(UpdaterLauncher, StartsOnceAndOnlyAnExistingProgram) {
  purvek::Process missing;
  missing.setApplicationPath("/nonexistent/CorvMgrUpdater");
  EXPECT_FALSE(missing.createProcess());
  EXPECT_FALSE(missing.waitForTermination());
  EXPECT_EQ(missing.processIdentifier(), -1);

  purvek::Process once;
  once.setApplicationPath("/bin/sh");
  once.setArguments({"-c", "exit 3"});
  ASSERT_TRUE(once.createProcess());
  EXPECT_FALSE(once.createProcess());
  EXPECT_FALSE(once.waitForTermination());
  EXPECT_EQ(once.getTerminationStatus(), 3);
}

TEST(UpdaterLauncher, AWatchedUpdaterIsReapedWhenItEnds) {
  corv::testing::PollRunLoop loop;
  purvek::Process process;
  process.setApplicationPath("/bin/sh");
  process.setArguments({"-c", "exit 5"});
  ASSERT_TRUE(process.createProcess());
  const pid_t pid = process.processIdentifier();
  std::optional<int> ended;
  process.watchTermination(loop, [&ended](purvek::Process& p) { ended = p.getTerminationStatus(); });
  ASSERT_TRUE(loop.runUntil([&] { return ended.has_value(); }));
  EXPECT_EQ(*ended, 5);
  EXPECT_FALSE(process.isRunning());
  // Reaped: no zombie is left under the id.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
}

TEST(UpdaterLauncher, TrimRemovesOnlyTheGivenCharactersAtTheEnds) {
  const std::pair<const char*, const char*> cases[] = {
      {"  a b\t", "a b"}, {"\t\t", ""}, {"", ""}, {"x", "x"}, {" \"q\" ", "\"q\""},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(purvek::trim(text, " \t"), trimmed) << text;
}

}  // namespace
