// The ulsclient program itself, fed on its standard input.

#include <sys/stat.h>

#include <algorithm>

#include "ulsclient/EventUpload.h"
#include "ulsclient/tests/ChildProcess.h"
#include "ulsclient/tests/ClientTestSupport.h"

namespace uls {
namespace {

using json = nlohmann::json;
using testing::ChildProcess;
using testing::ChildResult;

// Carries neither a newline nor an "upload" member: callers end the line themselves, and the
// "upload" found in stored lines is the client's addition.
constexpr const char* kEvent = R"({"app":"Corv Probe","evcat":"probe","evname":"made-up"})";

class ClientProcessTest : public testing::ClientTest {
 protected:
  // Every client started here keeps its files under the test's root_, so what it wrote can be read
  // back through registryPath() and eventsPath().
  ChildResult run(const std::vector<std::string>& args, const std::string& input) {
    ChildProcess child(CORV_ULSCLIENT, args, {{"XDG_DATA_HOME", root_.string()}});
    return child.finish(input);
  }
  std::string debugLog() const { return (root_ / "debug.log").string(); }
  // The search resumes one character after each hit, so overlapping hits count too: "aa" is found
  // twice in "aaa".
  static std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(ClientProcessTest, EndsWriteTheEventsAndOnlyOffUploads) {
  struct Case {
    std::string ending;
    std::size_t uploads;
  };
  // The empty ending is an input that just stops after the second event. ".EOF trailing" must not
  // upload either; only ".OFF" does.
  const Case cases[] = {{".EOF\n", 0}, {"", 0}, {".OFF\n", 1}, {".EOF trailing\n", 0}};
  for (const Case& c : cases) {
    // Each ending starts as a new installation. The debug log lies in root_, outside folder(), so
    // it needs its own removal or the counts below would add up over the cases.
    std::filesystem::remove_all(folder());
    std::filesystem::remove(debugLog());
    ChildResult result = run({"--debugout", debugLog()}, std::string(kEvent) + "\n" + kEvent + "\n" + c.ending);
    EXPECT_EQ(result.status, 0) << c.ending;
    // After ".OFF" the events went into a batch; with no analytics host set up its
    // transfer fails and the batch is kept for a later upload.
    const auto failed = uls::failedBatches(eventsPath().string());
    EXPECT_EQ(failed.size(), c.uploads) << c.ending;
    EXPECT_EQ(std::filesystem::exists(eventsPath()), c.uploads == 0) << c.ending;
    // The events are in the batch after ".OFF" and in the events file otherwise. Choosing by
    // failed.empty() keeps failed[0] valid even when the size check above has failed.
    auto stored = lines(readText(failed.empty() ? eventsPath() : std::filesystem::path(failed[0].path)));
    // The two events and the registry's own records of a new installation.
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(),
                            [](const std::string& l) { return l.find("\"evcat\":\"probe\"") != std::string::npos; }),
              2)
        << c.ending;
    // at() throws when the member is missing, so this catches both a broken line and a record
    // stored without "upload", the registry's own records included.
    for (const auto& line : stored) EXPECT_NO_THROW((void)json::parse(line).at("upload")) << line;
    std::string log = readText(debugLog());
    EXPECT_EQ(count(log, "!!! UPLOAD forced !!!!"), c.uploads) << c.ending;
    // Nothing was delivered, so no upload time is recorded.
    EXPECT_FALSE(json::parse(readText(registryPath())).contains("LastUpload")) << c.ending;
    EXPECT_NE(log.find("EXITTING CLIENT"), std::string::npos);
  }
}

TEST_F(ClientProcessTest, Switches) {
  // The second event has no newline after it; the rows expecting 2 events show that an
  // unterminated last line is still taken.
  writeText(root_ / "events.txt", std::string(kEvent) + "\n" + kEvent);
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> outputStarts;  // the lines of standard output begin so
    std::size_t events;                     // probe events stored
    bool debugLog;
  };
  const std::string file = (root_ / "events.txt").string();
  // The event counts tell the sources apart: the file holds two events, the input at most one.
  // "--version" stores 0 although both are offered, and a missing file gives 0 because the input
  // is no fallback.
  const Case cases[] = {
      {{"--version", "--bogus", file}, kEvent, {"schema: 00000006", "curl version: libcurl/", "build: 9999", "clientId: "}, 0, false},
      {{"-xheader"}, kEvent, {"{"}, 0, false},
      {{"--noupload", file}, "", {}, 2, false},
      {{file}, std::string(kEvent) + "\n", {}, 2, false},   // the file is read, not the input
      {{(root_ / "missing.txt").string()}, std::string(kEvent) + "\n", {}, 0, false},
      {{"-xdebugout", debugLog()}, std::string(kEvent) + "\n", {}, 1, true},
      {{"--set", "idleshutdown"}, std::string(kEvent) + "\n", {}, 1, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder());
    std::filesystem::remove(debugLog());
    ChildResult result = run(c.args, c.input);
    std::string label = c.args.front();
    EXPECT_EQ(result.status, 0) << label;
    auto out = lines(result.out);
    // Stops the test before out[i] could run past the end. Further output lines are allowed.
    ASSERT_GE(out.size(), c.outputStarts.size()) << label;
    for (std::size_t i = 0; i < c.outputStarts.size(); ++i)
      EXPECT_EQ(out[i].rfind(c.outputStarts[i], 0), 0u) << label << ": " << out[i];
    std::string events = std::filesystem::exists(eventsPath()) ? readText(eventsPath()) : "";
    EXPECT_EQ(count(events, "\"evcat\":\"probe\""), c.events) << label;
    EXPECT_EQ(std::filesystem::exists(debugLog()), c.debugLog) << label;
  }
}

TEST_F(ClientProcessTest, DebugLogIsPrivateFollowsNoLinkAndHoldsNoInputText) {
  constexpr const char* kSecret = "made-up-secret-51f0";
  // The first line parses and carries the secret as a value; the second has it unquoted, so
  // parsing fails. Both paths must keep it out of the log.
  const std::string input = std::string(R"({"app":"Corv Probe","evcat":"probe","token":")") + kSecret + "\"}\n" +
                            "{\"broken\":" + kSecret + "}\n";
  const std::filesystem::path target = root_ / "target.txt";
  struct Case {
    const char* label;
    bool link;
  };
  for (const Case& c : {Case{"fresh file", false}, Case{"link", true}}) {
    // Removes a link itself, not the target it points to.
    std::filesystem::remove(debugLog());
    writeText(target, "untouched");
    if (c.link) std::filesystem::create_symlink(target, debugLog());
    // The child inherits this mask. With 0 nothing is masked away, so the 0600 checked below has
    // to come from the client and not from the environment of the test run.
    mode_t previous = ::umask(0);
    ChildResult result = run({"--debugout", debugLog()}, input);
    ::umask(previous);
    EXPECT_EQ(result.status, 0) << c.label;
    EXPECT_EQ(readText(target), "untouched") << c.label;
    // In the link case stat and readText would follow the link to the target, which holds no log.
    if (c.link) continue;
    struct stat st{};
    ASSERT_EQ(::stat(debugLog().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string log = readText(debugLog());
    // These two show that both lines were handled and logged; without them an empty log would pass
    // the check for the secret.
    EXPECT_NE(log.find("got a line ("), std::string::npos);
    EXPECT_NE(log.find("json parse exception"), std::string::npos);
    EXPECT_EQ(log.find(kSecret), std::string::npos) << log;
  }
}

TEST_F(ClientProcessTest, VersionPrintsTheRegistrysClientIdAndHeaderTheSystem) {
  ChildResult version = run({"--version"}, "");
  // Read after the run, so that the id printed is compared with the one that run left in the
  // registry.
  std::string id = json::parse(readText(registryPath())).at("ClientId");
  EXPECT_NE(version.out.find("clientId: " + id + "\n"), std::string::npos);
  ChildResult header = run({"--header"}, "");
  json system = json::parse(header.out);
  EXPECT_EQ(system["ostype"], "linux");
  // A version written as a string, such as "6", would fail here.
  EXPECT_TRUE(system["osmajor"].is_number_unsigned());
  EXPECT_NE(header.out.find("\n    \"osbuild\""), std::string::npos);  // indented by 4
}

TEST_F(ClientProcessTest, TwoClientsAppendingLeaveNoTornLine) {
  // Small batches, so that the two clients' writes interleave often.
  writeText(registryPath(), R"({"MaxLineBuf":"2"})");
  constexpr int kLines = 3000;
  std::string input;
  // Each line is 249 bytes, 200 of them one repeated letter that changes from line to line, so a
  // write cut in two breaks a line's JSON.
  for (int i = 0; i < kLines; ++i)
    input += R"({"app":"Corv Probe","evcat":"probe","evdata":")" + std::string(200, 'a' + i % 26) + "\"}\n";
  writeText(root_ / "a.txt", input);
  writeText(root_ / "b.txt", input);
  {
    // Both clients are started before either is waited for; finishing a first would run them one
    // after the other and nothing would interleave. The same data home makes them share one events
    // file.
    ChildProcess a(CORV_ULSCLIENT, {(root_ / "a.txt").string()}, {{"XDG_DATA_HOME", root_.string()}});
    ChildProcess b(CORV_ULSCLIENT, {(root_ / "b.txt").string()}, {{"XDG_DATA_HOME", root_.string()}});
    EXPECT_EQ(a.finish("").status, 0);
    EXPECT_EQ(b.finish("").status, 0);
  }
  int probes = 0;
  for (const auto& line : lines(readText(eventsPath()))) {
    json record;
    ASSERT_NO_THROW(record = json::parse(line)) << line.substr(0, 80);
    if (record.value("evcat", "") == "probe") ++probes;
  }
  // Parsing alone would miss whole lines lost to the other client's writes; the total of 6000 does
  // not. Other records in the file are not counted.
  EXPECT_EQ(probes, 2 * kLines);
}

}  // namespace
}  // namespace uls
