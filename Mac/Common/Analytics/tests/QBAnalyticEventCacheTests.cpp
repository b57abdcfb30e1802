// The usage cache: sections per device in one file of the user's, written at the moments
// the collectors change them, read back at the next start.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Mac/Common/Analytics/QBAnalyticEventCache.h"
#include "Platform/plist/File.h"

namespace corv {
namespace {

class QBAnalyticEventCacheTest : public ::testing::Test {
 protected:
  QBAnalyticEventCacheTest() {
    char pattern[] = "/tmp/corv-event-cache-XXXXXX";
    root_ = ::mkdtemp(pattern);
    file = root_ / "data" / "corvane" / "com.corvane.Brivel.eventCache.plist";
  }
  ~QBAnalyticEventCacheTest() override { std::filesystem::remove_all(root_); }

  plist::Value onDisk() const {
    plist::Result<plist::Value> read = plist::readPropertyListFile(file);
    return read.ok() ? read.value() : plist::Value();
  }
  static mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
  }

  std::filesystem::path file;

 private:
  std::filesystem::path root_;
};

const plist::Value kTravel = plist::Dictionary{{"distance", 5400}};
const plist::Value kClicks = plist::Value::array({plist::Dictionary{{"control_id", 0x53}, {"count", 2}}});
const plist::Value kScroll = plist::Dictionary{{"up", 1}};
const plist::Value kThumb = plist::Dictionary{{"down", 2}};

TEST_F(QBAnalyticEventCacheTest, ASavedSectionMakesTheDeviceEntryAndAPrivateFile) {
  QBAnalyticEventCache cache(file);
  EXPECT_FALSE(cache.dictionaryForDeviceKey(0x24082, QBAnalyticEventCache::kMouseMovementEvents));
  cache.saveDictionaryForDeviceKey(kTravel, 0x24082, QBAnalyticEventCache::kMouseMovementEvents);
  cache.saveDictionaryForDeviceKey(kClicks, -1, QBAnalyticEventCache::kMouseClickEvents);
  const plist::Value expected = plist::Dictionary{{"147586", plist::Dictionary{{"MouseMovement Events", kTravel}}},
                                                  {"-1", plist::Dictionary{{"MouseClick Events", kClicks}}}};
  EXPECT_EQ(onDisk(), expected);
  EXPECT_EQ(cache.dictionaryForDeviceKey(-1, QBAnalyticEventCache::kMouseClickEvents), kClicks);
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(file.parent_path()), 0700u);
}

TEST_F(QBAnalyticEventCacheTest, RemovalsWriteOnlyWhenTheyEmptyADevice) {
  QBAnalyticEventCache cache(file);
  cache.saveDictionaryForDeviceKey(kScroll, 7, QBAnalyticEventCache::kScrollWheelEvents);
  cache.saveDictionaryForDeviceKey(kThumb, 7, QBAnalyticEventCache::kThumbWheelEvents);
  cache.saveDictionaryForDeviceKey(kTravel, 8, QBAnalyticEventCache::kMouseMovementEvents);
  const plist::Value before = onDisk();
  cache.removeDictionaryForDeviceKey(7, QBAnalyticEventCache::kScrollWheelEvents);
  EXPECT_EQ(onDisk(), before);  // the thumb wheel section remains: memory only
  EXPECT_FALSE(cache.dictionaryForDeviceKey(7, QBAnalyticEventCache::kScrollWheelEvents));
  cache.removeDictionaryForDeviceKey(9, QBAnalyticEventCache::kScrollWheelEvents);  // no entry: nothing
  EXPECT_EQ(onDisk(), before);
  cache.removeDictionaryForDeviceKey(7, QBAnalyticEventCache::kThumbWheelEvents);
  EXPECT_EQ(onDisk(), plist::Value(plist::Dictionary{{"8", plist::Dictionary{{"MouseMovement Events", kTravel}}}}));
  cache.removeDictionaryForDeviceKey(8, QBAnalyticEventCache::kMouseMovementEvents);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(cache.dictionary().empty());
}

TEST_F(QBAnalyticEventCacheTest, ARestartFindsWhatWasLastWrittenAndMemoryOnlyRemovalsOnClose) {
  {
    QBAnalyticEventCache cache(file);
    cache.saveDictionaryForDeviceKey(kScroll, 7, QBAnalyticEventCache::kScrollWheelEvents);
    cache.saveDictionaryForDeviceKey(kThumb, 7, QBAnalyticEventCache::kThumbWheelEvents);
    cache.removeDictionaryForDeviceKey(7, QBAnalyticEventCache::kScrollWheelEvents);
    // Not written yet; a crash here leaves the scroll section to the next start.
    QBAnalyticEventCache crashedView(file);
    EXPECT_EQ(crashedView.dictionaryForDeviceKey(7, QBAnalyticEventCache::kScrollWheelEvents), kScroll);
  }
  QBAnalyticEventCache restarted(file);  // the cache that went saved its memory
  EXPECT_FALSE(restarted.dictionaryForDeviceKey(7, QBAnalyticEventCache::kScrollWheelEvents));
  EXPECT_EQ(restarted.dictionaryForDeviceKey(7, QBAnalyticEventCache::kThumbWheelEvents), kThumb);
}

TEST_F(QBAnalyticEventCacheTest, AnUnreadableFileGivesAnEmptyCache) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "<plist><dict><key>7";
  QBAnalyticEventCache cache(file);
  EXPECT_TRUE(cache.dictionary().empty());
  cache.saveDictionaryForDeviceKey(kThumb, 7, QBAnalyticEventCache::kThumbWheelEvents);
  EXPECT_EQ(onDisk(), plist::Value(plist::Dictionary{{"7", plist::Dictionary{{"ThumbWheel Events", kThumb}}}}));
}

}  // namespace
}  // namespace corv
