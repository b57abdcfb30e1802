#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>

#include "Mac/Common/FoundationAdditions/NSFileManager+CorvaneAdditions.h"
#include "Mac/Common/FoundationAdditions/PathAdditions.h"
#include "Mac/Common/tests/TempDir.h"

namespace {

namespace fs = std::filesystem;
using corv::testing::TempDir;

TEST(PathText, NormalizePath) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},           {"/a/./b/../c", "/a/c"}, {"/../a", "/a"}, {"../a/../../b", "../../b"},
      {"a/..", ""},        {"//a//b/", "/a/b"},     {"/", "/"},      {"a/./b", "a/b"},
      {"/a/b/../../..", "/"}, {"./", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(corv::normalize_path(in), out) << in;
}

TEST(PathText, SplittingAndRebasing) {
  EXPECT_EQ(corv::componentsSeparatedByLastOccurrenceOfString("name-fr_CA.json", "_"),
            (std::vector<std::string>{"name-fr", "CA.json"}));
  EXPECT_EQ(corv::componentsSeparatedByLastOccurrenceOfString("plain", "_"), (std::vector<std::string>{"plain"}));
  EXPECT_EQ(corv::componentsSeparatedByLastOccurrenceOfString("a_b", ""), (std::vector<std::string>{"a_b"}));
  EXPECT_EQ(corv::split(",,a, b,,c", ", "), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(corv::URLRelativeToURLReattachedToNewBase("/src/x/y", "/src", "/dst"), std::optional<std::string>("/dst/x/y"));
  EXPECT_EQ(corv::URLRelativeToURLReattachedToNewBase("/other/x", "/src", "/dst"), std::nullopt);
  EXPECT_EQ(corv::URLRelativeToURLReattachedToNewBase("/src/x", "", "/dst"), std::nullopt);
  EXPECT_EQ(corv::URLByReplacingLastPathComponentWithComponent("/a/b/c.txt", "d.txt"), "/a/b/d.txt");
  EXPECT_EQ(corv::URLByRemovingSugar("https://h.example/p?q=1#frag"), "https://h.example/p");
  EXPECT_EQ(corv::URLByRemovingSugar("https://h.example/p;params"), "https://h.example/p");
  EXPECT_EQ(corv::stripped("https://h.example/p"), "https://h.example/p");
}

class SymlinkResolution : public ::testing::Test {
 protected:
  void link(const std::string& target, const std::string& at) { fs::create_symlink(target, dir_ / at); }
  std::string path(const std::string& name) { return (dir_.path() / name).string(); }
  TempDir dir_;
};

TEST_F(SymlinkResolution, ParentRelativeTargetResolvesAgainstTheLinkFolder) {
  fs::create_directories(dir_ / "x/y");
  fs::create_directories(dir_ / "x/z");
  std::ofstream(dir_ / "x/z/app") << "x";
  link("../z/app", "x/y/app");
  EXPECT_EQ(CorvaneAdditions::resolveSymlink(path("x/y/app")), path("x/z/app"));
  EXPECT_TRUE(CorvaneAdditions::isSymLink(path("x/y/app")));
  EXPECT_FALSE(CorvaneAdditions::isSymLink(path("x/z/app")));
  EXPECT_FALSE(CorvaneAdditions::isSymLink(std::nullopt));
}

TEST_F(SymlinkResolution, LinksInsideTheTargetAreFollowed) {
  fs::create_directories(dir_ / "real/dir");
  link(path("real"), "alias");        // absolute target
  link(path("alias/dir"), "entry");   // goes through another link
  EXPECT_EQ(CorvaneAdditions::resolveSymlink(path("entry")), path("real/dir"));
}

TEST_F(SymlinkResolution, SameFolderRelativeTargetStaysInTheFolder) {
  std::ofstream(dir_ / "target") << "x";
  link("target", "link");
  EXPECT_EQ(CorvaneAdditions::resolveSymlink(path("link")), path("target"));
}

TEST_F(SymlinkResolution, NotALinkIsReturnedUnchanged) {
  EXPECT_EQ(CorvaneAdditions::resolveSymlink(path("missing")), path("missing"));
}

TEST_F(SymlinkResolution, CycleEndsWithEmptyResult) {
  link(path("b"), "a");
  link(path("a"), "b");
  EXPECT_EQ(CorvaneAdditions::resolveSymlink(path("a")), "");
  link("self", "self");
  EXPECT_EQ(CorvaneAdditions::resolveSymlink(path("self")), "");
}

TEST(StandardFolderPaths, UnderInjectedRootAndHome) {
  TempDir root;
  corv::StandardFolders folders{root.path(), root.path() / "home/u", {}};
  EXPECT_EQ(CorvaneAdditions::localApplicationsPathFor("x.desktop", folders),
            (root.path() / "usr/local/share/applications/x.desktop").string());
  EXPECT_EQ(CorvaneAdditions::userApplicationSupportPathFor("corvane", folders),
            (root.path() / "home/u/.local/share/corvane").string());
  EXPECT_EQ(CorvaneAdditions::localApplicationSupportPath(folders), (root.path() / "usr/local/share").string());
  EXPECT_TRUE(CorvaneAdditions::isLocalOrSystemApplication(
      (root.path() / "usr/share/applications/gimp.desktop").string(), folders));
  EXPECT_FALSE(CorvaneAdditions::isLocalOrSystemApplication(
      (root.path() / "home/u/.local/share/applications/gimp.desktop").string(), folders));
  EXPECT_FALSE(CorvaneAdditions::isLocalOrSystemApplication(
      (root.path() / "usr/share/applications-other/x").string(), folders));
  fs::create_directories(root.path() / "d");
  EXPECT_TRUE(CorvaneAdditions::directoryExistsAtPath((root.path() / "d").string()));
  EXPECT_FALSE(CorvaneAdditions::directoryExistsAtPath(std::nullopt));
  EXPECT_FALSE(CorvaneAdditions::isDirectory(""));
}

TEST(FolderMerge, CopiesMissingReplacesChangedKeepsEqualAndDestinationExtras) {
  TempDir dir;
  auto src = dir.path() / "src", dst = dir.path() / "dst";
  fs::create_directories(src / "sub");
  std::ofstream(src / "sub/a.txt") << "new-a";
  std::ofstream(src / ".hidden") << "h";
  std::ofstream(src / "same.txt") << "same";
  fs::create_directories(dst / "sub");
  std::ofstream(dst / "sub/a.txt") << "old";
  std::ofstream(dst / "sub/extra.txt") << "keep me";
  std::ofstream(dst / "same.txt") << "same";
  fs::last_write_time(dst / "same.txt", fs::last_write_time(src / "same.txt"));

  ASSERT_TRUE(CorvaneAdditions::mergeSourceDirectoryIntoDestinationDirectory(src, dst));
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(read(dst / "sub/a.txt"), "new-a");
  EXPECT_EQ(read(dst / ".hidden"), "h");
  EXPECT_EQ(read(dst / "sub/extra.txt"), "keep me");
  EXPECT_EQ(fs::last_write_time(dst / "sub/a.txt"), fs::last_write_time(src / "sub/a.txt"));

  EXPECT_FALSE(CorvaneAdditions::mergeSourceDirectoryIntoDestinationDirectory(dir.path() / "missing", dst));
  EXPECT_FALSE(CorvaneAdditions::mergeSourceDirectoryIntoDestinationDirectory(src, ""));
}

}  // namespace
