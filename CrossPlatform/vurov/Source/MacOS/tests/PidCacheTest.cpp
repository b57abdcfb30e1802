#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "CrossPlatform/vurov/Source/MacOS/PidCache.h"

namespace vurov {
namespace {

namespace fs = std::filesystem;

class PidCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corv-pidcache-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string file() const { return dir_ + "/ble_pids.xml"; }

  // The file as Python's plistlib reads it: "key=value" lines in key order.
  std::string readWithPlistlib() const {
    std::string cmd = "/usr/bin/python3 -c 'import plistlib,sys; d=plistlib.load(open(sys.argv[1],\"rb\")); "
                      "print(type(d).__name__); [print(k+\"=\"+hex(v)) for k,v in sorted(d.items())]' " +
                      file() + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[256];
      while (::fgets(buf, sizeof buf, p)) out += buf;
      ::pclose(p);
    }
    return out;
  }

  std::string dir_;
};

TEST_F(PidCacheTest, FileIsReadBackByPlistlib) {
  if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3 on this machine";
  PidCache cache;
  cache.cachePid("C4:0A:1B:2C:3D:4E", 0xB023);  // before the directory: map only
  EXPECT_FALSE(fs::exists(file()));
  cache.setDirectory(dir_);
  cache.cachePid("AA:BB:CC:DD:EE:FF", 0xB01A);
  EXPECT_EQ(readWithPlistlib(), "dict\nAA:BB:CC:DD:EE:FF=0xb01a\nC4:0A:1B:2C:3D:4E=0xb023\n");
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PidCacheTest, FileValuesWinOverTheMapWhenTheDirectoryIsSet) {
  {
    PidCache writer;
    writer.setDirectory(dir_);
    writer.cachePid("C4:0A:1B:2C:3D:4E", 0xB023);
  }
  PidCache cache;
  cache.cachePid("C4:0A:1B:2C:3D:4E", 0x1111);
  cache.cachePid("11:22:33:44:55:66", 0xB044);
  cache.setDirectory(dir_);
  int32_t pid = 0;
  EXPECT_TRUE(cache.lookupPid("C4:0A:1B:2C:3D:4E", pid));
  EXPECT_EQ(pid, 0xB023);
  PidCache reread;
  reread.setDirectory(dir_);
  EXPECT_EQ(reread.entries(), cache.entries());
  EXPECT_EQ(reread.entries().size(), 2u);
}

TEST_F(PidCacheTest, SameProductIdWritesNothingAndANewOneRewrites) {
  PidCache cache;
  cache.setDirectory(dir_);
  cache.cachePid("C4:0A:1B:2C:3D:4E", 0xB023);
  fs::remove(file());
  cache.cachePid("C4:0A:1B:2C:3D:4E", 0xB023);
  EXPECT_FALSE(fs::exists(file()));
  cache.cachePid("C4:0A:1B:2C:3D:4E", 0xB024);
  PidCache reread;
  reread.setDirectory(dir_);
  EXPECT_EQ(reread.entries().at("C4:0A:1B:2C:3D:4E"), 0xB024);
}

TEST_F(PidCacheTest, LookupOfAnUnknownAddressLeavesTheValue) {
  PidCache cache;
  int32_t pid = 77;
  EXPECT_FALSE(cache.lookupPid("C4:0A:1B:2C:3D:4E", pid));
  EXPECT_EQ(pid, 77);
}

TEST_F(PidCacheTest, CorruptOrForeignFileCountsAsAbsentAndIsRewritten) {
  const char* contents[] = {"not a plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"};
  for (const char* text : contents) {
    std::ofstream(file()) << text;
    PidCache cache;
    cache.cachePid("C4:0A:1B:2C:3D:4E", 0xB023);
    cache.setDirectory(dir_);
    PidCache reread;
    reread.setDirectory(dir_);
    EXPECT_EQ(reread.entries().size(), 1u) << text;
  }
}

TEST_F(PidCacheTest, FailedWriteKeepsTheEntryAndIsReported) {
  std::string notADir = dir_ + "/file";
  std::ofstream(notADir) << "x";
  PidCache cache;
  cache.setDirectory(notADir);
  cache.cachePid("C4:0A:1B:2C:3D:4E", 0xB023);
  EXPECT_FALSE(cache.savePidCache());
  int32_t pid = 0;
  EXPECT_TRUE(cache.lookupPid("C4:0A:1B:2C:3D:4E", pid));
  PidCache empty;
  EXPECT_FALSE(empty.savePidCache());  // no directory: nothing written
}

}  // namespace
}  // namespace vurov
