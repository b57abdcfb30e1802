/*
 * Checks which lines of installer output are parsed into a notification name and its user info,
 * and which yield nothing. A result needs the "notification = " prefix, a JSON object with a text
 * name and an object as user info, and a limited length.
 */
#include <gtest/gtest.h>

#include "Mac/Daemon/plugins/PlugsetterLine.h"

namespace {

TEST(PlugsetterLine, AResultLineGivesItsNameAndUserInfo) {
  // The model is written in decimal because JSON has no hex numbers: 439120 is 0x6B350.
  const auto line = PlugsetterLine::parse(
      R"(notification = {"name":"com.corvane.manager.brivel.plugin_install_notification",)"
      R"("userInfo":{"PlugInGuid":"6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a001","PlugsetterResult":0,"modelId":439120}})");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->name, "com.corvane.manager.brivel.plugin_install_notification");
  EXPECT_EQ(line->userInfo.getString("PlugInGuid"), "6c0a1f3e-2b4d-4e71-9a10-0c5e7d21a001");
  EXPECT_EQ(line->userInfo.getInteger("PlugsetterResult", 99), 0);
  EXPECT_EQ(line->userInfo.getInteger("modelId"), 0x6B350);
}

TEST(PlugsetterLine, OtherLinesAreNoResult) {
  // Well formed apart from its size: 4100 filler characters already exceed 4096, so only the
  // length can be the reason for rejecting it.
  const std::string padded = std::string(R"(notification = {"name":"n","userInfo":{},"x":")") + std::string(4100, 'a') + "\"}";
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"plain output", "installing the Photoshop extension"},
      {"no prefix", R"({"name":"n","userInfo":{}})"},
      {"not JSON", "notification = {name: n}"},
      {"an array", R"(notification = [1, 2])"},
      {"no name", R"(notification = {"userInfo":{}})"},
      {"a name that is no text", R"(notification = {"name":3,"userInfo":{}})"},
      {"user info that is no object", R"(notification = {"name":"n","userInfo":[1]})"},
      {"no user info", R"(notification = {"name":"n"})"},
      {"over 4 KiB", padded},
      {"empty", ""},
  };
  for (const auto& c : cases) EXPECT_FALSE(PlugsetterLine::parse(c.line)) << c.what;
}

TEST(PlugsetterLine, ACarriageReturnBeforeTheLineFeedIsNotPartOfTheLine) {
  // Output ending in CR LF and split at the line feed leaves this trailing character, which must
  // not spoil an otherwise good result.
  EXPECT_TRUE(PlugsetterLine::parse("notification = {\"name\":\"n\",\"userInfo\":{}}\r"));
}

}  // namespace
