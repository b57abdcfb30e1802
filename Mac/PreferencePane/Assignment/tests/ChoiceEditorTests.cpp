// The click, scrolling-speed and screen-capture editors on a host of the tests' own: what
// a choice stores, in which order, under which task, the page's texts of a click, and the
// texts read from the resources each editor is handed.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "Mac/Common/Resources/ResourceKey.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/Assignment/AssignmentOptionsControllerFactory.h"
#include "Mac/PreferencePane/Assignment/Editors/ClickViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/HorizontalScrollingAssignmentViewController.h"
#include "Mac/PreferencePane/Assignment/Editors/ScreenCaptureViewController.h"
#include "Mac/PreferencePane/Assignment/tests/EditorHost.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {
namespace {

// Qt counts only the indicator and label of a check box or radio button as clickable, so the press
// goes 4 pixels in from the left at mid-height. The widget's centre can lie past a short label,
// where a click does nothing.
void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2)); }

TEST(ClickEditors, TheClickAndItsModifiersInTheirOrder) {
  EditorHost host;
  ClickViewController editor(std::make_shared<PrefDeviceModel>(), 0x53, keylessResources(), true);
  editor.setDelegate(&host);
  editor.populateContents();
  // The advanced form, chosen by the constructor's last argument, keeps its data under task 606.
  EXPECT_EQ(editor.radioMatrixOutlet()->checkedId(), 0) << "no value: the single click";
  click(editor.checkbox(2));  // Option
  click(editor.checkbox(0));  // then Control
  // Check box i stands for modifier code 224 + i, so boxes 2 and 0 give 226 and 224. They were
  // clicked in the reverse order, so the ascending array shows that the list follows the codes and
  // not the clicks.
  EXPECT_EQ(plist::Value(*host.dataOf(606, nullptr).getArray("modifiers")), plist::Value::array({224, 226}));
  click(editor.radioMatrixOutlet()->button(3));
  EXPECT_EQ(host.dataOf(606, nullptr).getInteger("click", -1), 3);
  // One report comes from populateContents making the missing data, two from the check boxes and
  // one from the radio button: 1 + 2 + 1 = 4.
  EXPECT_EQ(host.updates, 4) << "the data made, then each change";
}

TEST(ClickEditors, ThePagesTextsOfAClick) {
  const auto registry = AssignmentOptionsControllerFactory::withWindowEditors();
  // Both references are reached through the registry, which therefore stays a named local for the
  // whole test.
  const auto& simple = registry.findClassFromTid(605)->standardDescriptionTextForAssignmentData;
  const auto& advanced = registry.findClassFromTid(606)->customDescriptionTextForAssignmentData;
  const auto installed = installedControlTexts();  // the product's tables
  const corv::ui::UIStrings& texts = *installed;
  struct Case {
    const char* name;
    plist::Value data;
    std::string simpleText;
    std::string advancedText;
  };
  // Keyless resources give back the names of the texts, so the expected strings are names such as
  // DoubleClick. An index past the known clicks, here 9, reads the same as a missing one.
  const Case cases[] = {
      {"no value", plist::Value::dict({}), "None", "None"},
      {"a double click", plist::Value::dict({{"click", 1}}), "DoubleClick", "DoubleClick"},
      {"out of range", plist::Value::dict({{"click", 9}}), "None", "None"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(simple(&c.data, keylessResources()), c.simpleText);
    EXPECT_EQ(advanced(&c.data, texts, keylessResources()), c.advancedText);
  }
  const plist::Value withShift = plist::Value::dict({{"click", 3}, {"modifiers", plist::Value::array({225})}});
  // An absent text becomes an empty string, so the search below fails with a message instead of
  // reading an empty optional.
  const std::string text = advanced(&withShift, texts, keylessResources()).value_or("");
  EXPECT_NE(text.find(" + RightClick"), std::string::npos) << text;
  // Text must stand before the separator, so the modifier was described too. Its wording is left
  // open because it comes from the installed control texts.
  EXPECT_GT(text.size(), std::string(" + RightClick").size());
}

TEST(ScrollingSpeedEditor, EachTaskKeepsItsOwnSpeed) {
  EditorHost host;
  // Three editors share one host and one control and differ only in their task, so a speed written
  // under the wrong task would show up in a neighbour's data.
  std::vector<std::unique_ptr<HorizontalScrollingAssignmentViewController>> editors;
  const std::int32_t tasks[] = {703, 63, 64};
  for (std::int32_t task : tasks) {
    editors.push_back(std::make_unique<HorizontalScrollingAssignmentViewController>(task, 0x53, keylessResources()));
    editors.back()->setDelegate(&host);
    editors.back()->populateContents();
  }
  editors[1]->horizontalScrollingSpeedSliderOutlet()->setValue(7);
  EXPECT_EQ(host.dataOf(63, nullptr).getInteger("horizontalScrollingSpeed", -1), 7);
  // Populating an editor must not write a speed either: these two were populated like the one that
  // was moved, and still have no such key.
  EXPECT_FALSE(host.dataOf(703, nullptr).contains("horizontalScrollingSpeed"));
  EXPECT_FALSE(host.dataOf(64, nullptr).contains("horizontalScrollingSpeed"));
}

TEST(ScreenCaptureEditor, AChoiceWritesTheSourceAndTheTarget) {
  EditorHost host;
  // The host copies these defaults into the settings when task 223 is first read, which is how the
  // editor comes to show destination 1.
  host.defaults[223] = plist::Dictionary{{"source", 0}, {"target", 1}};
  ScreenCaptureViewController editor(223, 0x53, keylessResources());
  editor.setDelegate(&host);
  editor.populateContents();
  EXPECT_EQ(editor.radioMatrixDestinationOutlet()->checkedId(), 1);
  // Without this removal the last check would pass on the default target alone. The task's section
  // itself stays, so the host does not copy the defaults in again, and a target of 1 can only have
  // been written by the click on the source.
  host.dataOf(223, nullptr).remove("target");
  click(editor.radioMatrixOutlet()->button(2));
  EXPECT_EQ(host.dataOf(223, nullptr).getInteger("source", -1), 2);
  EXPECT_EQ(host.dataOf(223, nullptr).getInteger("target", -1), 1) << "rewritten from the destination shown";
}

// The build's Japanese texts, handed to the editors and nowhere installed for the process.
TEST(ChoiceEditors, TextsComeFromTheResourcesTheEditorIsHanded) {
  const PaneResources japanese(CORV_PREFPANE_RESOURCES_DIR, corv::readResourceKeyFile(CORV_RESOURCE_KEY_FILE),
                               corv::BrandDomains{}, corv::Locale("ja_JP"));
  // Checked before any text is compared, so that a key file that gives no key is reported by its
  // path and not as a row of wrong texts.
  ASSERT_TRUE(japanese.hasKey()) << CORV_RESOURCE_KEY_FILE;

  // This local hides the click helper above for the rest of the test. No host is set and nothing
  // is populated, so the texts must be in place once the editor is built.
  ClickViewController click(std::make_shared<PrefDeviceModel>(), 0x53, japanese);
  EXPECT_EQ(click.radioMatrixOutlet()->button(1)->text().toStdString(), "ダブルクリック");
  HorizontalScrollingAssignmentViewController scrolling(703, 0x53, japanese);
  // Takes the first label found in the view, so a label added ahead of the title would be compared
  // in its place.
  const QLabel* title = scrolling.view()->findChild<QLabel*>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text().toStdString(), "水平スクロールの速度");

  const auto registry = AssignmentOptionsControllerFactory::withWindowEditors();
  const plist::Value doubleClick = plist::Value::dict({{"click", 1}});
  EXPECT_EQ(registry.findClassFromTid(605)->standardDescriptionTextForAssignmentData(&doubleClick, japanese),
            "ダブルクリック");
  const plist::Value noKey = plist::Value::dict({});
  EXPECT_EQ(registry.findClassFromTid(73)->customDescriptionTextForAssignmentData(
                &noKey, *installedControlTexts(), japanese),
            "なし");
}

}  // namespace
}  // namespace prefpane::testing
