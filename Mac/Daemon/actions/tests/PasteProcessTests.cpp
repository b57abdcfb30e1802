// Typing by pasting through the running agent on a private X server: the simulated mouse's
// Back (0x53) types an emoji, CorvMgrDaemon puts it on the server's clipboard and posts
// Ctrl+V (the JSON injection log), and other clients of the server read the clipboard by
// converting the selection: the emoji, and then the content another application held
// before the press, which the agent put back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgentOnXServer.h"
#include "Platform/clipboard/tests/X11ClipboardPeers.h"

namespace agent::testing {
namespace {

using clipboard::testing::Owner;
using clipboard::testing::Reader;

const std::string kEmoji = "\U0001F600";

bool hasKey(const std::vector<std::string>& lines, const char* code, int value) {
  const std::string want = std::string("\"code\":\"") + code + "\",\"value\":" + std::to_string(value);
  for (const std::string& line : lines)
    if (line.find(want) != std::string::npos) return true;
  return false;
}

bool pastes(const std::vector<std::string>& lines) {
  return hasKey(lines, "KEY_LEFTCTRL", 1) && hasKey(lines, "KEY_V", 1) && hasKey(lines, "KEY_V", 0) &&
         hasKey(lines, "KEY_LEFTCTRL", 0);
}

class PasteProcessTest : public SimulatedMouseAgentOnXServerTest {};

TEST_F(PasteProcessTest, APressPutsTheEmojiOnTheClipboardAndTheUsersContentBack) {
  ASSERT_TRUE(storeMouseControls(home.path(), plist::Dictionary{{"0x53", backTypesEmoji(kEmoji)}}));
  const auto folder = home / "devices";
  std::filesystem::create_directories(folder);
  ControlledReceiver receiver(folder);
  ASSERT_TRUE(receiver.ready());
  AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string());
  ASSERT_TRUE(receiver.waitUntilDiverted(0x53)) << agent.log();
  Reader reader(server->name());
  ASSERT_TRUE(reader.ready());

  // An empty clipboard: the emoji stays on it after the paste (there is nothing to put
  // back), so a pasting application reads it.
  ASSERT_TRUE(receiver.command("press 0 53"));
  ASSERT_TRUE(receiver.command("release 0 53"));
  std::vector<std::string> lines = waitForLines(injectLog, 4);
  ASSERT_TRUE(pastes(lines)) << ::testing::PrintToString(lines) << agent.log();
  // The text went on the clipboard before Ctrl+V was posted.
  ASSERT_NE(reader.owner(), None);
  for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
    auto answer = reader.read(target);
    ASSERT_TRUE(answer) << target << agent.log();
    EXPECT_EQ(answer->bytes, kEmoji) << target;
  }

  // Another application copies two types; the next press takes the clipboard from it for
  // the paste and then holds that application's content.
  const clipboard::testing::ClipboardContents theirs{{"text/html", "<i>copied</i>"}, {"UTF8_STRING", "copied"}};
  Owner user(server->name(), theirs, true);
  ASSERT_TRUE(user.ready());
  ASSERT_TRUE(receiver.command("press 0 53"));
  ASSERT_TRUE(receiver.command("release 0 53"));
  lines = waitForLines(injectLog, 8);
  ASSERT_EQ(lines.size(), 8u) << agent.log();
  EXPECT_TRUE(pastes({lines.begin() + 4, lines.end()})) << ::testing::PrintToString(lines);
  EXPECT_TRUE(clipboard::testing::eventually([&] { return user.lost(); })) << agent.log();
  EXPECT_TRUE(clipboard::testing::eventually([&] {
    auto answer = reader.read("text/html");
    return answer && answer->bytes == "<i>copied</i>";
  })) << agent.log();
  EXPECT_NE(reader.owner(), user.window());
  EXPECT_EQ(reader.read("UTF8_STRING")->bytes, "copied");

  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

}  // namespace
}  // namespace agent::testing
