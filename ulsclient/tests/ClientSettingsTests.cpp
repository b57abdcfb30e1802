// The client's settings file: its keys, and the files that are not taken.

#include <sys/stat.h>
#include <unistd.h>

#include "ulsclient/ClientSettings.h"
#include "ulsclient/tests/ClientTestSupport.h"

namespace uls {
namespace {

class ClientSettingsTest : public testing::ClientTest {};

// Spaces around the equals sign are dropped, and "7x" is refused as a whole, not read as 7.
// Unknown keys and lines without an equals sign are passed over without a problem being reported.
TEST_F(ClientSettingsTest, KeysOfTheFile) {
  struct Case {
    std::string text;
    std::string host, secret;
    std::uint32_t swid;
  } cases[] = {
      {"# analytics\nhost = analytics.example.test\nsecret=ABCDEFGHIJKLMNOPQRSTUVWXY\nswid=9\n",
       "analytics.example.test", "ABCDEFGHIJKLMNOPQRSTUVWXY", 9},
      // Software ids outside 1-15 keep the default.
      {"swid=0\n", "", "", 15},
      {"swid=16\n", "", "", 15},
      {"swid=7x\nunknown=1\nno equals sign\n", "", "", 15},
  };
  const auto path = root_ / "ulsclient.conf";
  for (const auto& c : cases) {
    // The mode is set explicitly after writing: under a umask of 002 the new file would be 0664,
    // which is refused.
    writeText(path, c.text);
    ::chmod(path.c_str(), 0644);
    std::string problem;
    const ClientSettings read = readClientSettings(path.string(), false, &problem);
    EXPECT_EQ(problem, "") << c.text;
    EXPECT_EQ(read.host, c.host) << c.text;
    EXPECT_EQ(read.secret, c.secret) << c.text;
    EXPECT_EQ(read.swid, c.swid) << c.text;
  }
}

TEST_F(ClientSettingsTest, FilesOthersMayWriteAreNotTaken) {
  const auto path = root_ / "ulsclient.conf";
  writeText(path, "host=elsewhere.example.test\n");
  // 0664 adds write permission for the group, 0646 for others; either is enough for refusal. With
  // mustBeRoots the owner counts too, so the last row is taken just when root runs the test.
  struct Case {
    mode_t mode;
    bool mustBeRoots;
    bool taken;
  } cases[] = {
      {0644, false, true},
      {0664, false, false},
      {0646, false, false},
      {0644, true, ::geteuid() == 0},  // this file is the test's user's
  };
  for (const auto& c : cases) {
    ::chmod(path.c_str(), c.mode);
    std::string problem;
    // A refused file yields an empty host, and the reason goes into problem.
    EXPECT_EQ(readClientSettings(path.string(), c.mustBeRoots, &problem).host,
              c.taken ? "elsewhere.example.test" : "")
        << std::oct << c.mode << " " << c.mustBeRoots;
    EXPECT_EQ(problem.empty(), c.taken) << problem;
  }
  // A link is not followed, a folder is no settings file.
  std::filesystem::create_symlink(path, root_ / "linked.conf");
  // The last row left the file at 0644, which is accepted when opened directly, so the link is the
  // sole reason for the empty host.
  EXPECT_EQ(readClientSettings((root_ / "linked.conf").string(), false).host, "");
  EXPECT_EQ(readClientSettings(root_.string(), false).host, "");
  EXPECT_EQ(readClientSettings((root_ / "missing.conf").string(), false).host, "");
}

}  // namespace
}  // namespace uls
