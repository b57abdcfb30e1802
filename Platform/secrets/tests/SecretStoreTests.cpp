#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Platform/secrets/DefaultSecretStore.h"
#include "Platform/secrets/FileSecretStore.h"
#include "testing/FileModes.h"

namespace secrets {
namespace {

namespace fs = std::filesystem;

class FileSecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/secrets-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    path = root / "store" / "secrets";
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root, path;
};

void ExpectKeepsValues(SecretStore& store) {
  EXPECT_EQ(store.Get("a"), std::nullopt);
  store.Put("a", {1, 2, 3});
  store.Put("b", {});
  EXPECT_EQ(store.Get("a"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(store.Get("b"), std::vector<uint8_t>{});
  store.Put("a", {9});
  EXPECT_EQ(store.Get("a"), std::vector<uint8_t>{9});
  store.Remove("a");
  store.Remove("never there");
  EXPECT_EQ(store.Get("a"), std::nullopt);
}

TEST(MemorySecretStoreTest, KeepsValuesByName) {
  MemorySecretStore store;
  ExpectKeepsValues(store);
}

TEST_F(FileSecretStoreTest, KeepsValuesByNameInAPrivateFile) {
  corv::testing::ScopedUmask umask(0);
  FileSecretStore store(path);
  ExpectKeepsValues(store);
  EXPECT_EQ(corv::testing::permissionBits(path), 0600);
  EXPECT_EQ(corv::testing::permissionBits(path.parent_path()), 0700);
  store.Put("device-1", {0xAB, 0xCD});
  FileSecretStore again(path);
  EXPECT_EQ(again.Get("device-1"), (std::vector<uint8_t>{0xAB, 0xCD}));
}

TEST_F(FileSecretStoreTest, ACorruptFileReadsAsEmptyAndIsReplaced) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "no-space-here\nx !!\ny ***\n";
  FileSecretStore store(path);
  EXPECT_EQ(store.Get("x"), std::nullopt);
  EXPECT_EQ(store.Get("y"), std::nullopt);
  store.Put("z", {7});
  EXPECT_EQ(store.Get("z"), std::vector<uint8_t>{7});
}

TEST_F(FileSecretStoreTest, RefusesNamesThatWouldBreakItsLines) {
  FileSecretStore store(path);
  for (const char* name : {"", "a b", "a\nb"}) EXPECT_THROW(store.Put(name, {1}), std::runtime_error) << name;
}

TEST_F(FileSecretStoreTest, WithoutASecretServiceTheDefaultStoreIsTheFile) {
  // A session bus nobody listens on.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root / "no-bus").string()).c_str(), 1);
  auto store = OpenDefaultSecretStore(path);
  ASSERT_NE(dynamic_cast<FileSecretStore*>(store.get()), nullptr);
  store->Put("device-1", {0x01});
  EXPECT_TRUE(fs::exists(path));
}

}  // namespace
}  // namespace secrets
