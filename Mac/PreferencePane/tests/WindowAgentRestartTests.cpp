// The agent restarted under the settings window, as a person meets it on a desktop with a
// window manager: More Settings of the mouse's page names the same device, support page,
// firmware and serial number after the agent is back as before it went.

#include "Mac/PreferencePane/tests/DesktopWindowRig.h"

namespace prefpane::testing {
namespace {

constexpr std::uint32_t kMouse = 0x2B030;

// What the device page of More Settings shows about the device, one line a field.
struct DeviceInformation {
  std::string model, support, firmware, serial;
  bool operator==(const DeviceInformation&) const = default;
  std::string describe() const { return "\"" + model + "\" \"" + support + "\" \"" + firmware + "\" \"" + serial + "\""; }
};

std::optional<DeviceInformation> informationShown(const ProbedWindow& w) {
  const auto model = w.named("deviceModelTextFieldOutlet");
  const auto support = w.named("supportURLButtonOutlet");
  const auto firmware = w.named("firmwareVersionTextFieldOutlet");
  if (!model || !support || !firmware || !w.named("okButton")) return std::nullopt;
  const auto serial = w.named("deviceSerialNumerTextField");
  return DeviceInformation{model->text().toStdString(), support->text().toStdString(), firmware->text().toStdString(),
                           serial ? serial->text().toStdString() : std::string()};
}

class WindowAgentRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = DesktopWindowRig::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(rig.startAgentAndDesktop()) << rig.failure();
  }
  // The mouse's page from the selector (when the window shows it), its notices closed.
  std::optional<ProbedWindow> mousePage(const std::string& name) {
    const auto shown = rig.probeUntil([&](const ProbedWindow& w) {
      return tileOf(w, name).has_value() || (w.named("moreSettings") && w.named("hotspot1"));
    });
    if (!shown || !rig.dismissNotices()) return std::nullopt;
    if (const auto selector = rig.probe(); selector && tileOf(*selector, name)) rig.click(*tileOf(*selector, name));
    if (!rig.probeUntil([](const ProbedWindow& w) { return w.named("hotspot1").has_value(); })) return std::nullopt;
    if (!rig.dismissNotices()) return std::nullopt;
    return rig.probeUntil([](const ProbedWindow& w) {
      const auto button = w.named("moreSettings");
      return button && button->reachable() && !button->o["underShade"].toBool();
    });
  }
  // More Settings opened from the page and what it says about the device; closed again.
  std::optional<DeviceInformation> moreSettingsInformation(const ProbedWindow& page) {
    rig.click(*page.named("moreSettings"));
    std::optional<DeviceInformation> shown;
    rig.probeUntil([&](const ProbedWindow& w) { return (shown = informationShown(w)).has_value(); });
    if (const auto sheet = rig.probe(); sheet && sheet->named("okButton")) rig.click(*sheet->named("okButton"));
    rig.probeUntil([](const ProbedWindow& w) { return !w.named("okButton"); });
    return shown;
  }
  DesktopWindowRig rig;
};

TEST_F(WindowAgentRestart, MoreSettingsReadsTheDeviceAgainWhenTheAgentIsBack) {
  const std::string name = nameOf(rig.devices, kMouse);
  ASSERT_FALSE(name.empty());
  ASSERT_TRUE(rig.open()) << rig.failure();
  auto page = mousePage(name);
  ASSERT_TRUE(page) << rig.failure() << rig.windowLog();
  const auto before = moreSettingsInformation(*page);
  ASSERT_TRUE(before) << "More Settings shows no device information\n" << rig.windowLog();
  EXPECT_EQ(before->model, name);
  EXPECT_EQ(before->firmware.find("N/A"), std::string::npos) << before->describe();

  // The agent ends and starts again on the same buses and devices, the window left alone.
  rig.agentProcess->signal(SIGTERM);
  ASSERT_EQ(rig.agentProcess->wait(), 0) << rig.agentProcess->log();
  rig.agentProcess = std::make_unique<agent::testing::AgentProcess>(
      rig.home, rig.buses->session.address(), rig.buses->system.address(), "agent-again.log", (rig.home / "hid").string());
  ASSERT_TRUE(waitFor([&] {
    try {
      return rig.client->getDeviceInfoList().size() >= rig.pairedCount;
    } catch (const std::exception&) {
      return false;  // not on the bus yet
    }
  })) << rig.agentProcess->log();

  // The page as the window shows it now (it may have gone by the selector meanwhile).
  page = mousePage(name);
  ASSERT_TRUE(page) << rig.failure() << rig.windowLog();
  const auto after = moreSettingsInformation(*page);
  ASSERT_TRUE(after) << "More Settings shows no device information\n" << rig.windowLog();
  EXPECT_EQ(*after, *before) << "before the restart: " << before->describe() << "\nafter: " << after->describe();
  const std::string built = "PrefsPane::populateAttachedDevices begin...";
  EXPECT_NE(rig.windowLog().find(built, rig.windowLog().find(built) + 1), std::string::npos)
      << "the window did not list the agent's devices again\n"
      << rig.windowLog();

  rig.close();
  EXPECT_EQ(rig.window->waitForExit(), 0) << rig.windowLog();
}

}  // namespace
}  // namespace prefpane::testing
