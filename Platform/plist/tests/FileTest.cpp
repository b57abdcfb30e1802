/*
 * Runs the file functions against a real folder: atomic writes, the modes they leave, failures,
 * and property lists written and read back. The fixture makes a new temporary folder before each
 * test and removes it afterwards, so tests share no files. Several tests also list the folder
 * after a write, because a temporary file left behind would not show in the target's content.
 */
#include "Platform/plist/File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace plist {
namespace {

namespace fs = std::filesystem;

class PlistFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/plist-file-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // One test takes away write permission on the folder, and without it remove_all could not
    // delete what is inside.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  static mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // The mask drops the file type bits, which st_mode also holds, so the result compares directly
    // with values such as 0600.
    return st.st_mode & 07777;
  }
  std::vector<std::string> entries(const fs::path& d) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
    return names;
  }
  fs::path dir_;
};

TEST_F(PlistFile, AtomicWriteCreatesPrivateFoldersAndFile) {
  const fs::path file = dir_ / "a" / "b" / "settings.plist";
  const Data bytes{'h', 'i'};
  auto r = writeFileAtomically(file, bytes);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(modeOf(dir_ / "a"), 0700u);
  EXPECT_EQ(modeOf(dir_ / "a" / "b"), 0700u);
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(*readFile(file), bytes);
  // No temporary file is left beside it.
  EXPECT_EQ(entries(dir_ / "a" / "b"), std::vector<std::string>{"settings.plist"});
}

TEST_F(PlistFile, AtomicWriteReplacesContentAndMode) {
  const fs::path file = dir_ / "f";
  { std::ofstream(file) << "old content that is longer"; }
  ::chmod(file.c_str(), 0644);
  // The new content is shorter than the old, so writing over the file without cutting it would
  // leave a tail behind.
  ASSERT_TRUE(writeFileAtomically(file, Data{'n', 'e', 'w'}));
  EXPECT_EQ(*readFile(file), (Data{'n', 'e', 'w'}));
  EXPECT_EQ(modeOf(file), 0600u);
}

TEST_F(PlistFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  if (::geteuid() == 0) {
    // root writes into read-only folders; use a folder that is a file instead.
    const fs::path notAFolder = dir_ / "plain";
    { std::ofstream(notAFolder) << "x"; }
    // A path below a regular file cannot be created even by root, and the message has to name the
    // part that is in the way.
    auto r = writeFileAtomically(notAFolder / "f", Data{1});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("plain"), std::string::npos) << r.error();
    return;
  }
  const fs::path file = dir_ / "f";
  ASSERT_TRUE(writeFileAtomically(file, Data{'o', 'l', 'd'}));
  // The folder can still be listed and entered, but nothing in it can be created or renamed.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  auto r = writeFileAtomically(file, Data{'n', 'e', 'w'});
  EXPECT_FALSE(r);
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(*readFile(file), (Data{'o', 'l', 'd'}));
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"f"});
}

TEST_F(PlistFile, ReadErrorsNameThePath) {
  auto missing = readFile(dir_ / "missing");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("missing"), std::string::npos);
  EXPECT_FALSE(readFile(dir_));  // a folder is not a file
}

TEST_F(PlistFile, PropertyListFilesRoundTripAndCorruptOnesFail) {
  const Value v = Value::dict({{"level", 3}, {"name", "mouse"}});
  // Both formats use one path, so the second write replaces the first, and the reader has to find
  // out the format from the content.
  for (Format format : {Format::Xml, Format::Binary}) {
    const fs::path file = dir_ / "v.plist";
    ASSERT_TRUE(writePropertyListFile(file, v, format));
    auto back = readPropertyListFile(file);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, v);
  }
  const fs::path corrupt = dir_ / "corrupt.plist";
  { std::ofstream(corrupt) << "bplist00 garbage"; }
  auto r = readPropertyListFile(corrupt);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("corrupt.plist"), std::string::npos) << r.error();
  // A value that cannot be written must fail before the target file comes into being.
  EXPECT_FALSE(writePropertyListFile(dir_ / "null.plist", Value()));
  EXPECT_FALSE(fs::exists(dir_ / "null.plist"));
}

}  // namespace
}  // namespace plist
