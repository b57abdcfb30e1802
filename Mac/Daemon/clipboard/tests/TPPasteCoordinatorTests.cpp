// A paste of another computer's files into a folder, where the file manager put the
// placeholders: renamed to their own names once the header came and filled chunk by chunk
// as the bytes come, names taken already resolved by keeping both, replacing or stopping,
// and an abort that removes the placeholders and what is half pasted but keeps what was
// pasted whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "Mac/Daemon/clipboard/TPPasteCoordinator.h"
#include "Mac/Daemon/clipboard/TPUtils.h"
#include "Mac/Daemon/clipboard/tests/TemporaryFolder.h"

namespace tp {
namespace {

namespace fs = std::filesystem;

using testing::contentsOf;

class PasteCoordinator : public testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    fs::create_directories(dir / "staging");
    fs::create_directories(dir / "pasted-into");
    into = dir / "pasted-into";
    coordinator->setPastePath(into.string());
  }

  // A file of another computer staged whole, its placeholder handed to the file manager,
  // which copied it into the paste folder.
  std::shared_ptr<TPSourceItem> pastedFile(const std::string& name, const std::string& bytes) {
    auto item = std::make_shared<TPSourceItem>(0, name, false, (dir / "staging").string());
    item->receivedHeader(Json{{"size", bytes.size()}, {"posix_permissions", 0644},
                              {"last_modified", "2024-05-01T10:20:30+02:00"}});
    EXPECT_TRUE(item->receivedData(TPMessage(Json{{"offset", 0}}, bytes)));
    item->end();
    EXPECT_TRUE(item->complete());
    coordinator->addSourceItem(item);
    TPUtils::ensureFileExists((into / coordinator->funkyNameFor(name)).string());
    return item;
  }
  void existing(const std::string& name, const std::string& bytes) { std::ofstream(into / name) << bytes; }
  std::shared_ptr<TPConflictInfo> check() {
    coordinator->processPending();
    return coordinator->checkForUserIntervention();
  }

  std::shared_ptr<TPPasteCoordinator> coordinator = std::make_shared<TPPasteCoordinator>(TPUtils::newPasteboardId());
  fs::path into;
};

TEST_F(PasteCoordinator, APlaceholderIsRenamedAndFilled) {
  EXPECT_EQ(coordinator->funkyNameFor("Report.pdf"), "Report-" + coordinator->uniqueId() + ".pdf");
  EXPECT_EQ(coordinator->funkyNameFor("Notes"), "Notes-" + coordinator->uniqueId() + ".");
  pastedFile("Report.pdf", "the report");
  EXPECT_EQ(check(), nullptr);
  EXPECT_EQ(contentsOf(into / "Report.pdf"), "the report");
  EXPECT_FALSE(fs::exists(into / coordinator->funkyNameFor("Report.pdf")));
  EXPECT_TRUE(coordinator->isFinished());
}

TEST_F(PasteCoordinator, KeepingBothTakesTheFirstFreeNumber) {
  existing("Report.pdf", "old");
  existing("Report 2.pdf", "older");
  existing("Notes", "old notes");
  pastedFile("Report.pdf", "new report");
  pastedFile("Notes", "new notes");
  auto conflict = check();
  ASSERT_NE(conflict, nullptr);
  EXPECT_EQ(conflict->conflictName, "Report.pdf");
  // While it is open, nothing else moves.
  EXPECT_EQ(check(), nullptr);
  EXPECT_TRUE(fs::exists(into / coordinator->funkyNameFor("Notes")));
  conflict->keepBoth();
  EXPECT_EQ(contentsOf(into / "Report 3.pdf"), "new report");
  EXPECT_EQ(contentsOf(into / "Report.pdf"), "old");
  EXPECT_EQ(contentsOf(into / "Report 2.pdf"), "older");
  auto second = check();
  ASSERT_NE(second, nullptr);
  second->keepBoth();
  EXPECT_EQ(contentsOf(into / "Notes 2."), "new notes");
  EXPECT_TRUE(coordinator->isFinished());
  conflict->keepBoth();  // resolved already: nothing happens
  EXPECT_FALSE(fs::exists(into / "Report 4.pdf"));
}

TEST_F(PasteCoordinator, ReplacingRemovesTheExistingItemAndTheNextCheckRenames) {
  existing("Report.pdf", "old");
  pastedFile("Report.pdf", "new report");
  auto conflict = check();
  ASSERT_NE(conflict, nullptr);
  conflict->replace();
  EXPECT_FALSE(fs::exists(into / "Report.pdf"));
  EXPECT_EQ(check(), nullptr);
  EXPECT_EQ(contentsOf(into / "Report.pdf"), "new report");
}

TEST_F(PasteCoordinator, StoppingRemovesThePlaceholdersAndKeepsWhatWasThere) {
  existing("Report.pdf", "old");
  pastedFile("Done.txt", "pasted whole");
  pastedFile("Report.pdf", "new report");
  auto conflict = check();
  ASSERT_NE(conflict, nullptr);
  pastedFile("Later.txt", "not yet");  // another placeholder, not yet found
  conflict->stop();
  EXPECT_EQ(contentsOf(into / "Report.pdf"), "old");
  EXPECT_EQ(contentsOf(into / "Done.txt"), "pasted whole");
  EXPECT_FALSE(fs::exists(into / coordinator->funkyNameFor("Report.pdf")));
  EXPECT_FALSE(fs::exists(into / coordinator->funkyNameFor("Later.txt")));
  EXPECT_TRUE(coordinator->isFinished());
}

TEST_F(PasteCoordinator, AbortRemovesPlaceholdersOfItemsNotYetStaged) {
  auto waiting = std::make_shared<TPSourceItem>(0, "Big.iso", false, (dir / "staging").string());
  coordinator->addSourceItem(waiting);
  TPUtils::ensureFileExists((into / coordinator->funkyNameFor("Big.iso")).string());
  coordinator->processPending();
  EXPECT_EQ(coordinator->checkForUserIntervention(), nullptr);
  EXPECT_FALSE(coordinator->isFinished());
  coordinator->abort();
  EXPECT_FALSE(fs::exists(into / coordinator->funkyNameFor("Big.iso")));
  EXPECT_TRUE(coordinator->isFinished());
}

// A folder whose header came, with one file of `size` bytes and a link; nothing received yet.
std::shared_ptr<TPSourceItem> folderWithHeader(const fs::path& staging, std::uint64_t size) {
  auto item = std::make_shared<TPSourceItem>(0, "Box", true, staging.string());
  const std::string date = "2024-05-01T10:20:30+02:00";
  const Json items = Json::array(
      {Json{{"is_folder", true}, {"name", "sub"}, {"size", 0}, {"posix_permissions", 0750}, {"last_modified", date}},
       Json{{"is_folder", false}, {"name", "sub/data.bin"}, {"size", size}, {"posix_permissions", 0640},
            {"last_modified", date}},
       Json{{"is_folder", true}, {"name", "link"}, {"size", 0}, {"symlink_to", "sub/data.bin"},
            {"posix_permissions", 0777}, {"last_modified", date}}});
  item->receivedHeader(Json{{"size", size}, {"is_folder", true}, {"name", "Box"}, {"posix_permissions", 0755},
                            {"last_modified", date}, {"folder_items", items}});
  return item;
}

TPMessage chunkOf(const std::string& name, std::uint64_t offset, std::string bytes) {
  return TPMessage(Json{{"name", name}, {"offset", offset}}, std::move(bytes));
}

using Call = desktop::FileManagerProgress::Call;

TEST_F(PasteCoordinator, APastedFolderFillsChunkByChunkAndTakesItsDatesAtTheEnd) {
  auto item = folderWithHeader(dir / "staging", 10);
  auto progress = std::make_shared<desktop::FileManagerProgress>();
  item->setFileManagerProgress(progress);
  ASSERT_TRUE(item->receivedData(chunkOf("sub/data.bin", 0, "0123")));
  coordinator->addSourceItem(item);
  fs::create_directories(into / coordinator->funkyNameFor("Box"));
  EXPECT_EQ(check(), nullptr);
  // Renamed and holding what was staged so far, the link a link.
  const fs::path pasted = into / "Box";
  EXPECT_FALSE(fs::exists(into / coordinator->funkyNameFor("Box")));
  EXPECT_EQ(contentsOf(pasted / "sub" / "data.bin"), "0123");
  EXPECT_EQ(fs::read_symlink(pasted / "link"), "sub/data.bin");
  EXPECT_FALSE(coordinator->isFinished());

  ASSERT_TRUE(item->receivedData(chunkOf("sub/data.bin", 4, "456789")));
  EXPECT_EQ(contentsOf(pasted / "sub" / "data.bin"), "0123456789");
  item->end();
  struct stat st{};
  ASSERT_EQ(stat((pasted / "sub" / "data.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(stat((pasted / "sub").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1714551630);
  coordinator->processPending();
  EXPECT_TRUE(coordinator->isFinished());
  EXPECT_TRUE(item->pastingNow().empty());
  // The file manager's progress of the pasted folder: recorded, from its activation to its end.
  const std::string path = pasted.string();
  EXPECT_EQ(progress->recorded(), (std::vector<Call>{{"progress", path, 0.0f}, {"progress", path, 0.4f},
                                                     {"clear", path, std::nullopt}, {"refresh", path, std::nullopt}}));
  // Its date is the header's, not a progress date.
  ASSERT_EQ(stat(pasted.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1714551630);
}

TEST_F(PasteCoordinator, AnAbortRemovesAHalfPastedItemAndKeepsAWholeOne) {
  pastedFile("Whole.txt", "pasted whole");
  auto half = folderWithHeader(dir / "staging", 10);
  auto progress = std::make_shared<desktop::FileManagerProgress>();
  half->setFileManagerProgress(progress);
  ASSERT_TRUE(half->receivedData(chunkOf("sub/data.bin", 0, "0123")));
  coordinator->addSourceItem(half);
  fs::create_directories(into / coordinator->funkyNameFor("Box"));
  EXPECT_EQ(check(), nullptr);
  ASSERT_TRUE(fs::exists(into / "Box" / "sub" / "data.bin"));

  coordinator->abort();
  EXPECT_FALSE(fs::exists(into / "Box"));
  EXPECT_EQ(contentsOf(into / "Whole.txt"), "pasted whole");
  EXPECT_TRUE(half->pastingNow().empty());
  const std::string path = (into / "Box").string();
  EXPECT_EQ(progress->recorded().back(), (Call{"refresh", path, std::nullopt}));
  // A chunk that comes after goes to the staging copy only.
  ASSERT_TRUE(half->receivedData(chunkOf("sub/data.bin", 4, "456789")));
  EXPECT_FALSE(fs::exists(into / "Box"));
  EXPECT_TRUE(coordinator->isFinished());
}

}  // namespace
}  // namespace tp
