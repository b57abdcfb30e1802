// The agent's dial overlay window on Qt's offscreen platform, driven through the host's
// binding as the dial and the pointer-speed handler drive it.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "CrossPlatform/plugin_manager/src/MacVaridivoWrapper.h"
#include "Mac/Daemon/app/QtOverlayVaridivo.h"

namespace agent {
namespace {

// Answers for the host with the same three options whatever the tool, the middle one disabled so
// that a tap has something to skip. Each question is kept as "path tool", which shows what the
// overlay asked about.
class OfferedOptions : public IVaridivoCallback {
 public:
  std::vector<ToolOptionEnabled> ToolOptionsEnabledArray(const std::string&, const std::string& path,
                                                         const std::string& tool) override {
    asked.push_back(path + " " + tool);
    return {{"exposure", true}, {"contrast", false}, {"clarity", true}};
  }
  std::vector<std::string> asked;
};

TEST(QtOverlayVaridivo, ShowsToolOptionAndValueWithoutTakingTheFocus) {
  OfferedOptions options;
  // The reference is taken before the move, because the unique pointer is null afterwards. From
  // then on the binding owns the overlay, so the reference and the window pointer are good only
  // while the binding lives.
  auto owned = std::make_unique<QtOverlayVaridivo>(options);
  QtOverlayVaridivo& overlay = *owned;
  MacVaridivoWrapper binding(std::move(owned));
  QWidget* window = overlay.window();
  ASSERT_NE(window, nullptr);
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_FALSE(window->isVisible());

  binding.pluginRegister("p", "/opt/lightroom/bin/lightroom", "s", "/tools_6b350.json", false);
  binding.toolChange("p", "s", "develop", "exposure");
  binding.vantorTouch("p", "s", true, "changetoolvalue");
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(overlay.shownTool(), "develop");
  EXPECT_EQ(overlay.shownOption(), "exposure");

  binding.toolUpdate("p", "s", "develop", "exposure", "12");
  EXPECT_EQ(overlay.shownValue(), "12");
  // A tap moves to the next option the user offers, skipping the disabled one.
  EXPECT_EQ(binding.vantorTap("p", "s"), "clarity");
  EXPECT_EQ(overlay.shownOption(), "clarity");
  // From the last option the tap wraps round to the first. The path in the question below came
  // from pluginRegister and the tool from toolChange, as the tap itself names neither.
  EXPECT_EQ(binding.vantorTap("p", "s"), "exposure");
  EXPECT_EQ(options.asked.back(), "/opt/lightroom/bin/lightroom develop");

  binding.vantorTouch("p", "s", false, "changetoolvalue");
  EXPECT_FALSE(window->isVisible());
  binding.showOverlay("p", "s");
  EXPECT_TRUE(window->isVisible());
  binding.hideOverlay("p", "s");
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(binding.isScreenMasked());
}

}  // namespace
}  // namespace agent

int main(int argc, char** argv) {
  // Qt picks its platform when the application object is constructed, so the variable must be set
  // before that; the 1 replaces a value already in the environment. The application must in turn
  // exist before a test makes a widget, which is why this program has its own main.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
