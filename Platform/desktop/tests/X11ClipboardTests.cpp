// The clipboard on a private X server, as the other clients see it: a second connection
// reads what the clipboard pastes and owns the selection the clipboard saves and puts
// back.

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/desktop/X11Clipboard.h"
#include "Platform/desktop/tests/X11ClipboardPeers.h"

namespace desktop {
namespace {

using namespace std::chrono_literals;
using Contents = Clipboard::Contents;
using testing::eventually;
using testing::kGenerous;
using testing::Owner;
using testing::Reader;

// Each test puts an X11Clipboard on the fixture's private server and checks it from separate
// connections: a Reader asks the current selection owner for one target at a time, and an Owner
// offers contents of its own, answering or staying silent. What they share is the selection on the
// server, which passes to whoever claimed it last. The losing side learns of that later, so the
// tests poll for a loss with `eventually`. The last test needs no server and so does without the
// fixture.
class X11ClipboardTest : public ::testing::Test {
 protected:
  // A missing Xvfb skips the test, while one that is installed but does not start fails it.
  void SetUp() override {
    if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(reader.ready());
  }
  // Must stay declared before `reader`, whose initializer uses its name; destruction in reverse
  // order closes the reader's connection first.
  corv::testing::PrivateXServer server;
  Reader reader{server.name()};
};

TEST_F(X11ClipboardTest, PastedTextIsWhatOtherClientsRead) {
  X11Clipboard clipboard(server.name());
  struct Case {
    std::string text;
    // Empty when the text has a character above U+00FF. In the second case é is C3 A9 in UTF-8 and
    // the single byte E9 in Latin-1.
    std::optional<std::string> latin1;
  } cases[] = {
      {"plain words", "plain words"},
      {"caf\xC3\xA9 \xC2\xB1", "caf\xE9 \xB1"},
      {"\U0001F604 grin", std::nullopt},  // no Latin-1 form: STRING is refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(clipboard.setText(c.text));
    EXPECT_TRUE(clipboard.owner());
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
      auto answer = reader.read(target);
      ASSERT_TRUE(answer) << target;
      EXPECT_EQ(answer->bytes, c.text) << target;
      EXPECT_EQ(answer->type, target);
    }
    auto inLatin1 = reader.read("STRING");
    EXPECT_EQ(inLatin1.has_value(), c.latin1.has_value());
    // Both are tested so that a mismatch, already reported above, does not dereference an empty
    // optional.
    if (inLatin1 && c.latin1) {
      EXPECT_EQ(inLatin1->bytes, *c.latin1);
    }
    const auto targets = reader.targets();
    for (const char* t : {"TARGETS", "TIMESTAMP", "UTF8_STRING", "text/plain;charset=utf-8"})
      EXPECT_NE(std::find(targets.begin(), targets.end(), t), targets.end()) << t;
    EXPECT_FALSE(reader.read("image/png"));
  }
}

TEST_F(X11ClipboardTest, SavesAnotherOwnersTypesAndPutsThemBack) {
  const Contents theirs{{"text/html", "<b>the user's own</b>"}, {"UTF8_STRING", "the user's own \xE2\x9C\x93"}};
  X11Clipboard clipboard(server.name(), kGenerous);
  Contents kept;
  {
    // The owner is gone at the end of this block, so the reads after restore() can only be
    // answered from the clipboard's own copy.
    Owner owner(server.name(), theirs, true);
    ASSERT_TRUE(owner.ready());
    // Saving has to come before setText(), which takes the selection from the owner.
    kept = clipboard.save();
    EXPECT_EQ(kept, theirs);
    ASSERT_TRUE(clipboard.setText("pasted"));
    EXPECT_TRUE(eventually([&] { return owner.lost(); }));
  }
  EXPECT_EQ(reader.read("UTF8_STRING")->bytes, "pasted");

  clipboard.restore(kept);
  for (const auto& [type, data] : theirs) {
    auto answer = reader.read(type.c_str());
    ASSERT_TRUE(answer) << type;
    EXPECT_EQ(answer->bytes, data);
  }
  EXPECT_FALSE(reader.read("text/plain;charset=utf-8"));  // only what was kept
  // A save while it holds the put-back copy gives the same copy.
  EXPECT_EQ(clipboard.save(), theirs);
}

TEST_F(X11ClipboardTest, LargeContentGoesOutInPieces) {
  X11Clipboard clipboard(server.name());
  std::string picture(3u << 20, '\0');
  // The pattern repeats every 251 bytes, which divides no power of two: a lost 64 KiB piece would
  // shift it by 25 places (65536 % 251) and show in the comparison.
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 131 % 251);
  clipboard.restore({{"image/png", picture}});
  auto answer = reader.read("image/png");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->type, "image/png");
  EXPECT_EQ(answer->bytes.size(), picture.size());
  // Compared inside EXPECT_TRUE, so a failure does not print megabytes of bytes.
  EXPECT_TRUE(answer->bytes == picture);
  EXPECT_GT(reader.pieces, 1);

  // Another clipboard keeps it whole from the pieces.
  X11Clipboard other(server.name(), kGenerous);
  const Contents kept = other.save();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].first, "image/png");
  EXPECT_TRUE(kept[0].second == picture);
}

TEST_F(X11ClipboardTest, OwnerThatNeverAnswersGivesAnEmptyCopy) {
  Owner silent(server.name(), {{"UTF8_STRING", "never sent"}}, false);
  ASSERT_TRUE(silent.ready());
  // The wait is expected to run out here, so it is short.
  X11Clipboard clipboard(server.name(), 200ms);
  EXPECT_TRUE(clipboard.save().empty());
  // Putting back an empty copy leaves the clipboard to its owner.
  clipboard.restore({});
  EXPECT_EQ(reader.owner(), silent.window());
  EXPECT_FALSE(clipboard.owner());
}

TEST_F(X11ClipboardTest, GivesTheClipboardUpToTheNextOwner) {
  X11Clipboard clipboard(server.name(), kGenerous);
  ASSERT_TRUE(clipboard.setText("pasted"));
  const Contents theirs{{"UTF8_STRING", "copied later"}};
  Owner next(server.name(), theirs, true);
  ASSERT_TRUE(next.ready());
  EXPECT_TRUE(eventually([&] { return !clipboard.owner(); }));
  EXPECT_EQ(reader.read("UTF8_STRING")->bytes, "copied later");
  // Having lost the selection, save() must fetch the new owner's contents and not return its own
  // "pasted".
  EXPECT_EQ(clipboard.save(), theirs);
}

TEST(X11ClipboardWithoutServer, EveryCallFails) {
  X11Clipboard clipboard("/nonexistent/corvane-test-socket:0");
  EXPECT_FALSE(clipboard.setText("pasted"));
  EXPECT_TRUE(clipboard.save().empty());
  // restore() returns nothing, so the owner() check after it is what shows that it took no
  // selection.
  clipboard.restore({{"UTF8_STRING", "kept"}});
  EXPECT_FALSE(clipboard.owner());
}

}  // namespace
}  // namespace desktop
