// The Fn-lock notice of the running agent on a private X server, the desktop up (its
// notification server's name owned, so notices show as they come): a keyboard of the
// notice family that connects in another Fn state than its setting changes the setting
// without a notice; Fn lock pressed on the keyboard then shows the notice.

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <memory>
#include <string>
#include <vector>

#include "Mac/Daemon/app/tests/SimulatedMouseAgentOnXServer.h"
#include "Platform/ipc/DaemonAccessClient.h"

namespace agent::testing {
namespace {

constexpr std::uint32_t kKeyboard = 0x6B35B;
constexpr const char* kNoticeWindow = "notice window for ";
constexpr const char* kFnLockOn = "\"Square_FnLockOn\"";
constexpr const char* kFnLockOff = "\"Square_FnLockOff\"";

// The Fn-lock notices the agent's log shows, in order (their pictures' names).
std::vector<std::string> fnLockNoticesShown(const std::string& log) {
  std::vector<std::string> shown;
  for (std::size_t at = log.find(kNoticeWindow); at != std::string::npos; at = log.find(kNoticeWindow, at + 1)) {
    const std::string line = log.substr(at, log.find('\n', at) - at);
    for (const char* title : {kFnLockOn, kFnLockOff})
      if (line.find(title) != std::string::npos) shown.push_back(title);
  }
  return shown;
}

class FnLockNoticeProcessTest : public SimulatedMouseAgentOnXServerTest {
 protected:
  std::string screen() const override { return "1280x800x24"; }
};

TEST_F(FnLockNoticeProcessTest, OnlyAFnLockPressedOnTheKeyboardShowsTheNotice) {
  const auto desktop = sdbus::createSessionBusConnectionWithAddress(session->address());
  desktop->requestName("org.freedesktop.Notifications");
  // The keyboard's setting says media keys; the simulated keyboard comes with its Fn
  // inversion off, that is standard keys.
  char file[64];
  std::snprintf(file, sizeof file, ".config/corvane/com.corvane.manager.setting.%08x.plist", kKeyboard);
  ASSERT_TRUE(plist::writePropertyListFile(home / file, plist::Dictionary{{"useFKeysAsStandard", false}}).ok());
  const auto folder = home / "devices";
  std::filesystem::create_directories(folder);
  ControlledReceiver receiver(folder, {"--model", "0:0x6B35B:Made-up Keys"});
  ASSERT_TRUE(receiver.ready());
  AgentProcess agent(home, session->address(), system->address(), "agent.log", folder.string());
  ASSERT_TRUE(agent.waitForLog("[addDevice] PID: 0x0006b35b")) << agent.log();
  ipc::DaemonAccessClient client(session->address());

  // The keyboard won at connection: the setting follows it.
  const auto unit = [&]() -> std::optional<std::uint32_t> {
    for (const plist::Dictionary& d : client.getDeviceInfoList())
      if (d.getInteger("productId") == kKeyboard) return static_cast<std::uint32_t>(d.getInteger("unitId"));
    return std::nullopt;
  };
  ASSERT_TRUE(eventually([&] { return unit().has_value(); })) << agent.log();
  EXPECT_TRUE(eventually([&] { return client.getDeviceSettingsUnitId(kKeyboard, *unit()).getBool("useFKeysAsStandard"); }))
      << agent.log();

  // Fn lock pressed: media keys, with the notice. A notice of the connection would have
  // come first (a later one of its kind only changes the window's picture).
  ASSERT_TRUE(receiver.command("fnlock 0"));
  ASSERT_TRUE(eventually([&] { return !client.getDeviceSettingsUnitId(kKeyboard, *unit()).getBool("useFKeysAsStandard", true); }))
      << agent.log();
  ASSERT_TRUE(eventually([&] { return !fnLockNoticesShown(agent.log()).empty(); })) << agent.log();
  EXPECT_EQ(fnLockNoticesShown(agent.log()), std::vector<std::string>{kFnLockOff}) << agent.log();

  agent.signal(SIGTERM);
  EXPECT_EQ(agent.wait(), 0) << agent.log();
}

}  // namespace
}  // namespace agent::testing
