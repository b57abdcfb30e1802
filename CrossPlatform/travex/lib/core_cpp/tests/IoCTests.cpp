// The container: first registration wins, single and new instances, argument lists,
// Close, and one container per context.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "CrossPlatform/travex/lib/core_cpp/CommandLineParser.h"
#include "CrossPlatform/travex/lib/core_cpp/ConsoleLogger.h"
#include "CrossPlatform/travex/lib/core_cpp/FileLogConfigurator.h"
#include "CrossPlatform/travex/lib/core_cpp/IGuidGenerator.h"
#include "CrossPlatform/travex/lib/core_cpp/IoC.h"
#include "CrossPlatform/travex/lib/core_cpp/RunLoop.h"
#include "CrossPlatform/travex/lib/core_cpp/StdOutLogger.h"

namespace corvane {
namespace {

struct IThing {
  virtual ~IThing() = default;
  virtual int Which() const = 0;
};
struct Thing : IThing {
  explicit Thing(int which) : which_(which) {}
  int Which() const override { return which_; }
  int which_;
};
using ThingPtr = std::shared_ptr<IThing>;
struct INamed {
  virtual ~INamed() = default;
};
using NamedPtr = std::shared_ptr<INamed>;

// Each test resolves in a context of its own.
class IoCTest : public ::testing::Test {
 protected:
  IoC::Context context_;
  IoC::ContextScope scope_{context_};
};

TEST_F(IoCTest, TheFirstRegistrationWins) {
  IoC::Register<ThingPtr>([] { return std::make_shared<Thing>(1); }, IoC::NewInstance);
  IoC::Register<ThingPtr>([] { return std::make_shared<Thing>(2); }, IoC::SingleInstance);
  auto a = IoC::Resolve<ThingPtr>();
  auto b = IoC::Resolve<ThingPtr>();
  EXPECT_EQ(a->Which(), 1);
  EXPECT_NE(a, b);  // the first registration's mode too
}

TEST_F(IoCTest, ModesDecideWhetherTheFunctionRunsAgain) {
  struct Case {
    IoC::InstanciationMode mode;
    bool same;
  };
  for (const Case c : {Case{IoC::SingleInstance, true}, Case{IoC::NewInstance, false},
                       Case{static_cast<IoC::InstanciationMode>(7), false}}) {
    IoC::Context context;
    IoC::ContextScope scope(context);
    int made = 0;
    IoC::Register<ThingPtr>([&made] { return std::make_shared<Thing>(++made); }, c.mode);
    auto first = IoC::Resolve<ThingPtr>();
    auto second = IoC::Resolve<ThingPtr>();
    EXPECT_EQ(first == second, c.same) << c.mode;
    EXPECT_EQ(made, c.same ? 1 : 2) << c.mode;
  }
}

TEST_F(IoCTest, EachNewRunLoopTakesTheNextId) {
  auto first = IoC::Resolve<std::shared_ptr<RunLoop>>();
  auto second = IoC::Resolve<std::shared_ptr<RunLoop>>();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_EQ(second->Id(), first->Id() + 1);
}

TEST_F(IoCTest, ASingleLoggerWhateverTheLaterOutput) {
  EXPECT_EQ(IoC::Resolve<std::shared_ptr<ILogger>>(LogOutput(3)), nullptr);  // creates nothing
  auto stdOut = IoC::Resolve<std::shared_ptr<ILogger>>(kLogOutputStdOut);
  ASSERT_NE(stdOut, nullptr);
  EXPECT_NE(dynamic_cast<StdOutLogger*>(stdOut.get()), nullptr);
  EXPECT_EQ(IoC::Resolve<std::shared_ptr<ILogger>>(kLogOutputConsole), stdOut);
}

TEST_F(IoCTest, AnotherArgumentListIsNotRegistered) {
  IoC::Register<ThingPtr, int>([](int which) { return std::make_shared<Thing>(which); }, IoC::NewInstance);
  EXPECT_EQ(IoC::Resolve<ThingPtr>(5)->Which(), 5);
  const std::string expected = std::string("Type '") + typeid(ThingPtr).name() + "'' not registered";
  try {
    IoC::Resolve<ThingPtr>();
    ADD_FAILURE();
  } catch (const IoC::registration_exception& error) {
    EXPECT_EQ(error.what(), expected);
  }
  EXPECT_THROW(IoC::Resolve<ThingPtr>(5u), IoC::registration_exception);
  EXPECT_THROW(IoC::Resolve<std::shared_ptr<ILogger>>(), IoC::registration_exception);
}

TEST_F(IoCTest, ATypeAskedForTooEarlyCanStillBeRegistered) {
  EXPECT_THROW(IoC::Resolve<NamedPtr>(), IoC::registration_exception);
  IoC::Register<NamedPtr>([] { return std::make_shared<INamed>(); }, IoC::SingleInstance);
  EXPECT_NE(IoC::Resolve<NamedPtr>(), nullptr);
}

TEST_F(IoCTest, CreationFailuresPassThrough) {
  IoC::Register<ThingPtr>([]() -> ThingPtr { throw std::runtime_error("no thing"); }, IoC::SingleInstance);
  EXPECT_THROW(IoC::Resolve<ThingPtr>(), std::runtime_error);
  IoC::Register<NamedPtr>(std::function<NamedPtr()>(), IoC::NewInstance);
  EXPECT_THROW(IoC::Resolve<NamedPtr>(), std::bad_function_call);
  // The lock was released on the way out.
  std::thread other([] {
    IoC::Context elsewhere;
    IoC::ContextScope scope(elsewhere);
    EXPECT_NE(IoC::Resolve<std::shared_ptr<IGuidGenerator>>(), nullptr);
  });
  other.join();
}

TEST_F(IoCTest, AnEmptySingleInstanceIsMadeAgain) {
  int calls = 0;
  IoC::Register<ThingPtr>(
      [&calls]() -> ThingPtr { return ++calls == 1 ? nullptr : std::make_shared<Thing>(calls); }, IoC::SingleInstance);
  EXPECT_EQ(IoC::Resolve<ThingPtr>(), nullptr);
  EXPECT_EQ(IoC::Resolve<ThingPtr>()->Which(), 2);
  EXPECT_EQ(IoC::Resolve<ThingPtr>()->Which(), 2);
}

TEST_F(IoCTest, ACreationFunctionResolvesOthers) {
  IoC::Register<ThingPtr>([] { return std::make_shared<Thing>(IoC::Resolve<std::shared_ptr<RunLoop>>() ? 1 : 0); },
                          IoC::SingleInstance);
  EXPECT_EQ(IoC::Resolve<ThingPtr>()->Which(), 1);
}

TEST_F(IoCTest, CloseStartsAgainWithNewInstances) {
  auto before = IoC::Resolve<std::shared_ptr<IGuidGenerator>>();
  std::weak_ptr<IGuidGenerator> weak = before;
  before.reset();
  IoC::Close();
  EXPECT_TRUE(weak.expired());
  auto after = IoC::Resolve<std::shared_ptr<IGuidGenerator>>();
  EXPECT_NE(after, nullptr);
}

// The file the log configuration is read from, in a fresh context told `logDirectory`, with
// HOME set to `home` (null: unset).
std::string logOptionsPathWithHome(const char* home, const std::string& logDirectory = {}) {
  const char* before = std::getenv("HOME");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  if (home) ::setenv("HOME", home, 1);
  else ::unsetenv("HOME");
  std::string path;
  {
    IoC::Context context;
    if (!logDirectory.empty()) context.SetLogDirectory(logDirectory);
    IoC::ContextScope scope(context);
    auto configurator = IoC::Resolve<std::shared_ptr<LogConfigurator>>();
    auto* file = dynamic_cast<FileLogConfigurator*>(configurator.get());
    if (file) path = file->path();
  }
  if (saved) ::setenv("HOME", saved->c_str(), 1);
  else ::unsetenv("HOME");
  return path;
}

// Without a "log_directory" argument: the folder of the user's settings, or without a home
// the working directory.
TEST_F(IoCTest, TheLogConfigurationIsTheFileInTheSettingsFolder) {
  EXPECT_EQ(logOptionsPathWithHome("/home/tester"), "/home/tester/.config/corvane/logOptions.txt");
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(logOptionsPathWithHome(nullptr), std::string(cwd) + "/logOptions.txt");
}

// The program's "log_directory" argument, handed to the context, names the folder; only
// that context's.
TEST_F(IoCTest, TheLogDirectoryArgumentNamesTheLogConfigurationsFolder) {
  const char* argv[] = {"/usr/bin/CorvMgrDaemon", "--log_directory=/home/tester/logs"};
  CommandLineParser commandLine;
  commandLine.ProcessCommandLine(2, argv);
  std::string logDirectory;
  ASSERT_TRUE(commandLine.GetArg("log_directory", logDirectory));
  EXPECT_EQ(logOptionsPathWithHome("/home/tester", logDirectory), "/home/tester/logs/logOptions.txt");
  EXPECT_EQ(logOptionsPathWithHome("/home/tester"), "/home/tester/.config/corvane/logOptions.txt");
}

TEST(IoCContexts, TwoContextsHoldTheirOwnSingleInstances) {
  IoC::Context first, second;
  std::shared_ptr<IGuidGenerator> a, b, a2;
  {
    IoC::ContextScope scope(first);
    a = IoC::Resolve<std::shared_ptr<IGuidGenerator>>();
    {
      IoC::ContextScope inner(second);
      b = IoC::Resolve<std::shared_ptr<IGuidGenerator>>();
    }
    a2 = IoC::Resolve<std::shared_ptr<IGuidGenerator>>();
  }
  EXPECT_NE(a, b);
  EXPECT_EQ(a, a2);
  EXPECT_THROW(IoC::CurrentContext(), IoC::registration_exception);  // outside every scope again
  // Registrations stay in their context too.
  {
    IoC::ContextScope scope(first);
    IoC::Register<ThingPtr>([] { return std::make_shared<Thing>(1); }, IoC::SingleInstance);
  }
  IoC::ContextScope scope(second);
  EXPECT_THROW(IoC::Resolve<ThingPtr>(), IoC::registration_exception);
}

// No context is the process's: a thread outside every scope registers and resolves
// nothing, whatever other threads have in theirs.
TEST(IoCContexts, AThreadOutsideEveryScopeResolvesNothing) {
  IoC::Context context;
  IoC::ContextScope scope(context);
  ASSERT_NE(IoC::Resolve<std::shared_ptr<IGuidGenerator>>(), nullptr);
  std::thread([] {
    EXPECT_THROW(IoC::Resolve<std::shared_ptr<IGuidGenerator>>(), IoC::registration_exception);
    EXPECT_THROW(IoC::Register<ThingPtr>([] { return std::make_shared<Thing>(1); }, IoC::SingleInstance),
                 IoC::registration_exception);
  }).join();
}

// Each context's creation function is handed that context, whatever scope the thread was
// in when it was registered in another.
TEST(IoCContexts, ACreationFunctionIsHandedTheContextItMakesIn) {
  struct Made {
    IoC::Context* in;
  };
  using MadePtr = std::shared_ptr<Made>;
  IoC::Context first, second;
  for (IoC::Context* context : {&first, &second}) {
    IoC::ContextScope scope(*context);
    IoC::RegisterInContext<MadePtr>([](IoC::Context& in) { return std::make_shared<Made>(Made{&in}); },
                                    IoC::SingleInstance);
  }
  IoC::ContextScope outer(first);
  {
    IoC::ContextScope scope(second);
    EXPECT_EQ(IoC::Resolve<MadePtr>()->in, &second);
  }
  EXPECT_EQ(IoC::Resolve<MadePtr>()->in, &first);
}

}  // namespace
}  // namespace corvane
