// The clipboard on a private X server, as the other clients see it: a second connection
// reads what the clipboard pastes and owns the selection the clipboard saves and puts
// back.

#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/clipboard/X11Clipboard.h"
#include "Platform/clipboard/tests/X11ClipboardPeers.h"

namespace clipboard {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::kGenerous;
using testing::Owner;
using testing::Reader;

// A provider that replies later, from a thread of its own, as the agent's main loop does.
class LateProvider {
 public:
  ~LateProvider() {
    for (auto& t : threads_) t.join();
  }
  std::shared_ptr<const Offer> offer(std::vector<std::string> types, std::map<std::string, std::string> data) {
    auto made = std::make_shared<Offer>();
    made->types = std::move(types);
    made->provide = [this, data = std::move(data)](const std::string& type, Reply reply) {
      ++asked;
      auto found = data.find(type);
      std::optional<std::string> answer;
      if (found != data.end()) answer = found->second;
      std::lock_guard lock(mutex_);
      threads_.emplace_back([reply = std::move(reply), answer] { reply(answer); });
    };
    return made;
  }
  std::atomic<int> asked{0};

 private:
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    ASSERT_TRUE(reader.ready());
  }
  corv::testing::PrivateXServer server;
  Reader reader{server.name()};
};

TEST_F(X11ClipboardTest, PastedTextIsWhatOtherClientsRead) {
  X11Clipboard clipboard(server.name());
  struct Case {
    std::string text;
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
  Saved kept;
  {
    Owner owner(server.name(), theirs, true);
    ASSERT_TRUE(owner.ready());
    kept = clipboard.save();
    EXPECT_EQ(kept.contents, theirs);
    EXPECT_FALSE(kept.offer);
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
  EXPECT_EQ(clipboard.save().contents, theirs);
}

TEST_F(X11ClipboardTest, LargeContentGoesOutInPieces) {
  X11Clipboard clipboard(server.name());
  std::string picture(3u << 20, '\0');
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 131 % 251);
  clipboard.restore({{{"image/png", picture}}, nullptr});
  auto answer = reader.read("image/png");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->type, "image/png");
  EXPECT_EQ(answer->bytes.size(), picture.size());
  EXPECT_TRUE(answer->bytes == picture);
  EXPECT_GT(reader.pieces, 1);

  // Another clipboard keeps it whole from the pieces.
  X11Clipboard other(server.name(), kGenerous);
  const Contents kept = other.save().contents;
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].first, "image/png");
  EXPECT_TRUE(kept[0].second == picture);
}

TEST_F(X11ClipboardTest, OwnerThatNeverAnswersGivesAnEmptyCopy) {
  Owner silent(server.name(), {{"UTF8_STRING", "never sent"}}, false);
  ASSERT_TRUE(silent.ready());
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
  EXPECT_EQ(clipboard.save().contents, theirs);
}

TEST_F(X11ClipboardTest, EveryChangeOfOwnerTicksTheCounter) {
  X11Clipboard clipboard(server.name(), kGenerous);
  const std::uint64_t start = clipboard.changeCount();
  ASSERT_TRUE(clipboard.setText("pasted"));
  const std::uint64_t afterOwn = clipboard.changeCount();
  EXPECT_GT(afterOwn, start);
  // Another application copies: the counter moves without any call of the agent.
  const Contents theirs{{"UTF8_STRING", "copied"}, {"text/html", "<i>copied</i>"}};
  auto owner = std::make_unique<Owner>(server.name(), theirs, true);
  ASSERT_TRUE(owner->ready());
  EXPECT_TRUE(eventually([&] { return clipboard.changeCount() > afterOwn; }));
  const auto types = clipboard.types();
  EXPECT_EQ(types, (std::vector<std::string>{"UTF8_STRING", "text/html"}));
  EXPECT_EQ(clipboard.read("text/html"), "<i>copied</i>");
  EXPECT_EQ(clipboard.read("image/png"), std::nullopt);
  // The owner goes away: the clipboard is empty, and that is a change too.
  const std::uint64_t beforeGone = clipboard.changeCount();
  owner.reset();
  EXPECT_TRUE(eventually([&] { return clipboard.changeCount() > beforeGone; }));
  EXPECT_TRUE(clipboard.types().empty());
}

TEST_F(X11ClipboardTest, OfferedTypesAreAnsweredWhenTheProviderReplies) {
  X11Clipboard clipboard(server.name(), kGenerous);
  LateProvider provider;
  std::string picture(3u << 20, '\0');
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7 % 253);
  const std::uint64_t before = clipboard.changeCount();
  ASSERT_TRUE(clipboard.offer(provider.offer({"UTF8_STRING", "image/png", "text/html"},
                                             {{"UTF8_STRING", "from afar"}, {"image/png", picture}})));
  EXPECT_GT(clipboard.changeCount(), before);
  EXPECT_TRUE(clipboard.offering());
  EXPECT_EQ(provider.asked, 0);  // nothing is made before an application asks

  const auto targets = reader.targets();
  for (const char* t : {"UTF8_STRING", "image/png", "text/html"})
    EXPECT_NE(std::find(targets.begin(), targets.end(), t), targets.end()) << t;
  auto text = reader.read("UTF8_STRING");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->bytes, "from afar");
  auto image = reader.read("image/png");
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->bytes == picture);
  EXPECT_GT(reader.pieces, 1);
  // The provider refuses: the requestor is told so, and the offer stands.
  EXPECT_FALSE(reader.read("text/html"));
  EXPECT_FALSE(reader.read("image/gif"));  // not offered: refused at once
  EXPECT_EQ(provider.asked, 3);
  EXPECT_TRUE(clipboard.offering());
}

TEST_F(X11ClipboardTest, ASaveWhileOfferingKeepsTheOfferNotItsData) {
  X11Clipboard clipboard(server.name(), kGenerous);
  LateProvider provider;
  auto offer = provider.offer({"UTF8_STRING"}, {{"UTF8_STRING", "from afar"}});
  ASSERT_TRUE(clipboard.offer(offer));
  const Saved kept = clipboard.save();
  EXPECT_EQ(kept.offer, offer);
  EXPECT_TRUE(kept.contents.empty());
  EXPECT_EQ(provider.asked, 0);

  ASSERT_TRUE(clipboard.setText("pasted"));
  EXPECT_FALSE(clipboard.offering());
  EXPECT_EQ(reader.read("UTF8_STRING")->bytes, "pasted");
  clipboard.restore(kept);
  EXPECT_TRUE(clipboard.offering());
  EXPECT_EQ(reader.read("UTF8_STRING")->bytes, "from afar");
  EXPECT_EQ(provider.asked, 1);

  // Clearing gives the clipboard up.
  clipboard.clear();
  EXPECT_FALSE(clipboard.offering());
  EXPECT_EQ(reader.owner(), static_cast<Window>(None));
}

// The server ends under the clipboard, as at a crash, and another starts on the same display
// number: calls fail while none answers, and once one does the clipboard serves it.
TEST(X11ClipboardServerReturn, AServerOnTheDisplayAgainIsServed) {
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  auto server = corv::testing::PrivateXServer::onDisplayOfItsOwn();
  ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
  const std::string display = server->name();
  X11Clipboard clipboard(display);
  {
    Reader reader(display);
    ASSERT_TRUE(reader.ready());
    ASSERT_TRUE(clipboard.setText("before"));
    ASSERT_EQ(reader.read("UTF8_STRING")->bytes, "before");
  }
  server->kill();
  // The session notices the loss on its own thread; calls fail from then on.
  EXPECT_TRUE(eventually([&] { return !clipboard.setText("nowhere"); }));
  EXPECT_FALSE(clipboard.owner());

  server = std::make_unique<corv::testing::PrivateXServer>("320x240x24", std::stoi(display.substr(1)));
  ASSERT_EQ(server->name(), display);
  Reader reader(display);
  ASSERT_TRUE(reader.ready());
  ASSERT_TRUE(clipboard.setText("after"));
  EXPECT_TRUE(clipboard.owner());
  auto answer = reader.read("UTF8_STRING");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->bytes, "after");
}

// A save waiting for an owner's answer when the server goes away: the session finds the loss
// inside the call and the call returns an empty copy then, long before its answer wait ends.
// The owner is a second clipboard whose provider never replies.
TEST(X11ClipboardServerReturn, ACallWaitingOnTheOwnerEndsWithTheServer) {
  if (access(corv::testing::kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  auto server = corv::testing::PrivateXServer::onDisplayOfItsOwn();
  ASSERT_FALSE(server->name().empty()) << "Xvfb did not start";
  X11Clipboard owner(server->name());
  std::atomic<int> asked{0};
  ASSERT_TRUE(owner.offer(std::make_shared<Offer>(Offer{{"text/plain"}, [&](const std::string&, Reply) { ++asked; }})));
  // Shared with the saving thread, which a failure leaves behind.
  auto saving = std::make_shared<X11Clipboard>(server->name(), 10 * kGenerous);
  auto saved = std::make_shared<std::promise<bool>>();
  std::future<bool> empty = saved->get_future();
  std::thread saver([saving, saved] { saved->set_value(saving->save().empty()); });
  const bool askedForText = eventually([&] { return asked > 0; });
  server->kill();
  if (empty.wait_for(kGenerous) != std::future_status::ready) {
    saver.detach();
    FAIL() << "the save did not end with its server (the owner was " << (askedForText ? "" : "not ")
           << "asked for its text)";
  }
  saver.join();
  EXPECT_TRUE(askedForText) << "the owner was not asked for its text";
  EXPECT_TRUE(empty.get());
  EXPECT_FALSE(saving->setText("nowhere"));
}

TEST(X11ClipboardWithoutServer, EveryCallFails) {
  X11Clipboard clipboard("/nonexistent/corvane-test-socket:0");
  EXPECT_FALSE(clipboard.setText("pasted"));
  EXPECT_TRUE(clipboard.save().empty());
  clipboard.restore({{{"UTF8_STRING", "kept"}}, nullptr});
  EXPECT_FALSE(clipboard.owner());
}

}  // namespace
}  // namespace clipboard
