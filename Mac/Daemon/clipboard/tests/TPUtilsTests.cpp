// The clipboard's small jobs: dates as ISO 8601 text, copying a file's bytes (never
// through a link, the destination ending with exactly the source's bytes), empty files
// and the check of pasteboard ids.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Mac/Daemon/clipboard/TPUtils.h"
#include "Mac/Daemon/clipboard/tests/TemporaryFolder.h"

namespace tp {
namespace {

namespace fs = std::filesystem;

using testing::contentsOf;

// Replaces whatever the file held, but makes no parent folders: the folder must already exist, or
// nothing is written and no error shows.
void write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Test bytes that repeat only every 251 positions, since 31 and 251 share no factor. A block
// copied to an offset that is no multiple of 251 therefore shows up as a difference. Seeds 1 and 7
// differ at every index: 1, 32, 63 against 7, 38, 69.
std::string pattern(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed) % 251);
  return bytes;
}

class TPUtilsFiles : public testing::TemporaryFolderTest {};

// The time zone for one test, in POSIX form (no zone files needed).
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* old = getenv("TZ");
    // Copied into a string because the setenv below may overwrite or free the text getenv points
    // to.
    if (old) old_ = old;
    had_ = old != nullptr;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ now; localtime_r need not look at the variable again
    // by itself.
    tzset();
  }
  ~TimeZone() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  // Kept apart from old_, because a TZ set to empty text is not the same as no TZ at all.
  bool had_ = false;
};

TEST(TPUtilsDates, WrittenInLocalTimeWithItsOffsetAndReadBack) {
  const auto date = std::chrono::system_clock::from_time_t(1614834367);  // 2021-03-04 05:06:07 UTC
  const struct {
    const char* zone;
    const char* text;
  } cases[] = {
      {"UTC0", "2021-03-04T05:06:07Z"},
      {"<+0530>-5:30", "2021-03-04T10:36:07+05:30"},
      {"<-03>3", "2021-03-04T02:06:07-03:00"},
  };
  // POSIX zones count hours west of UTC, so "-5:30" lies ahead of it: 05:06:07 UTC reads
  // 10:36:07+05:30, and "3" gives 02:06:07-03:00. The zone is put back at the end of each round.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    TimeZone zone(c.zone);
    EXPECT_EQ(TPUtils::ISO8601FromDate(date), c.text);
    EXPECT_EQ(TPUtils::dateFromISO8601(std::string_view(c.text)), date);
  }
  // The text's own offset decides, not the local zone: 05:06:07+01:00 is 04:06:07 UTC, 3600
  // seconds before the date above.
  EXPECT_EQ(TPUtils::dateFromISO8601(std::string_view("2021-03-04T05:06:07+01:00")),
            std::chrono::system_clock::from_time_t(1614830767));
  for (const char* bad : {"", "2021-03-04", "2021-03-04T05:06:07", "2021-03-04 05:06:07Z", "2021-13-04T05:06:07Z",
                          "2021-03-04T05:06:07+0100", "2021-03-04T05:06:07+01:00x", "yyyy-03-04T05:06:07Z",
                          // beyond what the clock holds: no overflow, no date
                          "4042-03-04T05:06:07+01:00", "9999-12-31T23:59:59Z", "0001-01-01T00:00:00Z"})
    EXPECT_EQ(TPUtils::dateFromISO8601(std::string_view(bad)), std::nullopt) << bad;
  const auto before = std::chrono::system_clock::now();
  // No text at all means the present moment, unlike empty text, which is refused above. The clock
  // is read on both sides, as the exact value cannot be known.
  const auto now = TPUtils::dateFromISO8601(std::nullopt);
  ASSERT_TRUE(now);
  EXPECT_GE(*now, before);
  EXPECT_LE(*now, std::chrono::system_clock::now());
}

TEST_F(TPUtilsFiles, CopiesIntoMissingAndLongerDestinations) {
  const std::string source = pattern(300000, 1);
  write(dir / "source", source);
  // The folder "sub" does not exist yet, so the copy has to make it.
  EXPECT_EQ(TPUtils::copyFileContentsFrom(dir / "source", dir / "sub/missing"), 300000u);
  EXPECT_TRUE(contentsOf(dir / "sub/missing") == source);

  // An older, longer destination ends with exactly the source's bytes.
  write(dir / "longer", pattern(500000, 7));
  // Without cutting the file, 200000 bytes of the old pattern would remain after the new ones.
  EXPECT_EQ(TPUtils::copyFileContentsFrom(dir / "source", dir / "longer"), 300000u);
  EXPECT_EQ(fs::file_size(dir / "longer"), 300000u);
  EXPECT_TRUE(contentsOf(dir / "longer") == source);

  // A missing source copies nothing and leaves an empty destination.
  EXPECT_EQ(TPUtils::copyFileContentsFrom(dir / "absent", dir / "empty"), 0u);
  EXPECT_EQ(fs::file_size(dir / "empty"), 0u);
}

TEST_F(TPUtilsFiles, RefusesLinksAndFoldersAsDestination) {
  write(dir / "source", "new bytes");
  write(dir / "victim", "the user's file");
  fs::create_symlink(dir / "victim", dir / "link");
  // A refusal returns 0 just as a missing source does, so the target and the link are checked too.
  EXPECT_EQ(TPUtils::copyFileContentsFrom(dir / "source", dir / "link"), 0u);
  EXPECT_EQ(contentsOf(dir / "victim"), "the user's file");
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  // A dangling link does not create its target either.
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  EXPECT_EQ(TPUtils::copyFileContentsFrom(dir / "source", dir / "dangling"), 0u);
  EXPECT_FALSE(fs::exists(dir / "nowhere"));

  fs::create_directory(dir / "folder");
  write(dir / "folder/inside", "kept");
  EXPECT_EQ(TPUtils::copyFileContentsFrom(dir / "source", dir / "folder"), 0u);
  EXPECT_EQ(contentsOf(dir / "folder/inside"), "kept");
}

TEST_F(TPUtilsFiles, EmptyFilesAndLinks) {
  write(dir / "ten", "0123456789");
  // A file already there is emptied, not kept: its ten bytes go.
  TPUtils::ensureFileExists(dir / "ten");
  EXPECT_EQ(fs::file_size(dir / "ten"), 0u);
  TPUtils::ensureFileExists(dir / "deep/er/new");
  EXPECT_TRUE(fs::is_regular_file(dir / "deep/er/new"));

  // The target is stored as written and need not exist.
  EXPECT_TRUE(TPUtils::createLinkAt(dir / "link", "../relative/target"));
  EXPECT_EQ(fs::read_symlink(dir / "link"), "../relative/target");
  // A name already taken gives false, and the file there is not replaced.
  EXPECT_FALSE(TPUtils::createLinkAt(dir / "ten", "elsewhere"));
  EXPECT_TRUE(fs::is_regular_file(dir / "ten"));
}

TEST(TPUtilsIds, OnlyUuidTextsArePasteboardIds) {
  const struct {
    std::string id;
    bool valid;
  } cases[] = {
      {"5E0C6C7A-1111-4A4A-9B9B-0123456789AB", true},
      {"5e0c6c7a-1111-4a4a-9b9b-0123456789ab", true},
      {"../x", false},
      {"a/b", false},
      {"", false},
      {"5E0C6C7A-1111-4A4A-9B9B-0123456789ABC", false},  // 37 characters
      {"5E0C6C7A-1111-4A4A-9B9B-0123456789A/", false},
      {"5E0C6C7A11111-4A4A-9B9B-0123456789AB", false},
      {"5E0C6C7G-1111-4A4A-9B9B-0123456789AB", false},
  };
  // Either letter case passes. The last two ids have the right 36 characters but fail on one: a
  // digit where the first hyphen belongs, and a G, which is no hex digit.
  for (const auto& c : cases) EXPECT_EQ(TPUtils::isPasteboardId(c.id), c.valid) << c.id;
  const std::string made = TPUtils::newPasteboardId();
  EXPECT_TRUE(TPUtils::isPasteboardId(made)) << made;
  EXPECT_NE(made, TPUtils::newPasteboardId());
}

}  // namespace
}  // namespace tp
