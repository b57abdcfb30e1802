// Application paths of manifests: split, the lexical fold and the resolution of symbolic
// links against links laid out in a temporary folder.

#include "CrossPlatform/plugin_manager/src/PluginPaths.h"

#include <gtest/gtest.h>

#include "CrossPlatform/plugin_manager/tests/PackageFolderFixture.h"

namespace plugin_test {
namespace {

using Pieces = std::vector<std::string>;

// The second argument is a set of single characters, not one separator: with "/." the text "a/b.c"
// is cut at both. Empty runs are dropped, so "1..2." gives two pieces, and a text that is empty or
// nothing but delimiters gives an empty list.
TEST(PluginPathsSplit, TakesTheNonEmptyRunsBetweenAnyDelimiter) {
  struct Row {
    std::string text, delimiters;
    Pieces pieces;
  };
  const Row rows[] = {
      {"1..2.", ".", {"1", "2"}},
      {"", ".", {}},
      {"...", ".", {}},
      {"13.2.1", ".", {"13", "2", "1"}},
      {"/a//b\\c/", "/", {"a", "b\\c"}},
      {"a/b.c", "/.", {"a", "b", "c"}},
      {"beta", ".", {"beta"}},
  };
  for (const Row& row : rows) EXPECT_EQ(split(row.text, row.delimiters), row.pieces) << row.text;
}

// Edge results to keep: "" becomes "." while "." and "a/.." become the empty text; exactly two
// leading slashes survive but three collapse to one; ".." above the root is dropped, yet leading
// ".." of a relative path stays. "~" and the backslash count as ordinary characters.
TEST(PluginPathsNormalize, FoldsDotsLexically) {
  const std::pair<std::string, std::string> rows[] = {
      {"", "."},          {"/", "/"},       {"///a//b/", "/a/b"}, {"//a/b", "//a/b"}, {"a/./b/../c", "a/c"},
      {"../a/..", ".."},  {"a/..", ""},     {".", ""},            {"/..", "/"},       {"/a/../../b", "/b"},
      {"../../x", "../../x"}, {"//", "/"},  {"~/A/b", "~/A/b"},   {"a\\..\\b", "a\\..\\b"},
  };
  for (const auto& [path, folded] : rows) EXPECT_EQ(normalizePath(path), folded) << path;
}

class ResolveSymlinkTest : public TemporaryFolderTest {};

TEST_F(ResolveSymlinkTest, RelativeTargetsResolveFromTheLinksOwnFolder) {
  MakeFolder("Other/Tool.app");
  MakeFolder("Apps/Tool.app");
  struct Row {
    std::string target, resolved;
  };
  const Row rows[] = {
      {"../Other/Tool.app", "Other/Tool.app"},
      {"./Tool.app", "Apps/Tool.app"},
      {"Tool.app", "Apps/Tool.app"},
      {"Missing/Tool.app", "Apps/Missing/Tool.app"},  // a missing prefix is appended as it stands
  };
  // The rows share one temporary folder, so the number keeps their link names apart.
  int number = 0;
  for (const Row& row : rows) {
    const std::string link = MakeLink("Apps/Link" + std::to_string(number++), row.target);
    EXPECT_EQ(resolve_symlink(link), Path(row.resolved)) << row.target;
  }
}

// Tool leads to Twice/Apps/Tool.app, Twice to Linked and Linked to Real. Following the last
// component alone would leave "Twice" in the result.
TEST_F(ResolveSymlinkTest, AbsoluteTargetsAreRebuiltThroughEveryLinkedPrefix) {
  MakeFolder("Real/Apps/Tool.app");
  MakeLink("Linked", Path("Real"));       // a prefix of the target is a link ...
  MakeLink("Twice", Path("Linked"));      // ... to another link
  const std::string link = MakeLink("Tool", Path("Twice/Apps/Tool.app"));
  EXPECT_EQ(resolve_symlink(link), Path("Real/Apps/Tool.app"));
}

TEST_F(ResolveSymlinkTest, APathThatIsNoLinkComesBackByteForByte) {
  MakeFolder("Real/Tool.app");
  MakeLink("Linked", Path("Real"));
  // The first path runs through a linked folder but does not end in a link, so even its prefix
  // must stay unresolved; the doubled slash and the trailing "/." show that no folding happens
  // either.
  for (const std::string& path : {Path("Linked/Tool.app"), Path("Linked//Tool.app/."), Path("Absent/Tool.app"),
                                  std::string("relative/Tool.app"), std::string()})
    EXPECT_EQ(resolve_symlink(path), path);
}

TEST_F(ResolveSymlinkTest, CyclesAndChainsBeyondFortyLinksGiveTheEmptyText) {
  MakeLink("A", Path("B"));
  MakeLink("B", Path("A"));
  EXPECT_EQ(resolve_symlink(Path("A")), "");

  MakeFolder("Target.app");
  // Link k points to link k+1; the last one to the folder. 40 links resolve, 41 do not.
  auto chain = [&](const std::string& name, int links) {
    // Link k is made before link k+1 exists, so MakeLink has to accept a target that is not there
    // yet. For 40 links the names run from Forty0 to Forty39, and the path returned is the head.
    for (int k = 0; k < links; ++k)
      MakeLink(name + std::to_string(k), k + 1 == links ? Path("Target.app") : Path(name + std::to_string(k + 1)));
    return Path(name + "0");
  };
  EXPECT_EQ(resolve_symlink(chain("Forty", 40)), Path("Target.app"));
  EXPECT_EQ(resolve_symlink(chain("FortyOne", 41)), "");
}

TEST_F(ResolveSymlinkTest, IsSymlinkLooksAtThePathItselfOnly) {
  MakeFolder("Real");
  MakeLink("Linked", Path("Real"));
  // A link to nothing still counts as a link, which a check that follows the target would miss.
  MakeLink("Dangling", Path("Nothing"));
  EXPECT_TRUE(is_symlink(Path("Linked")));
  EXPECT_TRUE(is_symlink(Path("Dangling")));
  EXPECT_FALSE(is_symlink(Path("Real")));
  EXPECT_FALSE(is_symlink(Path("Nothing")));
}

}  // namespace
}  // namespace plugin_test
