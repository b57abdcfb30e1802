// The loggers the facade gives the peer layer it starts: each layer line once in the
// feature's log, however many times a layer was started in the process; the layer's file,
// owner-only, archived when it grows past its size and shared by the layer's threads; and a
// file that cannot be used, refused with the reason.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/travex/lib/orsolo/src/DiscoveryMgr.h"
#include "CrossPlatform/travex/lib/orsolo/src/Initializer.h"
#include "CrossPlatform/travex/lib/orsolo/src/LayerLog.h"
#include "CrossPlatform/travex/lib/orsolo/tests/LoopbackHosts.h"
#include "CrossPlatform/travex/src/TravexLayerFileLogger.h"
#include "CrossPlatform/travex/src/TravexLayerLoggers.h"
#include "CrossPlatform/travex/src/tests/TravexTestRig.h"
#include "testing/FileModes.h"

namespace corvane::travex {
namespace {

namespace fs = std::filesystem;
using orsolo::LayerLog;

// Starts real layers, or writes straight to LayerLog, with the sinks that CreateLoggerList or
// TravexLayerFileLogger::Open gives, and compares what arrives at both ends. The feature's log is
// read back from the fixture's TraceRecorder, the layer's file from the fixture's temporary
// folder. LayerLog is reached through static calls, so its sinks and level are shared by the whole
// process and TearDown sets them back after each test. Counting is only sound once the writers are
// done: Start flushes the discovery manager, and the tests end a layer or join their threads
// before they read the file.
constexpr const char* kRegistered = "Registered Broadcast discovery.";

// A file that cannot be opened reads as an empty string, the same as an empty file, so a test that
// needs the file to exist checks that on its own. Binary mode keeps the size exact for the limit
// checks.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The newline at the end adds no empty entry ("a\nb\n" gives two lines), so the size of the result
// is the number of lines written.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class LayerLoggers : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, not a pointer to a literal: mkdtemp replaces the X characters in place
    // with the folder's real name.
    char pattern[] = "/tmp/travex-layer-log-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    LayerLog::Reset(LayerLog::kDebug);
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, so cleaning up cannot
    // fail a test.
    fs::remove_all(folder, ignored);
  }

  // Starts a host's layer with `loggers` as the facade does, and waits for its start.
  std::unique_ptr<orsolo::Initializer> Start(orsolo::testing::LoopbackHost& host,
                                             std::list<std::shared_ptr<LayerLog::Sink>> loggers) {
    auto layer = std::make_unique<orsolo::Initializer>(*host.context, 0, 0, host.hostId, 512,
                                                       orsolo::Initializer::defaultDiscoveries.data(), nullptr,
                                                       loggers);
    // The registration is logged from the discovery manager's queue; without this flush a test
    // could count kRegistered lines before the layer wrote its own.
    host.context->GetDiscoveryMgr().Flush();
    return layer;
  }

  fs::path folder;
  testing::TraceRecorder trace;
  std::shared_ptr<net::MemoryDatagramBus> bus = std::make_shared<net::MemoryDatagramBus>();
};

// Each layer line once, whatever its level: errors and warnings (a refused ping, a kept
// file that cannot be read) at their own level, where a log shows them by default; the
// rest as details.
TEST_F(LayerLoggers, EachLayerLineReachesTheFeaturesLogOnceAtItsLevelAfterASecondStart) {
  orsolo::testing::LoopbackHost a{"host-a", "127.0.0.2", bus};
  orsolo::testing::LoopbackHost b{"host-b", "127.0.0.3", bus};
  auto layerA = Start(a, CreateLoggerList());
  EXPECT_EQ(trace.count(kRegistered), 1);
  // The second start brings a new list with a feature sink of its own. Were both sinks in use, its
  // line would arrive twice and the count would be 1 + 2 = 3 instead of 2.
  auto layerB = Start(b, CreateLoggerList());
  EXPECT_EQ(trace.count(kRegistered), 2) << "one line for each start";

  const struct {
    LayerLog::Level layer;
    unsigned feature;
    const char* text;
  } levels[] = {
      {LayerLog::kError, kTraceError, "Invalid tunnel state: (2, 4)."},
      {LayerLog::kWarning, kTraceWarning, "PingPacket of host host-c sent at 1 is not newer than one taken before."},
      {LayerLog::kInfo, kTraceDebug, "Device: (1, 2, 0) is disabled."},
      {LayerLog::kDebug, kTraceDebug, "Registered Broadcast discovery once more."},
  };
  for (const auto& level : levels) {
    SCOPED_TRACE(level.text);
    // The number is handed to Write and also builds the expected header, so the check holds even
    // if the two statements move apart.
    const unsigned line = __LINE__ + 1;
    LayerLog::Write(level.layer, __FILE__, "TestBody", line, "%s", level.text);
    std::vector<testing::TraceRecorder::Line> lines;
    for (const auto& written : trace.lines())
      if (written.text.find(level.text) != std::string::npos) lines.push_back(written);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, kTravexTag);
    EXPECT_EQ(lines[0].level, level.feature);
    const std::string header = std::string(__FILE__) + ":" + std::to_string(line) + " TestBody ";
    EXPECT_EQ(lines[0].text, header + level.text);
  }
  layerB.reset();
  layerA.reset();
}

TEST_F(LayerLoggers, AFileNamedForTheListGetsTheLayersLinesOwnerOnly) {
  // The modes checked below have to come from the logger, not from the umask the tests happen to
  // be started with.
  corv::testing::ScopedUmask openMask;
  // Neither "logs" nor "travex" exists yet, so opening the log has to create both levels, each
  // with mode 0700.
  const fs::path file = folder / "logs" / "travex" / "TravexLayer.log";
  auto loggers = CreateLoggerList(file);
  ASSERT_EQ(loggers.size(), 2u);
  orsolo::testing::LoopbackHost a{"host-a", "127.0.0.2", bus};
  auto layer = Start(a, loggers);
  ORSOLO_LOG(kWarning, "Unrecognized tag '%s', skipping.\n", "Xyz");
  layer.reset();

  EXPECT_EQ(corv::testing::permissionBits(folder / "logs"), 0700);
  EXPECT_EQ(corv::testing::permissionBits(folder / "logs" / "travex"), 0700);
  EXPECT_EQ(corv::testing::permissionBits(file), 0600);
  const auto lines = Lines(ReadFile(file));
  int registered = 0, unrecognized = 0;
  for (const std::string& line : lines) {
    if (line.find(kRegistered) != std::string::npos) ++registered;
    // TestBody is the method gtest makes of a TEST_F body, which the macro records as the caller.
    // The conditions are in order: back() is undefined on an empty line and is reached only after
    // the text was found.
    if (line.find(" Warning ") != std::string::npos &&
        line.find(" TestBody Unrecognized tag 'Xyz', skipping.") != std::string::npos &&
        line.back() == '.')
      ++unrecognized;
  }
  EXPECT_EQ(registered, 1);
  EXPECT_EQ(unrecognized, 1) << ReadFile(file);
  // The same lines once each in the feature's log as well.
  EXPECT_EQ(trace.count(kRegistered), 1);
  EXPECT_EQ(trace.count("Unrecognized tag 'Xyz'"), 1);
}

TEST_F(LayerLoggers, AFullFileIsArchivedBesideTheOnesBeforeIt) {
  const fs::path file = folder / "TravexLayer.log";
  { std::ofstream(file) << "line of an earlier run\n"; }
  fs::permissions(file, fs::perms(0644));
  { std::ofstream(folder / "TravexLayer.log.1") << "archive of an earlier run\n"; }
  auto logger = TravexLayerFileLogger::Open(file);
  ASSERT_NE(logger, nullptr);
  EXPECT_EQ(corv::testing::permissionBits(file), 0600) << "a file readable by others is narrowed";

  const std::string text(1000, 'x');
  const int count = 2200;  // a little over 2 MiB
  // Each line holds at least 1002 characters of message, so 2200 of them come to over 2.2 million
  // bytes: enough to pass the limit once, too little for a second archive. With ".1" taken
  // beforehand, the one archive has to be ".2".
  for (int i = 0; i < count; ++i) logger->Write(LayerLog::kDebug, "Tunnel.cpp", "Send", 7, std::to_string(i) + " " + text);

  EXPECT_EQ(ReadFile(folder / "TravexLayer.log.1"), "archive of an earlier run\n");
  const fs::path archive = folder / "TravexLayer.log.2";
  ASSERT_TRUE(fs::exists(archive));
  EXPECT_FALSE(fs::exists(folder / "TravexLayer.log.3"));
  const std::string archived = ReadFile(archive), current = ReadFile(file);
  EXPECT_LE(archived.size(), TravexLayerFileLogger::kMaxFileSize);
  // One line, its header included, fits in 1100 bytes, so the archive may fall short of the limit
  // by no more than the line that no longer fitted.
  EXPECT_GT(archived.size(), TravexLayerFileLogger::kMaxFileSize - 1100) << "filled before it was archived";
  EXPECT_EQ(archived.rfind("line of an earlier run\n", 0), 0u) << "what was there is kept";
  EXPECT_EQ(corv::testing::permissionBits(file), 0600);
  // Every line whole, in order, in one of the two files.
  auto lines = Lines(archived);
  // Without the earlier run's line, index i in the joined list is the i-th line written, across
  // the change of files.
  lines.erase(lines.begin());
  const auto more = Lines(current);
  lines.insert(lines.end(), more.begin(), more.end());
  ASSERT_EQ(lines.size(), static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string tail = " Debug Tunnel.cpp:7 Send " + std::to_string(i) + " " + text;
    // Guards the subtraction below: on a line shorter than the tail the unsigned difference would
    // wrap and substr would throw.
    ASSERT_GE(lines[i].size(), tail.size());
    ASSERT_EQ(lines[i].substr(lines[i].size() - tail.size()), tail) << "line " << i;
  }
}

TEST_F(LayerLoggers, TheLayersThreadsShareTheFileLineByLine) {
  const fs::path file = folder / "TravexLayer.log";
  auto logger = TravexLayerFileLogger::Open(file);
  ASSERT_NE(logger, nullptr);
  LayerLog::AddSink(logger);
  constexpr int kThreads = 4, kEach = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) ORSOLO_LOG(kInfo, "thread %d line %d end", t, i);
    });
  for (auto& thread : threads) thread.join();
  // Ends the logging before the file is read; `logger` still holds it open, so the lines must have
  // reached the file without a close.
  LayerLog::Reset(LayerLog::kDebug);

  // The threads may interleave in any way, but each one's own lines must come in order: next[t] is
  // the number expected from thread t. A lost or repeated line breaks that sequence, a torn one
  // the scan.
  std::vector<int> next(kThreads, 0);
  int total = 0;
  for (const std::string& line : Lines(ReadFile(file))) {
    int t = -1, i = -1;
    const auto at = line.find("thread ");
    ASSERT_NE(at, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + at, "thread %d line %d end", &t, &i), 2) << line;
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    EXPECT_EQ(i, next[t]++) << line;
    ++total;
  }
  EXPECT_EQ(total, kThreads * kEach);
}

// None of the cases depends on permission bits, which would not stop a test run as root. The
// link's target is an ordinary writable file, so it is the link itself that is refused.
TEST_F(LayerLoggers, AFileThatCannotBeUsedIsRefusedWithTheReason) {
  fs::create_directory(folder / "a-folder");
  { std::ofstream(folder / "a-file") << "x"; }
  { std::ofstream(folder / "target.log") << "x"; }
  fs::create_symlink(folder / "target.log", folder / "link.log");
  const struct {
    const char* name;
    fs::path path;
  } cases[] = {
      {"a folder", folder / "a-folder"},
      {"below a file", folder / "a-file" / "TravexLayer.log"},
      {"a symbolic link", folder / "link.log"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    trace.clear();
    const auto loggers = CreateLoggerList(test.path);
    EXPECT_EQ(loggers.size(), 1u) << "the feature's log only";
    // Only the part up to the colon is compared, as the reason after it differs from case to case.
    EXPECT_EQ(trace.count("[Travex] -- cannot open the peer layer's log file " + test.path.string() + ": ", kTraceError),
              1);
  }
  // Refused before anything was written through the link or the target was emptied.
  EXPECT_EQ(ReadFile(folder / "target.log"), "x");
}

}  // namespace
}  // namespace corvane::travex
