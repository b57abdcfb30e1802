/*
 * Checks the escaping of D-Bus address values on its own, then end to end: a real daemon is
 * started in a folder whose name needs escaping, and a client connects through the address it
 * printed.
 */
#include "Platform/ipc/tests/PrivateBus.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

#include "Platform/ipc/tests/BusAddressValue.h"

namespace ipc::testing {
namespace {

TEST(BusAddressValue, WritesEveryByteAnAddressMayNotHoldAsHex) {
  struct Case {
    std::string raw;
    std::string escaped;
  };
  // Escaping works byte by byte: the two UTF-8 bytes of the accented letter become %c3 and %a9.
  for (const Case& c : {Case{"/tmp/corv-bus_1.a/x\\*", "/tmp/corv-bus_1.a/x\\*"},
                        Case{"/tmp/a b", "/tmp/a%20b"},
                        Case{"a,b;c=d%e:f", "a%2cb%3bc%3dd%25e%3af"},
                        Case{"caf\xc3\xa9", "caf%c3%a9"},
                        Case{"", ""}}) {
    EXPECT_EQ(BusAddressValue(c.raw), c.escaped) << c.raw;
  }
}

// TMPDIR for the length of one test.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::string& value) {
    // The value is copied because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", value.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (old_) {
      ::setenv("TMPDIR", old_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  ScopedTmpdir(const ScopedTmpdir&) = delete;
  ScopedTmpdir& operator=(const ScopedTmpdir&) = delete;

 private:
  // Empty when TMPDIR was not set, so the destructor unsets it again instead of leaving an empty
  // value.
  std::optional<std::string> old_;
};

TEST(PrivateBus, StartsAndTakesConnectionsUnderATemporaryFolderWhoseNameAnAddressMustEscape) {
  if (auto why = PrivateBus::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  std::string pattern = (std::filesystem::temp_directory_path() / "corv-bus-a b,c;d=e%f-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  {
    // TMPDIR must be set before the bus picks its folder. At the block's end the connection goes
    // first, then the bus, then the old TMPDIR returns.
    ScopedTmpdir tmpdir(folder.string());
    PrivateBus bus;
    auto connection = sdbus::createSessionBusConnectionWithAddress(bus.address());
    EXPECT_FALSE(connection->getUniqueName().empty()) << bus.address();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace ipc::testing
