// The WeChat code editor on a host of the tests' own and the window's loop on a fake clock:
// the grid's rows, what a click stores under which task, and which list a locale shows.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/NSColor+EmojiPickerAdditions.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Emoji/WeChat/WeChatEmojiCodes.h"
#include "Mac/PreferencePane/Assignment/tests/EditorHost.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"

namespace prefpane::testing {
namespace {

using Frame = WeChatEmojiGridLayout::Frame;

// Checks the WeChat code editor from the grid's arithmetic up to what it stores. The grid test
// uses the layout alone; a fixture then opens editors on a host whose current task is a different
// one, so that a value filed under the wrong task shows. A click reaches the host's data at once,
// and only the report waits for a turn of the host's loop. The locale given when the editor is
// made picks the list of codes.
TEST(WeChatGrid, RowsBreakBeforeTheLimit) {
  // 270 + 70 + 10 = 350 is not below 347: the 70-point item starts the second row.
  const auto broken = WeChatEmojiGridLayout::forWidths({120, 120, 70, 50});
  EXPECT_EQ(broken.rows, 2);
  // A row takes 35 points, 25 of item and 10 of gap, with 10 more for the document: 2 * 35 + 10 =
  // 80.
  EXPECT_EQ(broken.documentHeight, 80);
  // A frame is x, y, width and height, with y counted from the bottom: the first row is at 45 and
  // the last at 10. Items start at 10 and stand 10 apart, so the second is at 10 + 120 + 10 = 140.
  EXPECT_EQ(broken.frames, (std::vector<Frame>{{10, 45, 120, 25}, {140, 45, 120, 25}, {10, 10, 70, 25}, {90, 10, 50, 25}}));
  // 270 + 66 + 10 = 346 fits.
  EXPECT_EQ(WeChatEmojiGridLayout::forWidths({120, 120, 66}).rows, 1);
  const auto none = WeChatEmojiGridLayout::forWidths({});
  EXPECT_EQ(none.rows, 1);
  EXPECT_EQ(none.documentHeight, 45) << "an empty list: one row";
  // Four items of 60 fit in a row, as a fifth would need 290 + 60 + 10 = 360. Forty therefore make
  // 10 rows and a height of 360.
  std::vector<double> many(40, 60);
  const auto tall = WeChatEmojiGridLayout::forWidths(many);
  EXPECT_EQ(tall.documentHeight, tall.rows * 35 + 10);
  EXPECT_EQ(tall.frames.back().y, 10) << "the last row 10 points above the bottom";
}

// Making and opening the editor are separate steps, so that a test can put defaults into the host
// in between; the stored code is selected during open().
struct WeChatPicker {
  explicit WeChatPicker(std::int32_t task, const char* locale = "en_US") {
    host.settings = plist::Dictionary{
        {"controlIDPreferences", plist::Dictionary{{"0x53", plist::Dictionary{{"currentAssignment", 627}}}}}};
    editor = std::make_unique<WeChatEmojiAssignmentViewController>(task, std::make_shared<PrefDeviceModel>(), 0x53,
                                                                   host.loop, nullptr, corv::Locale(locale));
    editor->setDelegate(&host);
  }
  void open() {
    editor->populateContents();
    editor->view()->show();
    QCoreApplication::sendPostedEvents();
  }
  // The codes and the items run in parallel, so a code's index also finds its item. A code that is
  // not in the shown list gives null.
  EmojiTileButton* button(const std::string& code) {
    const auto& codes = editor->controller()->emojiArray;
    const auto it = std::find(codes.begin(), codes.end(), code);
    return it == codes.end() ? nullptr : editor->controller()->items()[std::size_t(it - codes.begin())]->emojiButton();
  }
  EditorHost host;
  // Declared after the host and so destroyed before it, since the editor has the host as its
  // delegate and was given the host's loop.
  std::unique_ptr<WeChatEmojiAssignmentViewController> editor;
};

void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }

TEST(WeChatPicker, AClickStoresTheCodeUnderTheEditorsOwnTask) {
  WeChatPicker p(630);
  p.open();
  EXPECT_EQ(p.editor->controller()->emojiArray.size(), 108u);
  EmojiTileButton* smile = p.button("[Smile]");
  ASSERT_NE(smile, nullptr);
  // The button drops the brackets that the stored code keeps.
  EXPECT_EQ(smile->text(), "Smile");
  const int before = p.host.updates;
  click(smile);
  const plist::Dictionary& data = p.host.dataOf(630, nullptr);
  EXPECT_EQ(data.getString("emojidata"), "[Smile]") << "stored at once";
  EXPECT_EQ(data.getString("emojidataname"), "Smile");
  // 630 is 0x276 in hexadecimal, and the host's current task, 627, is 0x273.
  EXPECT_TRUE(p.host.settings.getDict("assignmentData")->contains("0x276"));
  EXPECT_FALSE(p.host.settings.getDict("assignmentData")->contains("0x273")) << "not under the current task";
  EXPECT_EQ(p.editor->selectedEmojiLabel()->text(), "Smile");
  EXPECT_EQ(p.host.updates, before) << "reported on the next turn";
  p.host.loop.runUntilIdle();
  EXPECT_EQ(p.host.updates, before + 1);

  click(smile);
  p.host.loop.runUntilIdle();
  EXPECT_EQ(p.host.updates, before + 2) << "the same code is written again";
  EXPECT_EQ(p.editor->analyticsReports(), std::vector<std::string>{"[Smile]"}) << "but reported to analytics once";

  WeChatEmojiItem* first = p.editor->controller()->items()[0];
  WeChatEmojiItem* second = p.editor->controller()->items()[1];
  click(second->emojiButton());
  EXPECT_TRUE(second->isSelected());
  EXPECT_FALSE(first->isSelected());
  // A selected title takes the bar's background colour and an unselected one is white. Hovering
  // changes only the unselected one, and leaving it restores the white.
  EXPECT_EQ(second->titleColor(), EmojiPickerAdditions::tabBarBackgroundColor());
  EXPECT_EQ(first->titleColor(), CorvaneAdditions::ostrelWhite());
  first->mouseEntered();
  EXPECT_TRUE(first->showsOutline());
  EXPECT_EQ(first->titleColor(), CorvaneAdditions::ostrelCiano());
  second->mouseEntered();
  EXPECT_FALSE(second->showsOutline()) << "a selected item keeps its look";
  first->mouseExited();
  EXPECT_FALSE(first->showsOutline());
  EXPECT_EQ(first->titleColor(), CorvaneAdditions::ostrelWhite());
}

TEST(WeChatPicker, TheStoredCodeStartsSelectedAtTheTop) {
  WeChatPicker p(628);
  p.host.defaults[628] = plist::Dictionary{{"emojidata", "[Twirl]"}, {"emojidataname", "Twirl"}};
  p.open();
  WeChatEmojiItem* twirl = p.editor->controller()->previousSelectedItem();
  ASSERT_NE(twirl, nullptr);
  EXPECT_EQ(twirl->emojiButton()->text(), "Twirl");
  EXPECT_TRUE(twirl->isSelected());
  EXPECT_EQ(p.editor->selectedEmojiLabel()->text(), "Twirl");
  QScrollBar* bar = p.editor->controller()->scrollView()->verticalScrollBar();
  // The item should stand at the top, but the bar cannot go past its maximum, which counts instead
  // for an item near the end.
  EXPECT_EQ(bar->value(), std::min(twirl->y(), bar->maximum())) << "scrolled as far as the document allows";
  // Rules out the case where both sides above are 0, which a list that never scrolled would also
  // pass.
  EXPECT_GT(bar->value(), 0);

  WeChatPicker none(629);
  none.open();
  EXPECT_EQ(none.editor->controller()->previousSelectedItem(), nullptr);
  EXPECT_EQ(none.editor->controller()->scrollView()->verticalScrollBar()->value(), 0) << "the first rows";
}

TEST(WeChatPicker, TheChineseListForChineseLocales) {
  for (const char* locale : {"zh_TW", "zh_CN"}) {
    WeChatPicker p(628, locale);
    // The stored English code is not in the Chinese list, so no item can be selected, while the
    // label takes the stored name and needs no match.
    p.host.defaults[628] = plist::Dictionary{{"emojidata", "[Smile]"}, {"emojidataname", "Smile"}};
    p.open();
    EXPECT_EQ(p.editor->controller()->emojiArray.size(), 109u);
    EXPECT_EQ(p.editor->controller()->emojiArray.front(), "[微笑]");
    EXPECT_EQ(p.editor->controller()->previousSelectedItem(), nullptr) << "an English code matches nothing here";
    EXPECT_EQ(p.editor->selectedEmojiLabel()->text(), "Smile") << "the stored name is shown";
  }
  // Japanese gets a list of the size en_US has, 108 codes, and not the 109 of the Chinese one.
  EXPECT_EQ(wechatcodes::listForLocale(corv::Locale("ja_JP")).size(), 108u);
}

// Goes from the task number through the registry to a made editor, which has to keep the number it
// was looked up by. All five tasks share one editor class.
TEST(WeChatPicker, TheRegistryMakesEachTasksEditorAndItsText) {
  NoAgentLink noAgent;
  for (std::int32_t task : {628, 629, 630, 631, 632}) {
    SCOPED_TRACE(task);
    const AssignmentOptionsEditorClass* editor = noAgent.optionEditors.findClassFromTid(task);
    ASSERT_NE(editor, nullptr);
    auto made = editor->create(std::make_shared<PrefDeviceModel>(), 0x53, noAgent.services);
    auto* picker = dynamic_cast<WeChatEmojiAssignmentViewController*>(made.get());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->taskId(), task);
    EXPECT_EQ(picker->requiredOptionsViewSize(), QSize(392, 355));
    const plist::Value data = plist::Value::dict({{"emojidata", "[OK]"}, {"emojidataname", "OK"}});
    // The text is the stored name, so resources without a catalogue are enough.
    EXPECT_EQ(editor->customDescriptionTextForAssignmentData(&data, *installedControlTexts(), keylessResources()), "OK");
    const plist::Value empty = plist::Value::dict({});
    // Data without an emoji gives no text at all, which is not the same as an empty one.
    EXPECT_EQ(editor->customDescriptionTextForAssignmentData(&empty, *installedControlTexts(),
                                                             keylessResources()), std::nullopt);
    // Left unset for these tasks, so a caller has to test it before calling; the Unicode editor's
    // tasks do set it.
    EXPECT_FALSE(editor->standardDescriptionTextForAssignmentData);
  }
}

}  // namespace
}  // namespace prefpane::testing
