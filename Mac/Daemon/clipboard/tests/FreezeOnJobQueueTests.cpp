// The owner freezes a copy of files on its job queue: while the copying waits or runs, the
// agent's loop goes on (ticks, other requests), the requester hears how far the freeze got
// every second, so its transfer outlives the owner's 20 s of silence, and it gets its header
// and files once the copy is done. The job counts the files, folders and bytes it froze, and
// a job nobody waits for any more leaves no copy behind.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "Mac/Daemon/clipboard/TPFreezeJob.h"
#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Mac/Daemon/clipboard/TPStagingFolders.h"
#include "Mac/Daemon/clipboard/tests/TwoComputersRig.h"
#include "Platform/clipboard/FileUriList.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
using testing::TwoComputers;
using testing::contentsOf;
using namespace std::chrono_literals;

// Holds a job queue until released: what is queued behind it waits.
class QueueBlocker {
 public:
  explicit QueueBlocker(runloop::SerialQueue& queue) {
    queue.async([this] {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [this] { return open_; });
    });
  }
  ~QueueBlocker() { release(); }
  void release() {
    std::lock_guard lock(mutex_);
    open_ = true;
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
};

void makeFolder(const fs::path& folder) {
  fs::create_directories(folder / "inner");
  std::ofstream(folder / "one.txt") << "first file";
  std::ofstream(folder / "inner" / "two.txt") << "second";
}

TEST_F(TwoComputers, TheLoopGoesOnWhileAFreezeWaitsAndTheRequesterHearsProgress) {
  const fs::path copied = dir / "on-a" / "Folder";
  makeFolder(copied);
  copyOnAAndMoveToB({{"text/uri-list", clipboard::uriListFromPaths({copied.string()})}});

  auto blocker = std::make_unique<QueueBlocker>(a->manager->source().jobs());
  auto pasted = paste(*b, "text/uri-list");
  loop.runUntilIdle();
  ASSERT_EQ(network.sentOfKind("pasteboard_request_header").size(), 1u);
  EXPECT_TRUE(a->manager->source().capturingData());
  EXPECT_TRUE(network.sentOfKind("pasteboard_header").empty());

  // A's loop answers meanwhile: a data request of a pasteboard it does not know gets its
  // problem at once.
  const Json stray{{"message_type", "pasteboard_request_data"}, {"pasteboard_id", TPUtils::newPasteboardId()},
                   {"source_host_id", "host-a"}, {"source_host_name", "Computer host-a"},
                   {"target_host_id", "host-b"}, {"transfer_id", "T"}, {"item_index", 0},
                   {"mime_type", "file"}, {"offset", 0}};
  network.deliver({"host-b", "host-a", TPUtils::jsonFromDictionary(stray), std::nullopt});
  loop.runUntilIdle();
  EXPECT_EQ(network.sentOfKind("problem").size(), 1u);

  // Longer than an owner may stay silent: the progress keeps B's transfer going.
  loop.advance(25s);
  const auto progress = network.sentOfKind("pasteboard_header_progress");
  ASSERT_GE(progress.size(), 20u);
  const auto first = TPMessage::messageWithJsonData(progress.front().json);
  EXPECT_EQ(first->text("pasteboard_id"), a->manager->source().pasteboardId());
  EXPECT_EQ(first->text("target_host_id"), "host-b");
  EXPECT_TRUE(first->json().contains("items"));
  EXPECT_TRUE(first->json().contains("size"));
  EXPECT_FALSE(pasted->answered);

  blocker->release();
  settle();
  EXPECT_FALSE(a->manager->source().capturingData());
  ASSERT_EQ(network.sentOfKind("pasteboard_header").size(), 1u);
  ASSERT_TRUE(pasted->data);
  const auto paths = clipboard::pathsFromUriList(*pasted->data);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(contentsOf(fs::path(paths[0]) / "one.txt"), "first file");
  EXPECT_EQ(contentsOf(fs::path(paths[0]) / "inner" / "two.txt"), "second");

  // No progress once the freeze is done.
  const auto sent = network.sentOfKind("pasteboard_header_progress").size();
  loop.advance(2s);
  EXPECT_EQ(network.sentOfKind("pasteboard_header_progress").size(), sent);
}

TEST_F(TwoComputers, RequestsOfAFreezeThatRunsAreAnsweredInTheirOrderOnceItIsDone) {
  const fs::path copied = dir / "on-a" / "Folder";
  makeFolder(copied);
  copyOnAAndMoveToB({{"text/uri-list", clipboard::uriListFromPaths({copied.string()})}});
  const std::string id = a->manager->source().pasteboardId();
  QueueBlocker blocker(a->manager->source().jobs());
  auto request = [&](const char* kind, const char* transfer) {
    Json json{{"message_type", kind}, {"pasteboard_id", id}, {"source_host_id", "host-a"},
              {"source_host_name", "Computer host-a"}, {"target_host_id", "host-b"}, {"transfer_id", transfer}};
    if (std::string(kind) == "pasteboard_request_data")
      json.update({{"item_index", 0}, {"mime_type", "file"}, {"name", "one.txt"}, {"offset", 0}});
    network.deliver({"host-b", "host-a", TPUtils::jsonFromDictionary(json), std::nullopt});
  };
  request("pasteboard_request_header", "first");
  request("pasteboard_request_data", "first");
  request("pasteboard_request_header", "second");
  loop.runUntilIdle();
  EXPECT_TRUE(network.sentOfKind("pasteboard_header").empty());
  EXPECT_TRUE(network.sentOfKind("pasteboard_data").empty());

  blocker.release();
  settle();
  std::vector<std::string> answers;
  for (const auto& packet : network.sent) {
    if (packet.from != "host-a") continue;
    auto message = TPMessage::messageWithJsonData(packet.json);
    const std::string kind = message->text("message_type");
    if (kind == "pasteboard_header" || kind == "pasteboard_data") answers.push_back(kind + " " + message->text("transfer_id"));
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"pasteboard_header first", "pasteboard_data first",
                                                "pasteboard_header second"}));
  // One freeze served both: one frozen copy on A.
  EXPECT_EQ(std::distance(fs::directory_iterator(a->manager->staging().processFolder()), fs::directory_iterator()), 1);
}

TEST_F(TwoComputers, AFreezeCountsWhatItFrozeAndACancelledOneLeavesNoCopy) {
  const fs::path copied = dir / "on-a" / "Folder";
  makeFolder(copied);
  TPStagingFolders staging((dir / "staging").string(), 4242);
  auto captured = [&] { return std::vector<TPCapturedItem>{TPCapturedItem(0, *TPCapturedFile::capture(copied.string()))}; };

  const std::string folder = *staging.freshFolder();
  TPFreezeJob job(captured(), {folder});
  job.run();
  // inner, inner/two.txt and one.txt.
  EXPECT_EQ(job.progress().items.load(), 3);
  EXPECT_EQ(job.progress().bytes.load(), std::string("first file").size() + std::string("second").size());
  std::vector<TPCapturedItem> frozen;
  ASSERT_TRUE(job.takeResult(frozen));
  EXPECT_EQ(contentsOf(fs::path(folder) / "Folder" / "inner" / "two.txt"), "second");

  const std::string cancelledFolder = *staging.freshFolder();
  TPFreezeJob cancelled(captured(), {cancelledFolder});
  EXPECT_FALSE(cancelled.cancel());  // not run yet: the job cleans up after itself
  cancelled.run();
  EXPECT_FALSE(fs::exists(cancelledFolder));
  EXPECT_FALSE(cancelled.takeResult(frozen));
}

}  // namespace
}  // namespace tp
