// Signals written by another D-Bus implementation (dbus-python): the types it sends for
// ordinary values are read, shapes outside the mapping are dropped without harm.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/tests/BusTestSupport.h"
#include "testing/TiedChild.h"

// Passed on to the child as it is, so Python runs with this test's own environment.
extern char** environ;

namespace ipc::testing {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Run as `python3 -c`, so sys.argv[1] is the bus address given after the script. One connection
// sends every signal, and the bus keeps the order of one sender's messages: once py.done arrives,
// py.types and the five py.bad signals before it have been dealt with. The first three bad ones
// carry a value outside the mapping, the last two have the wrong arguments.
const char* kSender = R"PY(
import sys, dbus
bus = dbus.bus.BusConnection(sys.argv[1])
def post(name, user_info, signature='ssa{sv}', args=None):
    message = dbus.lowlevel.SignalMessage('/com/corvane/DistributedNotifications',
                                          'com.corvane.DistributedNotification', 'Posted')
    message.append(*(args if args is not None else (name, '', user_info)), signature=signature)
    bus.send_message(message)

post('py.types', {
    'i': dbus.Int32(-5), 'u': dbus.UInt32(7), 'y': dbus.Byte(9), 'n': dbus.Int16(-3),
    'q': dbus.UInt16(3), 'o': dbus.ObjectPath('/a/b'), 'g': dbus.Signature('a{sv}'),
    'as': dbus.Array(['x', 'y'], signature='s'),
    'a{ss}': dbus.Dictionary({'k': 'v'}, signature='ss'),
    'vv': dbus.Array([dbus.String('inner', variant_level=1)], signature='v'),
})
post('py.bad', {'struct': dbus.Struct((1, 2), signature='ii')})
post('py.bad', {'int keys': dbus.Dictionary({1: 'x'}, signature='is')})
post('py.bad', {'date': dbus.Struct(('not-a-date', 1.0), signature='sd')})
post('py.bad', None, signature='s', args=('py.bad',))
post('py.bad', None, signature='sss', args=('py.bad', '', 'not a dictionary'))
post('py.done', {})
bus.flush()
sys.stdin.read()  # stay connected until the test has checked this sender
)PY";

// Needs both the interpreter and its dbus module: the import runs in a throwaway process, whose
// exit status is 0 only when it succeeds.
bool pythonDbusAvailable() {
  if (::access(kPython, X_OK) != 0) return false;
  return std::system("/usr/bin/python3 -c 'import dbus' >/dev/null 2>&1") == 0;
}

TEST_F(BusTest, ReadsOtherIntegerAndStringTypesAndDropsUnknownShapes) {
  if (!pythonDbusAvailable()) GTEST_SKIP() << "dbus-python (python3-dbus) is not installed for " << kPython;
  auto center = makeCenter();
  std::vector<Notification> types;
  int bad = 0;
  center->addObserver("py.types", loop, [&](const Notification& n) { types.push_back(n); });
  center->addObserver("py.bad", loop, [&](const Notification&) { ++bad; });
  center->addObserver("py.done", loop, [&](const Notification&) { loop.stop(); });

  // `args` owns the characters and `argv` only points into them, so `args` must stay unchanged
  // until the spawn is done.
  std::vector<std::string> args = {kPython, "-c", kSender, bus->address()};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int input[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child. Had it inherited the write
  // end, its stdin would never reach end of file and the waitpid below would hang.
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate on stdin does not carry the close-on-exec flag, so this is the one end the child
  // keeps.
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  pid_t pid;
  int spawned = corv::testing::spawnTied(&pid, kPython, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ASSERT_EQ(spawned, 0);
  // The result is only kept here and asserted after the child is reaped: an ASSERT returns at once
  // and would leave the script waiting on its stdin.
  bool received = runUntilStopped();
  ::close(input[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Checked before the signals, so an exception in the script shows as a failed sender and not as
  // a missing notification.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(received);

  EXPECT_EQ(bad, 0);
  ASSERT_EQ(types.size(), 1u);
  // Integers of every width compare as plain integers, an object path and a signature as strings,
  // and the variant inside the array as the string it wraps.
  plist::Dictionary expected{
      {"i", plist::Value(-5)},
      {"u", plist::Value(7)},
      {"y", plist::Value(9)},
      {"n", plist::Value(-3)},
      {"q", plist::Value(3)},
      {"o", plist::Value("/a/b")},
      {"g", plist::Value("a{sv}")},
      {"as", plist::Value(plist::Array{plist::Value("x"), plist::Value("y")})},
      {"a{ss}", plist::Value(plist::Dictionary{{"k", plist::Value("v")}})},
      {"vv", plist::Value(plist::Array{plist::Value("inner")})},
  };
  EXPECT_EQ(types[0].userInfo, expected) << plist::Value(types[0].userInfo).describe();

  // The observer's count of 0 shows that no bad signal was delivered; the log shows that each of
  // the five was read and dropped, not lost on the way.
  int malformed = 0;
  for (const auto& line : logged())
    if (line.find("dropped a malformed notification") != std::string::npos) ++malformed;
  EXPECT_EQ(malformed, 5);
}

}  // namespace
}  // namespace ipc::testing
