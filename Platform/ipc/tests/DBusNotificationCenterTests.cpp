/*
 * Tests the notification center over real private buses: what a user info looks like after the
 * trip, which senders are refused, what the log then says, and which observer hears what on which
 * loop. Nearly every test has the same shape: register observers, post from the center, a helper
 * process or a raw connection, then run the fixture's loop until a handler or a log line stops it.
 * Observers must be in place before the post, since a signal is not kept for later listeners. The
 * fixture's onLog runs on that same loop after each logged line, so a refusal can end a wait just
 * as a delivery can.
 */
#include "Platform/ipc/DBusNotificationCenter.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <sdbus-c++/sdbus-c++.h>
#include <future>
#include <optional>

#include "Platform/runloop/SerialQueue.h"

#include "Platform/ipc/BusNames.h"
#include "Platform/ipc/UserInfoCodec.h"
#include "Platform/ipc/tests/BusTestSupport.h"
#include "Platform/ipc/tests/LaidOutBus.h"
#include "Platform/ipc/tests/ChildProcess.h"
#include "Platform/ipc/tests/RawSender.h"
#include "Platform/ipc/tests/SampleUserInfo.h"

extern char** environ;

namespace ipc::testing {
namespace {

// The poster process: posts at once, leaves when finish() closes its standard input.
// Given a uid, it runs as that user.
class Poster {
 public:
  // The child gets the pipe's read end as its standard input and the parent keeps the write end,
  // so closing the latter is the sign to leave. Throws when the pipe or the process cannot be
  // made.
  Poster(const std::string& address, const std::string& name, const std::string& object,
         std::optional<uid_t> uid = std::nullopt) {
    int fds[2];
    // Close-on-exec keeps the write end out of the child. If the child held a copy, its own input
    // would never reach end of file and finish() would wait for ever. The copy that dup2 makes as
    // standard input does not inherit the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = startChildProcess({CORV_IPC_POSTER, address, name, object}, uid, fds[0]);
    ::close(fds[0]);
    input_ = fds[1];
    if (pid_ < 0) throw std::runtime_error("cannot start the poster");
  }
  // Also ends and reaps the child when a failed ASSERT leaves the test before its own finish().
  ~Poster() { finish(); }
  pid_t pid() const { return pid_; }

  // Exit status of the poster.
  int finish() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ > 0) {
      int status = 0;
      // A signal may interrupt the wait without the child having ended, hence the retry.
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int status_ = -1;
};

// Builds dictionaries nested `levels` deep, from the inside out: nested(1) is {leaf: 1}, nested(3)
// is {down: {down: {leaf: 1}}}.
plist::Dictionary nested(int levels) {
  plist::Dictionary inner{{"leaf", plist::Value(1)}};
  for (int level = 1; level < levels; ++level) inner = plist::Dictionary{{"down", plist::Value(std::move(inner))}};
  return inner;
}

using DBusCenter = BusTest;

// Three posts cover a full user info, no user info at all, and one nested exactly as deep as
// allowed; the next test goes one level further. The handler stops the loop at the third, so the
// order of arrival is checked as well.
TEST_F(DBusCenter, PostedUserInfoComesBackIntact) {
  auto center = makeCenter();
  std::vector<Notification> received;
  center->addObserver("com.corvane.test.roundtrip", loop, [&](const Notification& notification) {
    received.push_back(notification);
    if (received.size() == 3) loop.stop();
  });
  center->post("com.corvane.test.roundtrip", "sender-object", sampleUserInfo());
  center->post("com.corvane.test.roundtrip");
  center->post("com.corvane.test.roundtrip", "", nested(kMaxUserInfoDepth));
  ASSERT_TRUE(runUntilStopped());

  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0], (Notification{"com.corvane.test.roundtrip", "sender-object", sampleUserInfo()}))
      << plist::Value(received[0].userInfo).describe();
  // The kinds are asked for one by one, so that the test does not rest on whether equality tells
  // an integer from a real or a boolean. The unsigned maximum is the value that needs the D-Bus
  // type t, as it does not fit in x.
  const plist::Value* unsignedMax = received[0].userInfo.get("unsigned max");
  ASSERT_NE(unsignedMax, nullptr);
  EXPECT_TRUE(unsignedMax->isUnsignedInteger());
  EXPECT_TRUE(received[0].userInfo.get("integer")->isInteger());
  EXPECT_TRUE(received[0].userInfo.get("real")->isReal());
  EXPECT_TRUE(received[0].userInfo.get("true")->isBool());
  EXPECT_EQ(received[1], (Notification{"com.corvane.test.roundtrip", "", {}}));
  EXPECT_EQ(received[2].userInfo, nested(kMaxUserInfoDepth));
}

// Each of these must throw in post() itself, in the caller's hands, so no observer and no loop run
// is needed.
TEST_F(DBusCenter, UserInfoWithoutWireFormIsRefusedAtPost) {
  auto center = makeCenter();
  EXPECT_THROW(center->post("n", "", nested(kMaxUserInfoDepth + 1)), std::invalid_argument);
  EXPECT_THROW(center->post("n", "", plist::Dictionary{{"null", plist::Value()}}), std::invalid_argument);
  // Arrays count towards the depth like dictionaries: kMaxUserInfoDepth arrays and the dictionary
  // around them make one level too many.
  plist::Value value(1);
  for (int level = 0; level < kMaxUserInfoDepth; ++level) value = plist::Value(plist::Array{std::move(value)});
  EXPECT_THROW(center->post("n", "", plist::Dictionary{{"deep", value}}), std::invalid_argument);
  // The data alone fills the limit, so the refusal shows that the rest of the user info counts
  // too.
  EXPECT_THROW(center->post("n", "", plist::Dictionary{{"big", plist::Value(plist::Data(kMaxUserInfoBytes))}}),
               std::invalid_argument);
  // The explicit length (3 + 1 + 6 = 10) keeps the NUL in the string; built from the literal
  // alone, it would end at "nul" and be a valid name.
  EXPECT_THROW(center->post(std::string("nul\0inside", 10)), std::invalid_argument);
  EXPECT_THROW(center->post("n", "\xC0\xAF", {}), std::invalid_argument);  // overlong '/'
  // The key is the three-byte form of the surrogate U+D800, which UTF-8 does not allow. The byte
  // FF in the next line occurs nowhere in UTF-8.
  EXPECT_THROW(center->post("n", "", plist::Dictionary{{"\xED\xA0\x80", plist::Value(1)}}), std::invalid_argument);
  EXPECT_THROW(center->post("n", "", plist::Dictionary{{"k", plist::Value("\xFF")}}), std::invalid_argument);
}

TEST_F(DBusCenter, LargeDataArrivesWhole) {
  auto center = makeCenter();
  plist::Data bytes(1u << 20);
  // i * 7 alone repeats every 256 bytes; the shifted term adds one every 2048, so byte 2048 is 1
  // where byte 0 is 0. A block of that size that was lost, doubled or swapped would therefore
  // show.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + (i >> 11));
  // The second entry shows that reading goes on at the right place once the blob is done.
  const plist::Dictionary userInfo{{"blob", plist::Value(bytes)}, {"after", plist::Value("still here")}};
  std::optional<plist::Dictionary> received;
  center->addObserver("com.corvane.test.large", loop, [&](const Notification& notification) {
    received = notification.userInfo;
    loop.stop();
  });
  center->post("com.corvane.test.large", "", userInfo);
  ASSERT_TRUE(runUntilStopped());
  ASSERT_TRUE(received);
  EXPECT_TRUE(*received == userInfo);
}

// The poster stays on the bus until finish(), so the center can still ask for its process while
// the notification is being handled.
TEST_F(DBusCenter, ReceivesFromAnotherProcessWithUserInfoIntact) {
  auto center = makeCenter();
  std::optional<Notification> received;
  center->addObserver("com.corvane.test.crossprocess", loop, [&](const Notification& notification) {
    received = notification;
    loop.stop();
  });
  Poster poster(bus->address(), "com.corvane.test.crossprocess", "the-poster");
  ASSERT_TRUE(runUntilStopped());
  // Taken before finish(), which resets the poster's pid to -1.
  const pid_t posterProcess = poster.pid();
  EXPECT_EQ(poster.finish(), 0);
  ASSERT_TRUE(received);
  // The expected value names no sender process, so this holds only if equality leaves that field
  // out; it is checked by itself below.
  EXPECT_EQ(*received, (Notification{"com.corvane.test.crossprocess", "the-poster", sampleUserInfo()}));
  // The process that posted it, as the bus knows it: a receiver may take a notification
  // from one process only.
  EXPECT_EQ(received->senderProcess, posterProcess);

  // Emptied so that the check after the second wait cannot pass on the first notification.
  received.reset();
  center->post("com.corvane.test.crossprocess", "own", {});
  ASSERT_TRUE(runUntilStopped());
  ASSERT_TRUE(received);
  EXPECT_EQ(received->senderProcess, ::getpid());
}

// The poster really runs as this user; the replaced check merely calls it foreign, so the test
// needs no root. Both a delivery and a refusal stop the loop, so a wrong delivery fails at once
// through `objects` and not by running out the guard.
TEST_F(DBusCenter, RefusesNotificationsFromAnotherUser) {
  auto opts = options();
  opts.senderCheck = [](sdbus::IConnection& connection, std::function<void()>) -> std::unique_ptr<SenderCheck> {
    // Only this connection itself counts as the same user.
    return std::make_unique<ForeignSenderCheck>(std::vector<std::string>{connection.getUniqueName()});
  };
  DBusNotificationCenter center(opts);
  std::vector<std::string> objects;
  center.addObserver("com.corvane.test.foreign", loop, [&](const Notification& notification) {
    objects.push_back(notification.object);
    loop.stop();
  });
  onLog = [&] {
    for (const auto& line : logged())
      if (line.find("refused a notification from") != std::string::npos) loop.stop();
  };
  Poster poster(bus->address(), "com.corvane.test.foreign", "foreign");
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(poster.finish(), 0);
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty vector.
  EXPECT_TRUE(objects.empty()) << "delivered from a foreign user: " << objects.front();

  // The observer itself works: the same name from a trusted sender arrives.
  onLog = [] {};
  // onLog had to be cleared first: it searches the whole log, so any further line would find the
  // old refusal again and stop the loop before the delivery.
  center.post("com.corvane.test.foreign", "own", {});
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(objects, std::vector<std::string>{"own"});
}

// A poster that left the bus before the receiver could ask who it was (the check here
// can tell nobody): its notification is taken, without a process, from a bus no other
// user can reach, and refused from one that other users may reach at any of its sockets
// (through a link out of a closed folder, at a second address).
TEST_F(DBusCenter, ANotificationOfASenderGoneBeforeItsLookUpCountsOnlyOnThisUsersOwnBus) {
  for (const Layout layout : {Layout::kClosedFolder, Layout::kOpenFolder, Layout::kLinkToAnOpenFolder,
                              Layout::kSecondAddressInAnOpenFolder, Layout::kSecondAbstractAddress}) {
    SCOPED_TRACE(describe(layout));
    // The closed folder is the one layout where nobody else reaches a socket, so it is the one
    // where a sender without a known user is let through.
    const bool delivered = layout == Layout::kClosedFolder;
    LaidOutBus laidOut(layout);
    auto opts = options();
    opts.address = laidOut.address();
    opts.senderCheck = [](sdbus::IConnection&, std::function<void()>) -> std::unique_ptr<SenderCheck> {
      return std::make_unique<UnknownSenderCheck>();
    };
    DBusNotificationCenter center(opts);
    std::vector<Notification> received;
    center.addObserver("com.corvane.test.gone", loop, [&](const Notification& notification) {
      received.push_back(notification);
      loop.stop();
    });
    // The fixture's log grows across the layouts. Without this mark, a refusal from an earlier
    // round would stop the loop before the present one had its answer.
    const size_t loggedBefore = logged().size();
    onLog = [&] {
      const auto lines = logged();
      for (size_t i = loggedBefore; i < lines.size(); ++i)
        if (lines[i].find("refused a notification from") != std::string::npos) loop.stop();
    };
    Poster poster(laidOut.address(), "com.corvane.test.gone", "gone");
    ASSERT_TRUE(runUntilStopped());
    EXPECT_EQ(poster.finish(), 0);
    // The handler refers to `loggedBefore`, which ends with this round, while the fixture's onLog
    // outlives it.
    onLog = [] {};
    if (delivered) {
      ASSERT_EQ(received.size(), 1u);
      EXPECT_EQ(received[0].object, "gone");
      // The notification is accepted, but a receiver that takes notifications from one process
      // only can tell that this one has no known sender.
      EXPECT_EQ(received[0].senderProcess, std::nullopt);
    } else {
      EXPECT_TRUE(received.empty());
      const auto lines = logged();
      ASSERT_GT(lines.size(), loggedBefore);
      EXPECT_NE(lines.back().find("(uid unknown)"), std::string::npos) << lines.back();
    }
  }
}

// Runs a sender under a real second user, so the bus must admit everyone and the test must be root
// to change the child's user. Without root, SetUp skips before a bus is started and the test body
// does not run.
class OtherUserBusTest : public BusTest {
 protected:
  static constexpr uid_t kOtherUid = 65534;  // nobody
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "starting a process as a second user needs root";
    startBus(PrivateBus::Users::kEveryone);
  }
};

// Unlike the tests with a replaced check, this one goes through the center's default look-up of
// the sender's user.
TEST_F(OtherUserBusTest, RefusesASenderRunningAsAnotherUser) {
  DBusNotificationCenter center(options());  // asks the bus for each sender's uid
  std::vector<std::string> objects;
  center.addObserver("com.corvane.test.otheruser", loop, [&](const Notification& notification) {
    objects.push_back(notification.object);
    loop.stop();
  });
  // Ends in the colon that begins each unique bus name, so a line such as "refused a notification
  // from :1.4 (uid 65534)" matches whatever number the bus gave the poster.
  const std::string refusal = "refused a notification from :";
  onLog = [&] {
    for (const auto& line : logged())
      if (line.rfind(refusal, 0) == 0 && line.find("(uid " + std::to_string(kOtherUid) + ")") != std::string::npos)
        loop.stop();
  };
  Poster poster(bus->address(), "com.corvane.test.otheruser", "from nobody", kOtherUid);
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(poster.finish(), 0);
  EXPECT_TRUE(objects.empty()) << "delivered from another user: " << objects.front();

  onLog = [] {};
  // Again a separate process, but with the test's own user: what got the first poster refused was
  // its user, not its being another process.
  Poster sameUser(bus->address(), "com.corvane.test.otheruser", "from root");
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(objects, std::vector<std::string>{"from root"});
}

// The sender is judged before the body is decoded; otherwise a foreign user could make the center
// work through a million entries for each signal.
TEST_F(DBusCenter, AMillionKeysFromAnotherUserAreRefusedUnreadAndTheOwnNotificationFollows) {
  auto opts = options();
  opts.senderCheck = [](sdbus::IConnection& connection, std::function<void()>) -> std::unique_ptr<SenderCheck> {
    return std::make_unique<ForeignSenderCheck>(std::vector<std::string>{connection.getUniqueName()});
  };
  DBusNotificationCenter center(opts);
  std::vector<std::string> objects;
  center.addObserver("com.corvane.test.flood", loop, [&](const Notification& notification) {
    objects.push_back(notification.object);
    loop.stop();
  });
  std::string flooder;
  // The tag holds a line break followed by a made-up refusal. Written to the log as it stands, it
  // would look like a line of the center's own, which the exact comparison at the end would catch.
  auto rawSender = postRawFlood(bus->address(), "com.corvane.test.flood", 1000000, "x\nrefused a notification from :1.1 (uid 0)",
               &flooder);
  // ForeignSenderCheck reports this user's id plus 1000, so the whole line can be foretold and
  // compared for equality.
  const std::string refusal = "refused a notification from " + flooder + " (uid " + std::to_string(::geteuid() + 1000) + ")";
  onLog = [&] {
    for (const auto& line : logged())
      if (line == refusal) loop.stop();
  };
  ASSERT_TRUE(runUntilStopped());
  onLog = [] {};
  center.post("com.corvane.test.flood", "own", {});
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(objects, std::vector<std::string>{"own"});
  // The body was never decoded: neither its malformed date nor its text reached the log.
  EXPECT_EQ(logged(), std::vector<std::string>{refusal});
}

// Another user's sender posting a thousand notifications within the minute (a fake clock)
// costs one line; its first refusal after the minute tells the count of the others, and
// the center's end the count of those after it.
TEST_F(DBusCenter, ARefusedSendersFloodIsOneLineAMinuteWithItsCount) {
  // Atomic because the center may read the clock on a thread other than the test's, which sets it.
  std::atomic<std::int64_t> seconds{0};
  auto opts = options();
  opts.clock = [&] { return std::chrono::steady_clock::time_point(std::chrono::seconds(seconds.load())); };
  opts.senderCheck = [](sdbus::IConnection& connection, std::function<void()>) -> std::unique_ptr<SenderCheck> {
    return std::make_unique<ForeignSenderCheck>(std::vector<std::string>{connection.getUniqueName()});
  };
  auto center = std::make_unique<DBusNotificationCenter>(opts);
  std::vector<std::string> objects;
  center->addObserver("com.corvane.test.refusedflood", loop, [&](const Notification& notification) {
    objects.push_back(notification.object);
    loop.stop();
  });
  RawSender flooder(bus->address());
  // The closing round trip returns only once the bus has dealt with what this connection sent
  // before it, so that a notification posted afterwards by the center is behind the flood.
  const auto postFromFlooder = [&](int count) {
    for (int i = 0; i < count; ++i) flooder.postFlood("com.corvane.test.refusedflood", 0, "x");
    flooder.roundTrip();
  };
  // The center's own notification comes after the flood (which the bus has passed on): every
  // refusal is in by then.
  const auto postOwn = [&] {
    center->post("com.corvane.test.refusedflood", "own", {});
    return runUntilStopped();
  };
  const std::string refusal =
      "refused a notification from " + flooder.uniqueName() + " (uid " + std::to_string(::geteuid() + 1000) + ")";
  postFromFlooder(1000);
  ASSERT_TRUE(postOwn());
  // Of the 1000 refusals the first is logged at once; the other 999 are only counted until the
  // minute is over.
  EXPECT_EQ(logged(), std::vector<std::string>{refusal});

  // The minute began at second 0, so 61 lies past it. The first of the three new refusals is
  // logged with the 999 held back, and the other two start a new count.
  seconds = 61;
  postFromFlooder(3);
  ASSERT_TRUE(postOwn());
  EXPECT_EQ(logged(), (std::vector<std::string>{refusal, refusal + " (and 999 more notifications in the minute before)"}));
  // Destroying the center writes out the count still held, 3 - 1 = 2. That line names the user and
  // not the connection.
  center.reset();
  EXPECT_EQ(logged().back(),
            "refused 2 more notifications from user " + std::to_string(::geteuid() + 1000) +
                " in the minute after the first");
  EXPECT_EQ(objects, (std::vector<std::string>{"own", "own"}));
}

// Fifty connections of another user, a notification each, cost the line of the first: the
// count of the others is told with the user, not with a connection.
TEST_F(DBusCenter, RefusedNotificationsOfManyConnectionsOfOneUserAreOneLineWithTheirCount) {
  constexpr int kConnections = 50;
  auto opts = options();
  // The clock stands still, so the minute never ends and all fifty refusals fall into it.
  opts.clock = [] { return std::chrono::steady_clock::time_point(); };
  opts.senderCheck = [](sdbus::IConnection& connection, std::function<void()>) -> std::unique_ptr<SenderCheck> {
    return std::make_unique<ForeignSenderCheck>(std::vector<std::string>{connection.getUniqueName()});
  };
  auto center = std::make_unique<DBusNotificationCenter>(opts);
  std::vector<std::string> objects;
  center->addObserver("com.corvane.test.manyconnections", loop, [&](const Notification& notification) {
    objects.push_back(notification.object);
    loop.stop();
  });
  std::vector<std::unique_ptr<RawSender>> flooders;
  for (int i = 0; i < kConnections; ++i) {
    flooders.push_back(std::make_unique<RawSender>(bus->address()));
    flooders.back()->postFlood("com.corvane.test.manyconnections", 0, "x");
    // Each connection finishes its round trip before the next one is opened, so the first refusal
    // is surely that of flooders.front(), the name expected in the log.
    flooders.back()->roundTrip();
  }
  center->post("com.corvane.test.manyconnections", "own", {});
  ASSERT_TRUE(runUntilStopped());
  const std::string user = std::to_string(::geteuid() + 1000);
  EXPECT_EQ(logged(), std::vector<std::string>{"refused a notification from " + flooders.front()->uniqueName() +
                                               " (uid " + user + ")"});
  // One refusal was logged, so 50 - 1 = 49 are left for the closing line.
  center.reset();
  EXPECT_EQ(logged().back(), "refused " + std::to_string(kConnections - 1) + " more notifications from user " + user +
                                 " in the minute after the first");
  EXPECT_EQ(logged().size(), 2u);
  EXPECT_EQ(objects, std::vector<std::string>{"own"});
}

// A permitted sender's flood (see postRawFlood) that the center must drop: the one line it
// logs. Fails the test when the notification is delivered instead.
class DroppedFlood : public BusTest {
 protected:
  // Stops at the first log line or at a delivery, whichever comes first, and returns the line. The
  // checks are EXPECT and not ASSERT, because an ASSERT can only be used in a function returning
  // void.
  std::string droppedLine(std::size_t keys, const std::string& tag) {
    auto center = makeCenter();
    bool delivered = false;
    center->addObserver("com.corvane.test.dropped", loop, [&](const Notification&) {
      delivered = true;
      loop.stop();
    });
    onLog = [&] {
      if (!logged().empty()) loop.stop();
    };
    std::string sender;
    auto rawSender = postRawFlood(bus->address(), "com.corvane.test.dropped", keys, tag, &sender);
    // Reading a million values up to the bound takes long, the longer under a sanitizer: a
    // ceiling of its own above the usual one.
    EXPECT_TRUE(runUntilStopped(corv::testing::patience() * 5 / 2));
    EXPECT_FALSE(delivered);
    const auto lines = logged();
    EXPECT_EQ(lines.size(), 1u);
    // With nothing logged the caller gets an empty string, on which its searches fail in the
    // ordinary way.
    return lines.empty() ? std::string() : lines[0];
  }
};

// Three keys are far below the limit on values, so the bad date tag is what gets the notification
// dropped. The tag has over 5000 characters and the whole line must stay under 400.
TEST_F(DroppedFlood, MalformedTextsOfAPermittedSenderAreEscapedAndCutInTheLog) {
  const std::string line = droppedLine(3, "forged\nline" + std::string(5000, 'z'));
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  // The doubled backslash looks for the four characters \x0a in the log, not for a line break.
  EXPECT_NE(line.find("tag \"forged\\x0alinezzz"), std::string::npos) << line;
  EXPECT_LT(line.size(), 400u) << line;
}

TEST_F(DroppedFlood, UserInfoOfMoreValuesThanAnyWriterSendsIsDropped) {
  // The tag is the proper one here, so the single value too many is the only ground for dropping
  // it.
  const std::string line = droppedLine(kMaxUserInfoValues + 1, UserInfoCodec::kDateTag);
  EXPECT_NE(line.find("more than " + std::to_string(kMaxUserInfoValues) + " values"), std::string::npos) << line;
}

// Names match whole and literally: "its" and "com.corvane.b" reach nobody, and "com.corvane.*" is
// a name like any other, not a pattern.
TEST_F(DBusCenter, ObserversGetOnlyTheirOwnNames) {
  auto center = makeCenter();
  std::vector<std::string> seen;
  auto record = [&](std::string who) {
    // `who` is captured by copy because it is a parameter that ends when record() returns, while
    // the handler lives on in the center.
    return [&, who](const Notification& notification) { seen.push_back(who + ":" + notification.name); };
  };
  center->addObserver("com.corvane.a", loop, record("a"));
  // The apostrophe is what quotes values in D-Bus match rules, so this name would break a rule
  // that took it in unescaped. Its neighbour "it" is what would be left if the name were cut
  // there.
  center->addObserver("it's", loop, record("quote"));
  center->addObserver("it", loop, record("it"));
  auto removed = center->addObserver("com.corvane.a", loop, record("removed"));
  center->removeObserver(removed);
  center->removeObserver(removed);  // unknown by now: ignored
  center->addObserver("done", loop, [&](const Notification&) { loop.stop(); });

  for (const char* name : {"com.corvane.b", "it's", "com.corvane.a", "it", "its", "com.corvane.*"}) center->post(name);
  // Posted last and heard on the same loop, so all deliveries before it are in when the loop
  // stops.
  center->post("done");
  ASSERT_TRUE(runUntilStopped());
  // The order is that of the posts, not of the registrations.
  EXPECT_EQ(seen, (std::vector<std::string>{"quote:it's", "a:com.corvane.a", "it:it"}));
}

TEST_F(DBusCenter, DeliversOnEachObserversOwnLoop) {
  auto center = makeCenter();
  runloop::SerialQueue other("other-observer");
  std::promise<bool> onOther;
  // Each handler records whether it runs on the loop it was registered with; one post has to serve
  // both.
  center->addObserver("com.corvane.test.loops", other.loop(),
                      [&](const Notification&) { onOther.set_value(other.isCurrent()); });
  bool onMine = false;
  center->addObserver("com.corvane.test.loops", loop, [&](const Notification&) {
    onMine = loop.isCurrent();
    loop.stop();
  });
  center->post("com.corvane.test.loops");
  ASSERT_TRUE(runUntilStopped());
  EXPECT_TRUE(onMine);
  // The two loops run independently, so the other observer may not have been called yet; get()
  // waits until it has.
  EXPECT_TRUE(onOther.get_future().get());
}

TEST_F(DBusCenter, NotificationsFromOneProcessReachAnother) {
  // Two connections in one test process stand for two processes of the same user.
  auto poster = makeCenter();
  auto receiver = makeCenter();
  std::vector<std::string> names;
  // The two names are observed separately, yet must arrive in the order in which the one
  // connection posted them.
  receiver->addObserver("first", loop, [&](const Notification& n) { names.push_back(n.name); });
  receiver->addObserver("second", loop, [&](const Notification& n) {
    names.push_back(n.name);
    loop.stop();
  });
  poster->post("first");
  poster->post("second");
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
}

// Uses no fixture, as it needs no bus daemon. The center connects in its constructor, so the
// failure comes out there and no half-working center is left behind.
TEST(DBusCenterWithoutBus, ConnectFailureIsAClearError) {
  DBusNotificationCenter::Options options;
  options.address = "unix:path=/nonexistent/corvane-test-bus";
  EXPECT_THROW(DBusNotificationCenter center(options), std::runtime_error);
}

}  // namespace
}  // namespace ipc::testing

namespace ipc::testing {
namespace {

// A notification addressed to one connection reaches its observers only; a broadcast
// posted after it reaches both, so the other has had every chance to see the first.
TEST_F(DBusCenter, AnAddressedNotificationReachesOnlyItsDestination) {
  auto poster = makeCenter();
  auto addressee = makeCenter();
  auto bystander = makeCenter();
  std::vector<std::string> seenByAddressee, seenByBystander;
  auto watch = [&](DBusNotificationCenter& center, std::vector<std::string>& seen) {
    center.addObserver("com.corvane.test.addressed", loop, [&](const Notification& n) {
      seen.push_back(n.object);
      // Looks at both lists because either center may deliver last. Should the bystander wrongly
      // get the addressed one, the loop stops with it in the list or runs into the guard, and the
      // test fails both ways.
      if (seenByAddressee.size() == 2 && seenByBystander.size() == 1) loop.stop();
    });
  };
  watch(*addressee, seenByAddressee);
  watch(*bystander, seenByBystander);
  poster->postTo(addressee->uniqueName(), "com.corvane.test.addressed", "to-one", {});
  poster->post("com.corvane.test.addressed", "to-all", {});
  ASSERT_TRUE(runUntilStopped());
  EXPECT_EQ(seenByAddressee, (std::vector<std::string>{"to-one", "to-all"}));
  EXPECT_EQ(seenByBystander, (std::vector<std::string>{"to-all"}));
}

}  // namespace
}  // namespace ipc::testing
