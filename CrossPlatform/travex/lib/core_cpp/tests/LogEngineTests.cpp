// The log engine: which items "logOptions.txt" lets through, how messages are formed and
// what the console logger writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/FileLogConfigurator.h"
#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/core_cpp/LogEngine.h"
#include "CrossPlatform/travex/lib/core_cpp/LogItem.h"
#include "CrossPlatform/travex/lib/core_cpp/tests/RecordingLog.h"
#include "Mac/Common/tests/TempDir.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFunction = "void corvane::travex::Peer::Connect(int)";

// An engine in a context of its own whose configuration is "logOptions.txt" in a
// temporary folder and whose console is recorded.
class LogOptionsTest : public ::testing::Test {
 protected:
  LogOptionsTest() {
    folder_ = ::corv::testing::makeTestFolder(std::string("corvane-log-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string path = (folder_ / "logOptions.txt").string();
    testing::RegisterRecordingLog(systemLog_, [path] { return std::make_shared<FileLogConfigurator>(path); });
  }
  ~LogOptionsTest() override {
    engine_.reset();
    fs::remove_all(folder_);
  }
  void WriteOptions(const std::string& text) { std::ofstream(folder_ / "logOptions.txt") << text; }
  LogEngine& Engine() {
    if (!engine_) engine_ = std::make_unique<LogEngine>();
    return *engine_;
  }
  // The levels of `function` that reach the console, of 0 to 4.
  std::vector<LogLevel> PassingLevels(const char* function = kFunction) {
    for (LogLevel level = 0; level <= 4; ++level)
      Engine().Log(level, "Peer.cpp", 12, function, "level {}", level);
    Flush();
    std::vector<LogLevel> levels;
    for (const auto& line : systemLog_->lines()) levels.push_back(line.level);
    systemLog_->clear();
    return levels;
  }
  void Flush() {
    Engine().Stop();
    Engine().SafeLogItems();
  }

  IoC::Context context_;
  IoC::ContextScope scope_{context_};
  fs::path folder_;
  std::shared_ptr<testing::RecordingSystemLog> systemLog_ = std::make_shared<testing::RecordingSystemLog>();
  std::unique_ptr<LogEngine> engine_;
};

TEST_F(LogOptionsTest, WithoutTheFileNothingIsWrittenAndNoWorkerStarts) {
  for (LogLevel level = 1; level <= 4; ++level) Engine().Log(level, "Peer.cpp", 1, kFunction, "dropped");
  EXPECT_FALSE(Engine().Stop());  // no worker was running
  Engine().SafeLogItems();
  EXPECT_TRUE(systemLog_->lines().empty());
  // The file is looked for again at the next item.
  WriteOptions(".*;Info\n");
  EXPECT_EQ(PassingLevels(), (std::vector<LogLevel>{0, 1, 2, 3}));
}

TEST_F(LogOptionsTest, TheFileDecidesTheLevelOfEachFunction) {
  struct Case {
    const char* options;
    const char* function;
    std::vector<LogLevel> passing;
  };
  const Case cases[] = {
      {".*;Warning\n", kFunction, {0, 1, 2}},
      {".*;Warning", kFunction, {0, 1, 2}},  // a last line without its end
      {"corvane::travex::.*;Error\ncorvane::travex::Peer::.*;Debug\n", kFunction, {0, 1, 2, 3, 4}},
      {"corvane::travex::Peer::.*;Debug\ncorvane::travex::.*;Error\n", kFunction, {0, 1, 2, 3, 4}},
      {".*;debug\n", kFunction, {0}},
      {".*; Debug\n", kFunction, {0}},
      {".*;Debug \n", kFunction, {0}},
      {".*\n", kFunction, {0}},
      {".*;Info;extra;fields\n", kFunction, {0, 1, 2, 3}},
      {"corvane::travex::Peer;Debug\n", kFunction, {0}},  // the whole name must match
      {"Connect;Debug\n", kFunction, {0}},
      {"corvane::travex::Peer::Connect;Off\n", kFunction, {0}},
      {"[unclosed;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},  // an invalid pattern matches nothing
      // A repetition written after a repetition is no pattern.
      {"corvane::travex::Peer::C*******************;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},
      // Patterns a backtracking matcher takes minutes or ages on (the name has no "x") are
      // matched in linear time; those that match do.
      {"(corvane::.*)*;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2, 3, 4}},
      {"(.|.)*x;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},
      {".*.*.*.*.*.*.*.*x;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},
      {"(a|aa)*(.|.)*(.*)*x;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},
      {"(.|.)*t;Debug\n", kFunction, {0, 1, 2, 3, 4}},
      {"(c|co|[a-z:])*(.|.)*Connect;Info\n", kFunction, {0, 1, 2, 3}},
      // What only a backtracking matcher can do is not a pattern here.
      {"corvane::(?!x).*;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},
      {"(corvane)::\\1.*;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},
      {"\\w+::\\w+::Peer::\\w+;Debug\n", kFunction, {0, 1, 2, 3, 4}},
      {"corvane::travex::Peer::.*?;Debug\n", kFunction, {0, 1, 2, 3, 4}},  // a lazy one is kept
      {"corvane::travex::Peer::Co??nnect;Debug\n", kFunction, {0, 1, 2, 3, 4}},
      // A repetition after a lazy one repeats it all the same.
      {"e??.??+?g;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},
      {"corvane::travex::Peer::C.??+?t;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},
      {".*?+;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},
      {"a+?*;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},
      {"corvane::travex::Peer::Con+?*ect;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},
      {"corvane::travex::Peer::Co???nnect;Debug\n.*Connect;Warning\n", kFunction, {0, 1, 2}},
      {"corvane::(travex::)+Peer::Co[*+]nnect|.*;Debug\n", kFunction, {0, 1, 2, 3, 4}},
      {".*;Debug\n", "not a signature", {0}},                             // no name: level 0
      {"main;Info\n", "int main()", {0, 1, 2, 3}},
      {"corvane::<anonymous_namespace>::Helper;Info\n", "void corvane::{anonymous}::Helper()", {0}},
      {"corvane::<anonymous_namespace>::Helper;Info\n", "void corvane::<anonymous namespace>::Helper()", {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    IoC::Context context;
    IoC::ContextScope scope(context);
    auto systemLog = std::make_shared<testing::RecordingSystemLog>();
    const std::string path = (folder_ / "case.txt").string();
    std::ofstream(path) << c.options;
    testing::RegisterRecordingLog(systemLog, [path] { return std::make_shared<FileLogConfigurator>(path); });
    {
      LogEngine engine;
      for (LogLevel level = 0; level <= 4; ++level) engine.Log(level, "Peer.cpp", 12, c.function, "level {}", level);
      engine.Stop();
      engine.SafeLogItems();
    }
    std::vector<LogLevel> levels;
    for (const auto& line : systemLog->lines()) levels.push_back(line.level);
    EXPECT_EQ(levels, c.passing) << c.options << " / " << c.function;
  }
}

TEST_F(LogOptionsTest, TheConsoleLineNamesLevelFunctionFileAndLine) {
  WriteOptions(".*;Debug\n");
  Engine().Log(2, "src/Peer.cpp", 77, kFunction, "peer {} lost after {} s", "host-a", 3.5);
  Engine().Log(7, "src/Peer.cpp", 78, "void corvane::Detail()", "above debug");
  WriteOptions("");  // read once: the entries stay
  Engine().Log(4, "src/Peer.cpp", 79, kFunction, "still {}", 1);
  Flush();
  const auto lines = systemLog_->lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, std::string("[WARNING] peer host-a lost after 3.5 s, at ") + kFunction +
                               ", in src/Peer.cpp, line 77");
  EXPECT_EQ(lines[1].text, std::string("[DEBUG] still 1, at ") + kFunction + ", in src/Peer.cpp, line 79");
}

TEST_F(LogOptionsTest, ItemsReachTheConsoleInTheOrderLogged) {
  WriteOptions(".*;Debug\n");
  for (int i = 0; i < 500; ++i) Engine().Log(1, "f.cpp", i, kFunction, "{}", i);
  Flush();
  const auto lines = systemLog_->lines();
  ASSERT_EQ(lines.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(lines[i].text.substr(0, 8 + std::to_string(i).size()), "[ERROR] " + std::to_string(i));
}

TEST(LogConfigurationFile, SkipsLinesWithoutAKeyword) {
  const auto entries = FileLogConfigurator::ParseEntries(
      "a.*;Error\n\nb;debug\nc; Info\nd\ne;Off;x\n;Warning\nf;Debug\r\n");
  EXPECT_EQ(entries, (std::vector<LogEntry>{{"a.*", 1}, {"e", 0}, {"", 2}}));
  EXPECT_TRUE(FileLogConfigurator("/nonexistent/logOptions.txt").GetLogEntries().empty());
  EXPECT_EQ(FileLogConfigurator("x").GetOutputs(), std::vector<LogOutput>{kLogOutputConsole});
}

TEST(LogSignature, TheQualifiedNameOfASignature) {
  struct Case {
    const char* signature;
    const char* name;
  };
  const Case cases[] = {
      {"void corvane::ActiveObject::WorkerThreadProc(corvane::IActiveObjectContext *)",
       "corvane::ActiveObject::WorkerThreadProc"},
      {"int main()", "main"},
      {"main()", "main"},
      {"static void corvane::<anonymous namespace>::Helper::Tick(int)",
       "corvane::<anonymous_namespace>::Helper::Tick"},
      {"std::vector<int> corvane::Make(std::function<void (int)>)", "corvane::Make"},
  };
  for (const auto& c : cases) {
    const auto name = LogConfigurator::QualifiedName(c.signature);
    ASSERT_TRUE(name) << c.signature;
    EXPECT_EQ(*name, c.name) << c.signature;
  }
  EXPECT_FALSE(LogConfigurator::QualifiedName("no parenthesis"));
}

TEST(LogMessage, PlacesArgumentsAsTheFormatSays) {
  struct Case {
    const char* format;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"Unhandled exception: {}", {"bad_alloc"}, "Unhandled exception: bad_alloc"},
      {"Unhandled exception", {"bad_alloc"}, "Unhandled exception, bad_alloc"},
      {"{1} then {0}", {"first", "second"}, "second then first"},
      {"only {1}", {"first", "second"}, "only second, first"},
      {"{} and {}", {"a", "b"}, "a and b"},
      {"{0} {} {0}", {"a", "b"}, "a b {0}"},
      {"{} {5}", {"a"}, "a {5}"},
      {"no arguments {}", {}, "no arguments {}"},
      {"{}", {"a", "b", "c"}, "a, b, c"},
      {"", {}, ""},
  };
  for (const auto& c : cases) {
    LogItem item(1, "f.cpp", 1, "void f()", c.format);
    for (const auto& arg : c.args) item.AppendArg(arg);
    EXPECT_EQ(item.message(), c.message) << c.format;
  }
}

TEST(LogMessage, ArgumentsAreWrittenAsAStreamWritesThem) {
  LogItem item(3, "f.cpp", 9, "void f()", "{} {} {} {}");
  const char* none = nullptr;
  item.AppendArg(42);
  item.AppendArg(2.5);
  item.AppendArg(none);
  EXPECT_EQ(item.message(), "42 2.5 (null) {}");
  item.AppendArg('x');  // a new argument empties the cached message
  EXPECT_EQ(item.message(), "42 2.5 (null) x");
  EXPECT_EQ(item.line(), "[INFO] 42 2.5 (null) x, at void f(), in f.cpp, line 9\n");
  EXPECT_EQ(LogItem(9, "f.cpp", 1, "void f()", "m").line(), "[] m, at void f(), in f.cpp, line 1\n");
}

TEST(LogEngineWithoutConfigurator, DropsEverything) {
  IoC::Context context;
  IoC::ContextScope scope(context);
  IoC::Register<std::shared_ptr<LogConfigurator>>([] { return std::shared_ptr<LogConfigurator>(); },
                                                  IoC::SingleInstance);
  LogEngine engine;
  engine.Log(0, "f.cpp", 1, kFunction, "dropped");
  EXPECT_EQ(engine.GetLogConfigurator(), nullptr);
  EXPECT_FALSE(engine.Stop());
}

}  // namespace
}  // namespace corvane
