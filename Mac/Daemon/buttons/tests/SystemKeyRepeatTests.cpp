// Reading the desktop's key-repeat preference.

#include <gtest/gtest.h>

#include "Mac/Daemon/buttons/SystemKeyRepeat.h"

namespace {

TEST(SystemKeyRepeat, ReadsTheNumbersGsettingsPrints) {
  struct Row {
    const char* text;
    std::optional<unsigned> value;
  } rows[] = {
      {"uint32 500\n", 500u}, {"33\n", 33u},   {"  uint32 25  ", 25u}, {"uint32 -1", std::nullopt},
      {"", std::nullopt},     {"@mu nothing", std::nullopt}, {"uint32 12abc", std::nullopt},
      {"uint32 99999999999", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(parseGsettingsUnsigned(row.text), row.value) << row.text;
}

}  // namespace
