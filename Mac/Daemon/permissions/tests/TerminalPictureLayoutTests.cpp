// The permissions window's terminal pictures: every command the prompts ask for, and longer
// made-up ones, drawn with each line and the cursor inside the picture, broken at spaces
// only, with nothing of the command lost.

#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetricsF>
#include <QImage>

#include <filesystem>

#include "Mac/Daemon/permissions/QBUserPermissionsWindowController.h"
#include "Mac/Daemon/permissions/tools/TerminalPictureLayout.h"

namespace agent {
namespace {

using Controller = QBUserPermissionsWindowController;
using Layout = TerminalPictureLayout;

const QSizeF kPicture(Layout::kPictureWidth, Layout::kPictureHeight);

std::string describe(const QRectF& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// What a person finds wrong with the picture of `command`: a line or the cursor reaching
// out of the picture, a word broken, a part of the command missing.
std::vector<std::string> faultsOf(const QString& command) {
  std::vector<std::string> faults;
  const Layout layout = Layout::of(command, kPicture);
  const QRectF picture(QPointF(0, 0), kPicture);
  if (layout.lines.empty()) return {"no line drawn"};
  const QFontMetricsF metrics(layout.font);
  QStringList drawn;
  for (const Layout::Line& line : layout.lines) {
    // The box the text's glyphs take where they are drawn, measured anew.
    const QRectF box = metrics.boundingRect(line.text).translated(line.baseline);
    const QRectF advance(line.baseline.x(), line.baseline.y() - metrics.ascent(), metrics.horizontalAdvance(line.text),
                         metrics.height());
    if (!picture.contains(box) || !picture.contains(advance))
      faults.push_back("the line \"" + line.text.toStdString() +
                       "\" reaches out of the picture: " + describe(advance.united(box)));
    drawn.push_back(line.text);
  }
  if (!picture.contains(layout.cursor))
    faults.push_back("the cursor lies outside the picture: " + describe(layout.cursor));
  const Layout::Line& last = layout.lines.back();
  if (layout.cursor.left() < last.baseline.x() + metrics.horizontalAdvance(last.text))
    faults.push_back("the cursor covers the last line");
  // The lines joined at the spaces they were broken at give the command back whole.
  if (drawn.join(QLatin1Char(' ')) != command)
    faults.push_back("the lines are not the command broken at spaces: " +
                     drawn.join(QStringLiteral(" | ")).toStdString());
  return faults;
}

TEST(TerminalPictureLayout, EveryPromptsCommandFitsItsPicture) {
  int commands = 0;
  for (const Controller::Picture& picture : Controller::pictures()) {
    const std::string command = Controller::commandToType(picture.prompt);
    if (command.empty()) continue;
    ++commands;
    SCOPED_TRACE(command);
    EXPECT_EQ(faultsOf(QString::fromStdString(command)), std::vector<std::string>{});
    EXPECT_TRUE(Layout::of(QString::fromStdString(command), kPicture).fits());
  }
  EXPECT_EQ(commands, 3) << "the prompts that ask for a command";
}

// Longer commands than any prompt's: wrapped at spaces, in smaller type where it takes that.
TEST(TerminalPictureLayout, LongerCommandsAreWrappedAtSpacesOrTypedSmaller) {
  struct Case {
    const char* what;
    const char* command;
    bool smaller;  // in smaller type than the largest
  };
  for (const Case& c : {
           Case{"one long command",
                "systemctl --user enable --now corvane-agent.service corvane-driverhost.service "
                "corvane-updater.service",
                false},
           Case{"a long chain",
                "sudo modprobe uinput && sudo udevadm control --reload && sudo udevadm trigger "
                "/dev/uinput && sudo systemctl enable --now corvane-driverhost.service && systemctl "
                "--user enable --now corvane-agent.service",
                true},
           Case{"a word wider than the picture at the largest type",
                "sudo cp /usr/share/corvane/udev/rules.d/70-corvane-developer-example-of-a-long-name.rules /etc/udev",
                true},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(faultsOf(QString::fromUtf8(c.command)), std::vector<std::string>{});
    const Layout layout = Layout::of(QString::fromUtf8(c.command), kPicture);
    EXPECT_EQ(layout.font.pointSizeF() < Layout::kLargestPointSize, c.smaller) << layout.font.pointSizeF();
    EXPECT_GT(static_cast<qsizetype>(layout.lines.size()), Layout::typedLines(QString::fromUtf8(c.command)).size())
        << "not wrapped";
  }
}

// The pictures the build made: below the title bar, the edges the drawing keeps clear hold
// the panel alone (and the corners' transparency), nothing of a line that runs on.
TEST(TerminalPictureLayout, TheBuildsTerminalPicturesKeepTheirEdgesClear) {
  const QColor panel(24, 24, 28);
  int terminals = 0;
  for (const Controller::Picture& picture : Controller::pictures()) {
    if (Controller::commandToType(picture.prompt).empty()) continue;
    ++terminals;
    SCOPED_TRACE(picture.name);
    const std::filesystem::path file =
        std::filesystem::path(CORV_PERMISSION_PICTURES_DIR) / (std::string(picture.name) + ".png");
    const QImage image(QString::fromStdString(file.string()));
    ASSERT_EQ(image.size(), QSize(Layout::kPictureWidth, Layout::kPictureHeight)) << file;
    const int inset = static_cast<int>(Layout::kInset);
    std::vector<std::string> drawn;
    for (int y = 40; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const bool edge = x < inset || x >= image.width() - inset || y >= image.height() - inset;
        const QColor at = image.pixelColor(x, y);
        if (edge && at.alpha() == 255 && at.rgb() != panel.rgb() && drawn.size() < 5)
          drawn.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    EXPECT_EQ(drawn, std::vector<std::string>{}) << "drawn on the picture's edge";
  }
  EXPECT_EQ(terminals, 3);
}

}  // namespace
}  // namespace agent
