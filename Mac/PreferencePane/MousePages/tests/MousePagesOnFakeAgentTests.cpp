// The mouse pages over the fake agent: each listed model opens its page with
// its pictures and hotspots, a hotspot under the pointer names its control's task, a click
// opens the popup for its control where the page places it; and what each behaviour
// reads into its controls and writes back.

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/tests/PointerEvents.h"
#include "Mac/PreferencePane/MousePages/ButtonActionMousePage.h"
#include "Mac/PreferencePane/MousePages/MousePageAddresses.h"
#include "Mac/PreferencePane/MousePages/MousePageClasses.h"
#include "Mac/PreferencePane/MousePages/tests/MousePageOnFakeAgent.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/tests/BuildWindowTexts.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"
#include "Platform/plist/File.h"
#include "Platform/plist/PropertyList.h"
#include "generated/CorvTreePaths.h"

namespace prefpane::mousepages::testing {
namespace {

// One row of the model table: the id the fake device reports, the device type the window lists it
// under, and the name of the page class that must open for the pair.
struct Listed {
  std::uint32_t pid;
  std::int32_t type;
  const char* name;
};

// Used by the test framework to print a failing parameter as its class name and hexadecimal id
// instead of raw bytes. It has to stay in the same namespace as Listed to be found.
std::ostream& operator<<(std::ostream& out, const Listed& l) { return out << l.name << " 0x" << std::hex << l.pid; }

// Feeds both parameterized suites below. The class name cannot be worked out from the id: 0x2B028
// opens XX_6B028Controller, and several ids share a class, such as 0x44051 and 0x41025. Ids are
// not unique either, as the last two rows repeat models with type 0; only id and type together
// identify a row.
const Listed kListed[] = {
    {0x8C069, 3, "XX_8C069Controller"},     {0x8C062, 3, "XX_8C062Controller"},     {0x101F, 3, "XX_101FHalvetController"},
    {0x41024, 3, "XX_41024HalvetController"}, {0x4101D, 3, "XX_4101DController"},   {0xB009, 3, "XX_B009HalvetController"},
    {0x41028, 5, "XX_41028Controller"},     {0x4101B, 3, "XX_4101BController"},     {0x41017, 3, "XX_41017HalvetController"},
    {0x4101A, 3, "XX_4101AController"},     {0x8C408, 5, "XX_8C408Controller"},     {0x4054, 3, "XX_4054Controller"},
    {0x44057, 3, "XX_44057Controller"},     {0x44058, 3, "XX_44058Controller"},     {0x4040, 3, "XX_4040Controller"},
    {0x44055, 3, "MGenericController"},     {0x4091, 3, "MGenericController"},      {0x44051, 3, "XX_44051Controller"},
    {0x41025, 3, "XX_44051Controller"},     {0x44052, 3, "XX_44052Controller"},     {0x44050, 3, "XX_44050Controller"},
    {0x1B014, 3, "XX_1B014Controller"},     {0x1B016, 3, "XX_1B016Controller"},     {0xB011, 3, "XX_B011Controller"},
    {0xB010, 3, "XX_B011Controller"},       {0x4406D, 3, "XX_4406dCTRL"},           {0x44094, 3, "XX_44094Controller"},
    {0x6B027, 5, "XX_6B34EController"},     {0x8C093, 3, "XX_8C093Controller"},     {0x6B025, 3, "XX_6B025Controller"},
    {0x2B02D, 3, "XX_2B02DController"},     {0x2B030, 3, "XX_2B030Controller"},     {0x2B02F, 5, "XX_2B02FController"},
    {0x6B013, 3, "XX_6B013Controller"},     {0x6B018, 3, "XX_6B013Controller"},     {0x6B01F, 3, "XX_6B013Controller"},
    {0x6B01A, 3, "XX_6B01AController"},     {0x6B015, 3, "XX_6B015Controller"},     {0x6B01B, 3, "XX_6B01BController"},
    {0xEB020, 3, "XX_eb020CTRL"},           {0x6B01D, 5, "XX_6b01dCTRL"},           {0x6B012, 3, "XX_6B012Controller"},
    {0x6B019, 3, "XX_6B019Controller"},     {0x6B017, 3, "XX_6B017Controller"},     {0x6B01E, 3, "XX_6B01EController"},
    {0x6B023, 3, "XX_6B023Controller"},     {0x2B028, 3, "XX_6B028Controller"},
    // Pages for a mouse that the window may list as a keyboard.
    {0x6B023, 0, "XX_6B023Controller"},     {0x2B028, 0, "XX_6B028Controller"},
};

// Every mapped control of the page gets task 58, so every label has a name to show.
plist::Dictionary everyControlOn58(const ResolvedMousePage& row) {
  plist::Dictionary controls;
  // Keys are written as lower-case hexadecimal with at least two digits, so control 3 becomes
  // "0x03" and 0xFF01 becomes "0xff01". Another spelling would not be found when the page looks up
  // the control.
  for (const auto& [tag, control] : row.hotspotMap) {
    char key[16];
    std::snprintf(key, sizeof key, "0x%02llx", static_cast<unsigned long long>(control));
    controls.set(key, plist::Value::dict({{"currentAssignment", 58}}));
  }
  return plist::Dictionary{{"controlIDPreferences", plist::Value(std::move(controls))}, {"trackingSpeed", 30}};
}

// Combines the fake-agent window with one table row per test. It also swaps in the resources with
// the built pictures, because the test checks that a real picture is shown and that labels carry
// localized names.
class EveryListedMouse : public MousePageOnFakeAgent, public ::testing::WithParamInterface<Listed> {
 protected:
  // Done in the constructor because the framework calls SetUp only afterwards, so the window is
  // already made with these resources. The fixture owns them, and windowResources merely points at
  // them.
  EveryListedMouse() { windowResources = &resources.resources(); }
  // The window's resources, with the pictures the build drew for the pages.
  prefpane::testing::BuildWindowTexts resources;
};

// Opens the model, compares class and picture with the table, then takes each hotspot through a
// full round: point at it, read the label, leave, click for the popup, click again to drop it.
// Every round ends with the popup gone, so the next hotspot starts from the same state.
TEST_P(EveryListedMouse, OpensItsPageWithItsPicturesAndAPopupPerHotspot) {
  const Listed& listed = GetParam();
  // Looked up before opening, since the settings handed to the agent are built from the hotspot
  // map of this class.
  const MousePageClass* expected = mousePageClassNamed(listed.name);
  ASSERT_NE(expected, nullptr);
  ASSERT_TRUE(open(listed.pid, listed.type, everyControlOn58(expected->page())));
  EXPECT_STREQ(page->pageClass().name(), listed.name);
  // Compares addresses as well as names: the page must refer to the very class object the lookup
  // returned, not to an equal one.
  EXPECT_EQ(&page->pageClass(), expected);
  EXPECT_EQ(page->modelId(), listed.pid) << "made for the id listed";

  // Picture names are kept in a dictionary keyed by the colour variant as text, so variant 0 is
  // found under "0".
  const std::string variant0 = expected->deviceControllerCreationProperties()
                                   .getDict(QBUIDeviceMainImageNameKey)
                                   ->getString("0");
  // A page without a model compares as an empty name and fails here instead of crashing.
  EXPECT_EQ(page->model() ? page->model()->imageName : "", variant0);
  EXPECT_EQ(mousePage()->deviceImage->property("imageName").toString().toStdString(), variant0);
  const auto* picture = qobject_cast<QLabel*>(mousePage()->deviceImage.data());
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->pixmap().isNull()) << "its variant-0 picture is shown";

  const ResolvedMousePage& r = row();
  for (std::int64_t tag : r.hotspotOrder) {
    SCOPED_TRACE(tag);
    CorvaneHotspotProtocol* spot = hotspot(tag);
    ASSERT_NE(spot, nullptr);
    EXPECT_FALSE(spot->isHidden()) << "faded in";

    ::sendEnter(spot, {18, 18});
    // Advancing by zero runs the work the pointer event left due, without letting time pass for
    // anything scheduled later.
    driver.advanceBy(0);
    QLabel* label = mousePage()->labelTextFieldForHotspotTag(static_cast<std::int32_t>(tag));
    ASSERT_NE(label, nullptr);
    // Asks about visibility relative to the parent, as isVisible() would also depend on whether
    // the window itself is on screen.
    EXPECT_TRUE(label->isVisibleTo(label->parentWidget()));
    // The legacy-path page keeps its own control description: its default tasks.
    const std::map<std::int64_t, std::int64_t> b011Defaults = {{1, 150}, {2, 159}, {3, 308}};
    // A ButtonAction page ignores the 58 from the settings and shows its built-in task: a hotspot
    // mapped to control 2 expects 159. On the other pages every hotspot expects 58. at() throws
    // for a control missing from the defaults, so a new one cannot slip through.
    const std::int64_t task = r.behaviour == Behaviour::ButtonAction ? b011Defaults.at(r.hotspotMap.at(tag)) : 58;
    EXPECT_EQ(label->text().toStdString(),
              SlidingTabBaseViewController::localizedTaskName(mousePage()->editorServices().resources, nullptr, corv::ui::UIStrings::of(*label), task,
                                                                static_cast<std::uint32_t>(listed.type)));
    EXPECT_FALSE(label->text().isEmpty());
    ::sendLeave(spot);
    driver.advanceBy(0);

    // Popups are recorded in the order they open, so the count taken here shows that the click
    // added exactly one.
    const std::size_t before = opened.size();
    click(spot);
    ASSERT_EQ(opened.size(), before + 1) << "one popup";
    EXPECT_EQ(opened.back().controlId, r.hotspotMap.at(tag));
    ASSERT_TRUE(opened.back().view);
    // Some pages give their popup a fixed x; where none is given, it lines up with the left edge
    // of the hotspot's label.
    const double x = r.popupOrigin.fixedX ? *r.popupOrigin.fixedX : label->x();
    EXPECT_EQ(opened.back().view->x(), static_cast<int>(x));
    // The list is open from the start for every control of a ButtonAction page, but on a Flagship
    // page only for control 0xFF01.
    EXPECT_EQ(opened.back().forceListOpen, r.behaviour == Behaviour::ButtonAction ||
                                               (r.behaviour == Behaviour::Flagship && r.hotspotMap.at(tag) == 0xFF01));
    click(spot);  // drops it
    // The record stays in the list while its view becomes empty, which is how the test sees that
    // the second click destroyed the popup and opened no other.
    EXPECT_FALSE(opened.back().view) << "gone";
    EXPECT_EQ(opened.size(), before + 1);
  }
  EXPECT_TRUE(writes().empty()) << "opening, pointing and clicking write nothing";
}

// Test names must be unique and made of letters, digits and underscores. The type is part of the
// name because 0x6B023 and 0x2B028 each occur twice: the first gives
// XX_6B023Controller_6b023_type3 and XX_6B023Controller_6b023_type0.
std::string listedName(const ::testing::TestParamInfo<Listed>& info) {
  char name[64];
  std::snprintf(name, sizeof name, "%s_%05x_type%d", info.param.name, info.param.pid, info.param.type);
  return name;
}

INSTANTIATE_TEST_SUITE_P(MousePages, EveryListedMouse, ::testing::ValuesIn(kListed), listedName);

// The agent's own default settings of a model, as its tests keep them.
std::optional<plist::Dictionary> agentDefaultsOf(std::uint32_t pid) {
  // The id goes into the file name in lower case and without padding: 0x101F reads
  // model-0x101f.plist.
  char name[64];
  std::snprintf(name, sizeof name, "model-0x%x.plist", pid);
  const auto bytes = plist::readFile(std::filesystem::path(CORV_SOURCE_DIR) / "Mac/Daemon/assignments/tests/golden" / name);
  // A model without such a file is an ordinary outcome, reported as nullopt just like a file that
  // does not parse or whose root is no dictionary.
  if (!bytes) return std::nullopt;
  auto value = plist::read(std::span<const std::uint8_t>(bytes->data(), bytes->size()));
  if (!value || !value->asDict()) return std::nullopt;
  return *value->asDict();
}

// Runs while the tests are being registered, before any of them starts, and keeps the rows for
// which a defaults file can be read. Type 0 rows are left out, since their ids are already in the
// table as mice. Adding a defaults file is enough to bring a listed model into the suite.
std::vector<Listed> modelsWithAgentDefaults() {
  std::vector<Listed> models;
  for (const Listed& listed : kListed)
    if (listed.type != 0 && agentDefaultsOf(listed.pid)) models.push_back(listed);
  return models;
}

// Keeps the base fixture's own resources, as this suite looks at labels and settings and not at
// pictures.
class ModelWithAgentDefaults : public MousePageOnFakeAgent, public ::testing::WithParamInterface<Listed> {};

// Opens the page with the agent's real defaults in place of the uniform task 58, to show that the
// page's hotspot map and the agent's control list agree on every control.
TEST_P(ModelWithAgentDefaults, EveryHotspotNamesATaskOfTheAgentsDefaults) {
  const Listed& listed = GetParam();
  const auto defaults = agentDefaultsOf(listed.pid);
  ASSERT_TRUE(defaults);
  ASSERT_TRUE(open(listed.pid, listed.type, *defaults));
  const plist::Dictionary* controls = defaults->getDict("controlIDPreferences");
  ASSERT_NE(controls, nullptr);
  for (std::int64_t tag : row().hotspotOrder) {
    const std::int64_t control = row().hotspotMap.at(tag);
    SCOPED_TRACE(::testing::Message() << "tag " << tag << " control 0x" << std::hex << control);
    char key[16];
    // Must be formatted exactly as the defaults file spells its keys, or the lookup below finds
    // nothing.
    std::snprintf(key, sizeof key, "0x%02llx", static_cast<unsigned long long>(control));
    const plist::Dictionary* entry = controls->getDict(key);
    ASSERT_NE(entry, nullptr) << "the agent's defaults hold the control";
    // A missing assignment reads as -1 and so fails the check for a positive task, just as a
    // stored 0 does.
    const std::int64_t task = entry->getInteger("currentAssignment", -1);
    EXPECT_GT(task, 0);
    ::sendEnter(hotspot(tag), {18, 18});
    driver.advanceBy(0);
    QLabel* label = mousePage()->labelTextFieldForHotspotTag(static_cast<std::int32_t>(tag));
    EXPECT_TRUE(label->isVisibleTo(label->parentWidget()));
    EXPECT_FALSE(label->text().isEmpty());
    // A label that is merely filled proves little, so it is also compared with the name given to
    // task 0: an assigned control must not read like that one.
    EXPECT_NE(label->text().toStdString(), SlidingTabBaseViewController::localizedTaskName(mousePage()->editorServices().resources, nullptr, corv::ui::UIStrings::of(*label), 0, 3));
    ::sendLeave(hotspot(tag));
    driver.advanceBy(0);
  }
  EXPECT_TRUE(writes().empty()) << "filling sends nothing";
}

INSTANTIATE_TEST_SUITE_P(MousePages, ModelWithAgentDefaults, ::testing::ValuesIn(modelsWithAgentDefaults()), listedName);

TEST_F(MousePageOnFakeAgent, ABasicPagesPopupClosedWhileTheHotspotIsPointedAtLeavesItsLabelShown) {
  ASSERT_TRUE(open(0x44051, 3, {{"controlIDPreferences", plist::Value::dict({{"0x53", plist::Value::dict({{"currentAssignment", 58}})}})}}));
  QLabel* label = mousePage()->labelTextFieldForHotspotTag(2);
  // The pointed-at round runs first and ends by leaving the hotspot, so the second round starts
  // with the label no longer held by the pointer.
  for (bool pointedAt : {true, false}) {
    SCOPED_TRACE(pointedAt);
    ::sendEnter(hotspot(2), {18, 18});
    click(hotspot(2));
    ASSERT_NE(mousePage()->assignmentPopupViewController(), nullptr);
    // Leaves while the popup is still open; closing it afterwards must then hide the label instead
    // of bringing it back.
    if (!pointedAt) ::sendLeave(hotspot(2));
    mousePage()->requestPopupClose(0);  // Escape, as the popup asks
    // The close has to finish before the controller is checked for null and the label for
    // visibility.
    driver.settle();
    EXPECT_EQ(mousePage()->assignmentPopupViewController(), nullptr);
    EXPECT_EQ(label->isVisibleTo(label->parentWidget()), pointedAt);
    if (pointedAt) {
      EXPECT_EQ(label->text().toStdString(), SlidingTabBaseViewController::localizedTaskName(mousePage()->editorServices().resources, nullptr, corv::ui::UIStrings::of(*label), 58, 3));
      ::sendLeave(hotspot(2));
      driver.advanceBy(0);
    }
  }
}

// The window opened here lists only 0x44051 and supplies the editor services. The two other pages
// are built by hand with an empty device model, so their image lookup finds no device.
TEST_F(MousePageOnFakeAgent, APageWhoseDeviceTheWindowDoesNotListSaysSoAndKeepsItsPictures) {
  ASSERT_TRUE(open(0x44051, 3));
  const MousePageClass* other = mousePageClassNamed("XX_44052Controller");
  auto unlisted = other->initWithNibNameModelIdModel("XX_44052", 0x44052, std::make_shared<PrefDeviceModel>(), editorServices());
  // Loading the view is what triggers the lookup of the device pictures, and with it the log line.
  unlisted->view();
  EXPECT_TRUE(log.has(0, "[XX_44052Controller reloadDeviceImages] unable to find device model for PID: 0x00044052 unitId: 0x00000000"));
  auto appButton = mousePageClassNamed("XX_8C069Controller")
                       ->initWithNibNameModelIdModel("XX_8C069", 0x8C069, std::make_shared<PrefDeviceModel>(), editorServices());
  appButton->view();
  // This class logs its method name with a leading dash and the one above without. Both lines
  // print the model id padded to eight digits, so 0x8C069 appears as 0x0008c069.
  EXPECT_TRUE(log.has(0, "-[XX_8C069Controller reloadDeviceImages] unable to find device model for PID: 0x0008c069 unitId: 0x00000000"));
  auto* picture = dynamic_cast<MouseWithHotspotsBaseController&>(*unlisted).deviceImage.data();
  EXPECT_FALSE(picture->property("imageName").isValid()) << "nothing shown";
}

// Covers four one-hotspot models that fall into two layouts. The positions are relative to the
// parent widget, and each model gets a new window because the loop runs inside a single test.
TEST_F(MousePageOnFakeAgent, TheOneHotspotPagesPlaceTheirHotspotAndSwappedPicture) {
  struct Case {
    std::uint32_t pid;
    QPoint hotspot;
    QPoint swapped;
  } const cases[] = {
      {0x4054, {324, 211}, {272, 271}},
      {0x4091, {324, 211}, {272, 271}},
      {0x44057, {366, 160}, {241, 271}},  // its own, not its parent's
      {0x4040, {366, 160}, {241, 271}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid);
    TearDown();
    SetUp();
    ASSERT_TRUE(open(c.pid, 3));
    EXPECT_EQ(hotspot(2)->pos(), c.hotspot);
    EXPECT_EQ(mousePage()->buttonSwappedImage->pos(), c.swapped);
  }
}

TEST_F(MousePageOnFakeAgent, ThePivexPagesWarnBeforeTheBackAndForwardButtonsTasks) {
  // The second model is the counterexample: its page has to open the same popups without any
  // notice.
  for (auto [pid, warned] : {std::pair{0x6B025u, true}, std::pair{0x2B030u, false}}) {
    SCOPED_TRACE(::testing::Message() << std::hex << pid);
    TearDown();
    SetUp();
    ASSERT_TRUE(open(pid, 3));
    for (std::int64_t tag : row().hotspotOrder) {
      SCOPED_TRACE(tag);
      // The notice settings are read while this click's popup is open, so the click has to come
      // before notificationSettings().
      click(hotspot(tag));
      const std::int64_t control = row().hotspotMap.at(tag);
      const auto& notice = mousePage()->notificationSettings();
      // 0x53 and 0x56 are the back and forward buttons. All other controls of the warned page must
      // have no notice, which also shows that none is left over from the hotspot before.
      const bool backOrForward = control == 0x53 || control == 0x56;
      ASSERT_EQ(notice.has_value(), warned && backOrForward);
      if (notice) {
        EXPECT_EQ(NotificationSettings::notificationClass(*notice), "GenericModalNotificationWithTitleViewController");
        EXPECT_FALSE(NotificationSettings::notificationTitle(*notice).empty());
      }
      click(hotspot(tag));  // drops the popup
    }
  }
}

// Tab 2 is the cross-computer tab. The sequence 2, 1, 2, 0 returns to it in between, so the button
// has to come back from hidden on each of the two other tabs.
TEST_F(MousePageOnFakeAgent, TheFlagshipPageHidesItsApplicationButtonOnTheCrossComputerTab) {
  ASSERT_TRUE(open(0x6B019, 3));
  auto* flagship = dynamic_cast<SlidingTabBaseViewController*>(page);
  QWidget* button = page->appSpecificSettingsButton();
  ASSERT_NE(button, nullptr);
  for (auto [tab, hidden] : {std::pair{2, true}, std::pair{1, false}, std::pair{2, true}, std::pair{0, false}}) {
    SCOPED_TRACE(tab);
    flagship->clickOnButtonRow(tab);
    driver.settle();
    EXPECT_EQ(button->isHidden(), hidden);
  }
}

// Checks which of the two assignment labels a hotspot writes to, or that it has none. The same tag
// can differ between pages: 7 uses the top label on 0x6B01A and has no label on 0x6B013.
TEST_F(MousePageOnFakeAgent, LabelsOfTheLinkedPairFamily) {
  struct Case {
    std::uint32_t pid;
    std::int32_t tag;
    const char* label;  // "top", "side" or "none"
  } const cases[] = {
      {0x6B01A, 3, "top"}, {0x6B01A, 4, "side"}, {0x6B01A, 5, "side"}, {0x6B01A, 7, "top"},
      {0x6B015, 6, "top"}, {0xEB020, 2, "top"},  {0xEB020, 3, "side"}, {0xEB020, 8, "top"},
      {0x6B013, 4, "side"}, {0x6B013, 7, "none"}, {0x6B013, 0, "none"},
  };
  // A page is opened only when the id changes. The cases are grouped by id, so the eleven of them
  // need four windows, and the initial 0 matches no model, which makes the first case open one.
  std::uint32_t shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid << std::dec << " tag " << c.tag);
    if (shown != c.pid) {
      TearDown();
      SetUp();
      ASSERT_TRUE(open(c.pid, 3));
      shown = c.pid;
    }
    QLabel* label = mousePage()->labelTextFieldForHotspotTag(c.tag);
    // A null label counts as "none", the object name labelAssignmentSide as "side", and any other
    // name as "top".
    const std::string which = !label ? "none" : label->objectName() == "labelAssignmentSide" ? "side" : "top";
    EXPECT_EQ(which, c.label);
  }
}


}  // namespace
}  // namespace prefpane::mousepages::testing
