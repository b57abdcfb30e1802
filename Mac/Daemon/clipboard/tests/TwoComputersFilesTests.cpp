// Files and folders copied on one computer and pasted on another, both in one process: a
// folder with nested files, an empty file and a link is staged as an equal tree (bytes,
// permission bits masked with 0777, dates; the link stays a link) that goes when another
// copy replaces it, the owner's frozen copy 10 minutes after it was last asked for; and
// entries whose names would leave the copied folder are neither made nor asked for. Where
// the file manager tells where it pasted, a paste gets a placeholder at once that is renamed
// and filled, or asked about when its name is taken.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Mac/Daemon/clipboard/TPMessageKeys.h"
#include "Mac/Daemon/clipboard/TPUtils.h"
#include "Mac/Daemon/clipboard/tests/FileTree.h"
#include "Mac/Daemon/clipboard/tests/TwoComputersRig.h"
#include "Mac/Daemon/clipboard/TPPasteLocation.h"
#include "Platform/clipboard/FileUriList.h"

namespace tp {
namespace {

namespace fs = std::filesystem;
using testing::Packet;
using testing::TwoComputers;
using testing::contentsOf;
using testing::treeOf;
using namespace std::chrono_literals;

TEST_F(TwoComputers, AFolderWithNestedFilesAnEmptyFileAndALinkIsStagedAsAnEqualTree) {
  const fs::path copied = dir / "on-a" / "Project";
  testing::makeNestedFolder(copied, testing::picture(1500000));
  const auto expected = treeOf(copied);

  copyOnAAndMoveToB({{"text/uri-list", clipboard::uriListFromPaths({copied.string()})}, {"UTF8_STRING", "Project"}});
  // A copy of files offers only the files.
  EXPECT_EQ(b->board->types(), (std::vector<std::string>{"text/uri-list", "x-special/gnome-copied-files"}));
  auto pasted = paste(*b, "text/uri-list");
  settle();
  ASSERT_TRUE(pasted->answered);
  ASSERT_TRUE(pasted->data);
  const auto paths = clipboard::pathsFromUriList(*pasted->data);
  ASSERT_EQ(paths.size(), 1u);
  const fs::path staged = paths[0];
  EXPECT_EQ(staged.filename(), "Project");
  // Inside B's own staging folder.
  EXPECT_EQ(staged.parent_path().parent_path(), fs::path(b->manager->staging().processFolder()));
  EXPECT_EQ(treeOf(staged), expected);

  // The files manager's own form, answered at once now.
  auto gnome = paste(*b, "x-special/gnome-copied-files");
  loop.runUntilIdle();
  EXPECT_EQ(gnome->data, "copy\nfile://" + staged.string());
  // Each chunk of the big file was asked for by name at the bytes received so far.
  std::vector<std::uint64_t> offsets;
  for (const Packet& p : network.sentOfKind("pasteboard_request_data")) {
    auto m = TPMessage::messageWithJsonData(p.json);
    if (m->text("name") == "sub/big.bin") offsets.push_back(m->number("offset"));
  }
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, 1048576}));

  // A copies something else and B is told: B's staging of the old pasteboard goes; A keeps
  // its frozen copy for other requesters until nobody asked for it for 10 minutes.
  const fs::path frozenOnA = a->manager->staging().processFolder();
  ASSERT_EQ(std::distance(fs::directory_iterator(frozenOnA), fs::directory_iterator()), 1);
  a->board->copy({{"UTF8_STRING", "something else"}});
  loop.advance(100ms);
  a->manager->sendClipboardHint("host-b");
  loop.runUntilIdle();
  loop.advance(100ms);
  EXPECT_FALSE(fs::exists(staged));
  EXPECT_FALSE(fs::exists(staged.parent_path()));
  loop.advance(std::chrono::minutes(10) - 1s);
  EXPECT_EQ(std::distance(fs::directory_iterator(frozenOnA), fs::directory_iterator()), 1);
  loop.advance(2s);
  EXPECT_EQ(std::distance(fs::directory_iterator(frozenOnA), fs::directory_iterator()), 0);
}

// A file manager that tells where it pasted.
class FakePasteLocation : public TPPasteLocation {
 public:
  std::optional<std::string> currentPasteLocation() override { return location; }
  std::optional<std::string> location;
};

TEST_F(TwoComputers, APasteIntoAReportedFolderRenamesItsPlaceholderAndAsksAboutATakenName) {
  FakePasteLocation fileManager;
  testing::Computer c(network, "host-c", loop, dir, &fileManager);
  const fs::path onA = dir / "on-a";
  fs::create_directories(onA);
  std::ofstream(onA / "Report.pdf") << "the new report";
  a->board->copy({{"text/uri-list", clipboard::uriListFromPaths({(onA / "Report.pdf").string()})}});
  loop.advance(100ms);
  a->manager->sendClipboardHint("host-c");
  loop.runUntilIdle();

  // The file manager copies the placeholder it got into the folder it pastes into, and
  // tells where that was.
  auto pasteInto = [&](const fs::path& folder) {
    auto pasted = paste(c, "text/uri-list");
    settle({&c});
    ASSERT_TRUE(pasted->data);
    const auto placeholders = clipboard::pathsFromUriList(*pasted->data);
    ASSERT_EQ(placeholders.size(), 1u);
    EXPECT_NE(fs::path(placeholders[0]).filename(), "Report.pdf");
    fs::copy(placeholders[0], folder / fs::path(placeholders[0]).filename());
    fileManager.location = folder.string();
    loop.advance(200ms);
  };
  const fs::path first = dir / "first", second = dir / "second";
  fs::create_directories(first);
  fs::create_directories(second);
  std::ofstream(second / "Report.pdf") << "the old report";

  ASSERT_NO_FATAL_FAILURE(pasteInto(first));
  EXPECT_EQ(contentsOf(first / "Report.pdf"), "the new report");
  EXPECT_EQ(std::distance(fs::directory_iterator(first), fs::directory_iterator()), 1);
  EXPECT_TRUE(c.manager->conflictQueue().empty());

  ASSERT_NO_FATAL_FAILURE(pasteInto(second));
  ASSERT_EQ(c.manager->conflictQueue().size(), 1u);
  EXPECT_EQ(c.manager->conflictQueue().front()->conflictName, "Report.pdf");
  c.manager->conflictQueue().front()->keepBoth();
  c.manager->removeFirstConflict();
  EXPECT_EQ(contentsOf(second / "Report.pdf"), "the old report");
  EXPECT_EQ(contentsOf(second / "Report 2.pdf"), "the new report");
  EXPECT_EQ(std::distance(fs::directory_iterator(second), fs::directory_iterator()), 2);
}

// The agent's typed text takes the offer's place for a moment: the staged files stay for
// the offer put back; a copy made on B replaces the offer, and its staged files go.
TEST_F(TwoComputers, TypedTextKeepsTheStagedFilesOfTheOfferItSetsAside) {
  const fs::path copied = dir / "on-a" / "Report.pdf";
  fs::create_directories(copied.parent_path());
  std::ofstream(copied) << "the report";
  copyOnAAndMoveToB({{"text/uri-list", clipboard::uriListFromPaths({copied.string()})}});
  auto first = paste(*b, "text/uri-list");
  settle();
  ASSERT_TRUE(first->data);
  const fs::path staged = clipboard::pathsFromUriList(*first->data).at(0);
  {
    const clipboard::Saved kept = b->board->save();
    ASSERT_TRUE(b->board->setText("\xF0\x9F\x98\x82"));
    loop.advance(100ms);
    b->board->restore(kept);
  }
  loop.advance(100ms);
  ASSERT_TRUE(b->board->offering());
  EXPECT_EQ(contentsOf(staged), "the report");
  auto again = paste(*b, "text/uri-list");
  settle();
  EXPECT_EQ(again->data, first->data);

  b->board->copy({{"UTF8_STRING", "copied on B"}});
  loop.advance(100ms);
  EXPECT_FALSE(fs::exists(staged.parent_path()));
}

TEST_F(TwoComputers, NamesThatLeaveTheCopiedFolderAreNeitherMadeNorAskedFor) {
  const std::string id = TPUtils::newPasteboardId();
  const Json types = Json::array({Json{{"mime_type", "file"}, {"is_folder", true}, {"name", "Box"}}});
  const Json hint{{"message_type", "pasteboard_hint"},
                  {"pasteboard_id", id},
                  {"items", Json::array({Json{{"item_index", 0}, {"types", types}}})},
                  {"source_host_id", "host-a"},
                  {"source_host_name", "Computer host-a"}};
  network.deliver({"host-a", "host-b", TPUtils::jsonFromDictionary(hint), std::nullopt});
  loop.runUntilIdle();
  network.change = [](Packet& p) { return p.to != "host-a"; };  // A answers only as the test does
  auto pasted = paste(*b, "text/uri-list");
  loop.runUntilIdle();
  ASSERT_EQ(network.sentOfKind("pasteboard_request_header").size(), 1u);

  auto file = [](const std::string& name, std::uint64_t size) {
    return Json{{"is_folder", false}, {"name", name}, {"size", size}, {"posix_permissions", 0644},
                {"last_modified", "2024-05-01T10:20:30+02:00"}};
  };
  Json link{{"is_folder", true}, {"name", "out"}, {"size", 0}, {"symlink_to", dir.string()},
            {"posix_permissions", 0777}, {"last_modified", "2024-05-01T10:20:30+02:00"}};
  const Json items = Json::array({file("../escaped", 4), file("/abs", 4), file("a/../../up", 4), link,
                                  file("out/through-link", 4), file("", 4), file("ok.txt", 4),
                                  file("never/made/parent", 4)});
  Json entry{{"mime_type", "file"}, {"size", 28}, {"is_folder", true}, {"name", "Box"},
             {"posix_permissions", 0755}, {"last_modified", "2024-05-01T10:20:30+02:00"}, {"folder_items", items}};
  const Json header{{"message_type", "pasteboard_header"}, {"source_host_id", "host-a"},
                    {"source_host_name", "Computer host-a"}, {"pasteboard_id", id}, {"target_host_id", "host-b"},
                    {"transfer_id", "T"},
                    {"items", Json::array({Json{{"item_index", 0}, {"types", Json::array({entry})}}})}};
  network.deliver({"host-a", "host-b", TPUtils::jsonFromDictionary(header), std::nullopt});
  loop.runUntilIdle();

  // Only ok.txt is asked for; nothing appeared outside the staged folder or behind the link.
  const auto requests = network.sentOfKind("pasteboard_request_data");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(TPMessage::messageWithJsonData(requests[0].json)->text("name"), "ok.txt");
  const fs::path box = fs::path(b->manager->staging().processFolder()) / id / "Box";
  EXPECT_TRUE(fs::is_regular_file(box / "ok.txt"));
  EXPECT_TRUE(fs::is_symlink(box / "out"));
  EXPECT_FALSE(fs::exists(dir / "through-link"));
  EXPECT_FALSE(fs::exists(box.parent_path() / "escaped"));
  EXPECT_FALSE(fs::exists(fs::path(b->manager->staging().processFolder()) / "up"));
  EXPECT_FALSE(fs::exists("/abs"));
  EXPECT_FALSE(pasted->answered);
}

}  // namespace
}  // namespace tp
