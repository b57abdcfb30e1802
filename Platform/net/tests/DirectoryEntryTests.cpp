/*
 * Checks what DirectoryEntry reports about real paths and the error it raises for a missing one.
 * The fixture makes a new folder holding one file and a link to it before each of its tests, and
 * removes them afterwards. Type names are checked apart from it, without touching the disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Platform/net/DirectoryEntry.h"
#include "Platform/net/Exception.h"

namespace net {
namespace {

class DirectoryEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/net-entry-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    file = folder + "/notes.txt";
    // The temporary stream closes at the end of the statement, so all 12 bytes are in the file
    // before a test looks at it.
    std::ofstream(file) << "twelve bytes";
    ::chmod(file.c_str(), 0640);
    link = folder + "/to-notes";
    ASSERT_EQ(::symlink("notes.txt", link.c_str()), 0);
  }
  // rmdir removes only an empty folder, so the link and the file go first. A test that adds other
  // files must delete them itself.
  void TearDown() override {
    ::unlink(link.c_str());
    ::unlink(file.c_str());
    ::rmdir(folder.c_str());
  }

  std::string folder, file, link;
};

TEST_F(DirectoryEntryTest, DescribesFilesFoldersAndLinksThemselves) {
  DirectoryEntry entry = DirectoryEntry::FromPath(file);
  EXPECT_EQ(entry.type, DirectoryEntry::Type::kFile);
  EXPECT_EQ(entry.name, "notes.txt");
  EXPECT_EQ(entry.size, 12u);
  // Only the permission bits are kept; st_mode would also carry the file type.
  EXPECT_EQ(entry.mode, 0640u);
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(entry.lastModifiedDate, status.st_mtim.tv_sec);
  EXPECT_EQ(entry.lastAccessedDate, status.st_atim.tv_sec);
  EXPECT_EQ(entry.lastStatusDate, status.st_ctim.tv_sec);

  DirectoryEntry linkEntry = DirectoryEntry::FromPath(link);
  EXPECT_EQ(linkEntry.type, DirectoryEntry::Type::kLink);
  EXPECT_EQ(linkEntry.name, "to-notes");
  // 9, the length of the target's name; following the link would give 12.
  EXPECT_EQ(linkEntry.size, std::string("notes.txt").size());  // the link's own size

  DirectoryEntry folderEntry = DirectoryEntry::FromPath(folder + "/");
  EXPECT_EQ(folderEntry.type, DirectoryEntry::Type::kFolder);
  // The trailing slash must not leave the name empty.
  EXPECT_EQ(folderEntry.name, folder.substr(folder.rfind('/') + 1));

  // A character device is neither file, folder nor link.
  EXPECT_EQ(DirectoryEntry::FromPath("/dev/null").type, DirectoryEntry::Type::kInvalid);
}

TEST_F(DirectoryEntryTest, AMissingPathRaisesTheSystemsErrorWithThePath) {
  try {
    DirectoryEntry::FromPath(folder + "/absent");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetErrorCode(), ENOENT);
    EXPECT_NE(e.GetMessage().find(folder + "/absent"), std::string::npos);
  }
}

TEST(DirectoryEntryTypeTest, NamesEachTypeBothWays) {
  for (auto type : {DirectoryEntry::Type::kFile, DirectoryEntry::Type::kFolder, DirectoryEntry::Type::kLink,
                    DirectoryEntry::Type::kInvalid}) {
    EXPECT_EQ(DirectoryEntry::TypeFromName(DirectoryEntry::TypeName(type)), type);
  }
  EXPECT_STREQ(DirectoryEntry::TypeName(DirectoryEntry::Type::kFolder), "folder");
  // An unknown name gives no type at all, which keeps it apart from kInvalid, a type with a name
  // of its own.
  EXPECT_EQ(DirectoryEntry::TypeFromName("pipe"), std::nullopt);
}

}  // namespace
}  // namespace net
