// The mouse page classes as the registry sees them: their registrations, which class a
// device gets by product id and type, what a subclass inherits, per-variant resources with
// their fallbacks, the side picture's places, the hotspot maps and fade orders, and the UI
// properties the gesture editor reads.

#include <gtest/gtest.h>

#include <QWidget>

#include "Mac/PreferencePane/MousePages/MousePageClasses.h"
#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"

namespace prefpane::mousepages {
namespace {

// Checks the mouse page classes against literal tables by two routes. The class for a device and
// its per-variant resources are asked of the factory, by product id, while parentage, picture
// places, hotspot maps and UI properties are read straight from the shared catalogue's rows. The
// class objects tie the two together, since page() leads from a class to its row. The expected
// values are written out here and not derived from the catalogue, so a deliberate change to a page
// has to be made in these tables as well.
class MousePageRegistry : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every test starts with a factory that holds
  // just these registrations.
  MousePageRegistry() { registerMousePageControllers(registry); }

  // A refused device comes back as "none", so the tables can state a refusal in the same column as
  // a class name.
  std::string chosen(std::uint32_t pid, std::int32_t type) const {
    const ControllerClass* c = registry.classForPidWithDeviceType(pid, type);
    return c ? c->name() : "none";
  }
  // "none" stands both for a missing value and for one that is not a string. An empty string is
  // passed on as it is, which lets a table tell a page that names no picture from one without the
  // entry.
  std::string resource(const char* key, std::uint32_t pid, std::uint32_t variant) const {
    const auto value = registry.resourceWithKeyForPidForExtendedModelId(key, pid, variant);
    return value && value->asString() ? *value->asString() : "none";
  }
  // Throws on an unknown name, so a misspelt one fails its test with that name in the message and
  // no null row is ever dereferenced. The reference points into the shared catalogue, not at a
  // copy.
  static const ResolvedMousePage& page(const char* name) {
    const ResolvedMousePage* p = MousePageCatalogue::shared().page(name);
    if (!p) throw std::runtime_error(std::string("no row ") + name);
    return *p;
  }

  ControllerClassesFactory registry;
};

// The two totals differ because a class may register several ids. The three classes with more than
// one, listed below, take 2 + 2 + 3 = 7 of the 46, which leaves 39 ids for the other 39 classes.
TEST_F(MousePageRegistry, FortyTwoClassesRegisterFortySixIdsInTheirOrder) {
  EXPECT_EQ(mousePageClasses().size(), 42u);
  std::size_t registrations = 0;
  for (const auto& c : mousePageClasses()) registrations += c->page().registered.size();
  EXPECT_EQ(registrations, 46u);
  EXPECT_EQ(page("MGenericController").registered, (std::vector<std::uint32_t>{0x44055, 0x4091}));
  EXPECT_EQ(page("XX_44051Controller").registered, (std::vector<std::uint32_t>{0x44051, 0x41025}));
  EXPECT_EQ(page("XX_6B013Controller").registered, (std::vector<std::uint32_t>{0x6B013, 0x6B018, 0x6B01F}));
  EXPECT_EQ(page("XX_44058Controller").registered, (std::vector<std::uint32_t>{0x44058})) << "its own, not its parent's";
  const MousePageClass* b011 = mousePageClassNamed("XX_B011Controller");
  ASSERT_NE(b011, nullptr);
  // The way back from a class to an id gives one id only. This class is also chosen for 0xB010, as
  // the next test shows, yet it answers 0xB011 here.
  EXPECT_EQ(registry.productIdFromClass(*b011), 0xB011u);
}

// Every id a class accepts, with a device type it serves, gets that class.
TEST_F(MousePageRegistry, EachAcceptedIdGetsItsClass) {
  // A class name is no guide to the ids it serves: 0x6B027 gets XX_6B34EController and 0x2B028
  // gets XX_6B028Controller. Five rows use type 5 and the others type 3; the next test shows what
  // happens when the type does not suit the page.
  struct Case {
    std::uint32_t pid;
    std::int32_t type;
    const char* expected;
  } const cases[] = {
      {0x8C069, 3, "XX_8C069Controller"},     {0x8C062, 3, "XX_8C062Controller"},
      {0x101F, 3, "XX_101FHalvetController"}, {0x41024, 3, "XX_41024HalvetController"},
      {0x4101D, 3, "XX_4101DController"},     {0xB009, 3, "XX_B009HalvetController"},
      {0x41028, 5, "XX_41028Controller"},     {0x4101B, 3, "XX_4101BController"},
      {0x41017, 3, "XX_41017HalvetController"}, {0x4101A, 3, "XX_4101AController"},
      {0x8C408, 5, "XX_8C408Controller"},     {0x4054, 3, "XX_4054Controller"},
      {0x44057, 3, "XX_44057Controller"},     {0x44058, 3, "XX_44058Controller"},
      {0x4040, 3, "XX_4040Controller"},       {0x44055, 3, "MGenericController"},
      {0x4091, 3, "MGenericController"},      {0x44051, 3, "XX_44051Controller"},
      {0x41025, 3, "XX_44051Controller"},     {0x44052, 3, "XX_44052Controller"},
      {0x44050, 3, "XX_44050Controller"},     {0x1B014, 3, "XX_1B014Controller"},
      {0x1B016, 3, "XX_1B016Controller"},     {0xB011, 3, "XX_B011Controller"},
      {0xB010, 3, "XX_B011Controller"},       {0x4406D, 3, "XX_4406dCTRL"},
      {0x44094, 3, "XX_44094Controller"},     {0x6B027, 5, "XX_6B34EController"},
      {0x8C093, 3, "XX_8C093Controller"},     {0x6B025, 3, "XX_6B025Controller"},
      {0x2B02D, 3, "XX_2B02DController"},     {0x2B030, 3, "XX_2B030Controller"},
      {0x2B02F, 5, "XX_2B02FController"},     {0x6B013, 3, "XX_6B013Controller"},
      {0x6B018, 3, "XX_6B013Controller"},     {0x6B01F, 3, "XX_6B013Controller"},
      {0x6B01A, 3, "XX_6B01AController"},     {0x6B015, 3, "XX_6B015Controller"},
      {0x6B01B, 3, "XX_6B01BController"},     {0xEB020, 3, "XX_eb020CTRL"},
      {0x6B01D, 5, "XX_6b01dCTRL"},           {0x6B012, 3, "XX_6B012Controller"},
      {0x6B019, 3, "XX_6B019Controller"},     {0x6B017, 3, "XX_6B017Controller"},
      {0x6B01E, 3, "XX_6B01EController"},     {0x6B023, 3, "XX_6B023Controller"},
      {0x2B028, 3, "XX_6B028Controller"},
  };
  // Guards the table itself, since a row lost in an edit would otherwise just go unchecked. It is
  // one more than the 46 registrations counted above.
  EXPECT_EQ(std::size(cases), 47u);
  for (const Case& c : cases) EXPECT_EQ(chosen(c.pid, c.type), c.expected) << std::hex << c.pid;
}

// An id alone does not settle the class. Some pages take one type, so 0x6B012 is served for 3 but
// not for 0; 0x6B023 takes 0 and 3 but not 5; others, such as 0x44051, do not look at the type. An
// id that no class accepts gets none even with a type that is otherwise served.
TEST_F(MousePageRegistry, DeviceTypesDecideTheClass) {
  // The last row sets one more high bit, which makes the id 0x16B025. It is refused although its
  // lower digits are those of 0x6B025, so ids are compared whole.
  struct Case {
    std::uint32_t pid;
    std::int32_t type;
    const char* expected;
  } const cases[] = {
      {0x8C408, 3, "none"},  // a trackball page
      {0x6B027, 3, "none"},
      {0x6B01D, 3, "none"},
      {0x8C069, 5, "none"},
      {0x8C069, 0, "none"},
      {0x6B023, 0, "XX_6B023Controller"},
      {0x2B028, 0, "XX_6B028Controller"},
      {0x6B023, 5, "none"},
      {0x6B012, 0, "none"},
      {0x44051, 0, "XX_44051Controller"},  // any type
      {0x44052, 5, "XX_44052Controller"},
      {0x1B016, 7, "XX_1B016Controller"},
      {0xB010, 5, "XX_B011Controller"},
      {0xB012, 3, "none"},
      {0x6B014, 3, "none"},  // between the 0x6B013 family's ids
      {0x6B020, 3, "none"},
      {0x6B025 | 0x100000, 3, "none"},  // another transport is another id
  };
  // The hex setting stays on for the type as well, which does no harm as 0 to 7 read the same in
  // both bases.
  for (const Case& c : cases) EXPECT_EQ(chosen(c.pid, c.type), c.expected) << std::hex << c.pid << " type " << c.type;
}

// isKindOf looks through the whole line of ancestors, not just the direct parent:
// XX_44058Controller answers for XX_44057Controller, XX_4054Controller and the hotspot base.
TEST_F(MousePageRegistry, SubclassesAreKindsOfTheirParents) {
  EXPECT_TRUE(page("XX_44058Controller").isKindOf("XX_44057Controller"));
  EXPECT_TRUE(page("XX_44058Controller").isKindOf("XX_4054Controller"));
  EXPECT_TRUE(page("XX_44058Controller").isKindOf("MouseWithHotspotsBaseController"));
  EXPECT_FALSE(page("XX_44058Controller").isKindOf("PMouseSharedBaseController"));
  EXPECT_TRUE(page("XX_6B01EController").isKindOf("XX_6B017Controller"));
  EXPECT_TRUE(page("XX_6B01EController").isKindOf("XX_6B012Controller"));
  EXPECT_TRUE(page("XX_6B01EController").isKindOf("PMouseSharedBaseControllerWithColvet"));
  EXPECT_TRUE(page("XX_6B013Controller").isKindOf("PMouseSharedBaseController"));
  // The two shared bases are not interchangeable. A page can stand on the plain one without being
  // a kind of the one with Colvet.
  EXPECT_FALSE(page("XX_6B013Controller").isKindOf("PMouseSharedBaseControllerWithColvet"));
  // Having the same hotspot map as XX_6B017Controller, as this class does further down, does not
  // make it a kind of that class.
  EXPECT_FALSE(page("XX_6B023Controller").isKindOf("XX_6B017Controller"));
}

// Tab 1 moves the side picture to the right on each of these pages, and tab 2 follows one of two
// patterns. It either returns to tab 0's place, as with 135, 406, 135, or stays at tab 1's, as
// with 438, 597, 597.
TEST_F(MousePageRegistry, SidePicturePlacesByTab) {
  struct Case {
    const char* name;
    double tab0, tab1, tab2;
  } const cases[] = {
      {"XX_4054Controller", 135, 406, 135},  {"XX_44057Controller", 190, 456, 190},
      {"XX_4040Controller", 190, 456, 190},  {"MGenericController", 135, 406, 135},
      {"XX_1B016Controller", 218, 476, 218}, {"XX_6B012Controller", 438, 597, 597},
      {"XX_6B01EController", 438, 597, 597}, {"XX_6B019Controller", 509, 660, 660},
      {"XX_41024HalvetController", 396, 494, 494}, {"XX_6B028Controller", 480, 695, 695},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whole numbers of this size are exact in a double, so plain equality is enough.
    EXPECT_EQ(page(c.name).sideImage.forTab(0), c.tab0);
    EXPECT_EQ(page(c.name).sideImage.forTab(1), c.tab1);
    EXPECT_EQ(page(c.name).sideImage.forTab(2), c.tab2);
  }
}

// A variant number need not match the number in the picture's name. For 0x2B030, variant 7 uses
// picture 0x0001 and 14 uses 0x0002, while 15 has no entry and so gets variant zero's, 0x0000.
// Each key is looked up for itself.
TEST_F(MousePageRegistry, VariantsWithoutTheirOwnEntryFallBackToVariantZero) {
  // Variants of one id may borrow another model's resources: 0x6B01B shows the 6B01C pictures and
  // support page for variant 4, keeps its own support page for 2, and falls back to its own for 9.
  // Resources are found by the accepted id, not by the model in a picture's name, so 0x6B34E has
  // none while 0x6B027 and 0x2B02F both use its pictures.
  struct Case {
    const char* key;
    std::uint32_t pid;
    std::uint32_t variant;
    const char* expected;
  } const cases[] = {
      {QBUIDeviceMainImageNameKey, 0x2B030, 7, "XX_device_2B030_top_0x0001"},
      {QBUIDeviceSecondaryImageNameKey, 0x2B030, 7, "XX_device_2B030_top_0x0001"},
      {QBUIDeviceSelectorImageNameKey, 0x2B030, 7, "XX_device_2B030_top_0x0001"},
      {QBUIDeviceMainImageNameKey, 0x2B030, 14, "XX_device_2B030_top_0x0002"},
      {QBUIDeviceMainImageNameKey, 0x2B030, 15, "XX_device_2B030_top_0x0000"},
      {QBUIDeviceMainImageNameKey, 0x6B01B, 4, "XX_device_6B01C_top_0x0004"},
      {QBUIDeviceSecondaryImageNameKey, 0x6B01B, 4, "XX_device_6B01C_side_0x0004"},
      {QBUISupportURLSuffix, 0x6B01B, 4, "support-6B01C"},
      {QBUISupportURLSuffix, 0x6B01B, 2, "support-6B01B"},
      {QBUIDeviceMainImageNameKey, 0x6B01B, 9, "XX_device_6B01B_top"},
      {QBUISupportURLSuffix, 0x6B01B, 9, "support-6B01B"},
      {QBUIDeviceMainImageNameKey, 0x6B025, 3, "XX_device_0x0006b025_top_0x0003"},
      {QBUIDeviceSecondaryImageNameKey, 0x6B025, 0, "XX_device_0x0006b025_side"},
      {QBUIDeviceSecondaryImageNameKey, 0x6B025, 4, "XX_device_0x0006b025_side_0x0004"},
      {QBUIDeviceMainImageNameKey, 0x6B34E, 0, "none"},  // the model the 0x6B027 page is named after
      {QBUIDeviceMainImageNameKey, 0x6B027, 2, "XX_device_6B34E_top_0x0002"},
      {QBUIDeviceMainImageNameKey, 0x2B02F, 1, "XX_device_6B34E_top_0x0001"},
      {QBUIDeviceSecondaryImageNameKey, 0x44051, 0, ""},  // no side picture
      {QBUIDeviceMainImageNameKey, 0x4406D, 1, "XX_4406d_top_0x0001"},
      {QBUIDeviceMainImageNameKey, 0x4406D, 2, "XX_4406d_top"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resource(c.key, c.pid, c.variant), c.expected) << c.key << " " << std::hex << c.pid << " v" << c.variant;
}

TEST_F(MousePageRegistry, SupportPagesAndRestoreOffsets) {
  // A per-variant support suffix is read through the registry; a single one directly.
  EXPECT_EQ(resource(QBUISupportURLSuffix, 0x6B023, 3), "support-6b023-other-platform");
  // Only variant 3 has a support page of its own here; the first three share one.
  for (std::uint32_t v : {0u, 1u, 2u}) EXPECT_EQ(resource(QBUISupportURLSuffix, 0x6B023, v), "support-6b023");
  // The lookup is dereferenced at once, so a name passed to this helper must be that of an
  // existing class. It returns a reference to the class's own dictionary, which outlives the call.
  const auto& props = [&](const char* name) -> const plist::Dictionary& {
    return mousePageClassNamed(name)->deviceControllerCreationProperties();
  };
  EXPECT_EQ(props("XX_6B028Controller").getString(QBUISupportURLSuffix), "support-6b023-business") << "one for every variant";
  // The second argument is what comes back for a missing key, so getting "" proves that the key is
  // there and holds an empty string.
  EXPECT_EQ(props("XX_8C062Controller").getString(QBUISupportURLSuffix, "absent"), "") << "empty, not absent";
  EXPECT_FALSE(props("XX_44052Controller").contains(QBUISupportURLSuffix));
  EXPECT_EQ(props("XX_4406dCTRL").getString(QBUISupportURLSuffix), props("XX_4101BController").getString(QBUISupportURLSuffix));

  for (const auto& c : mousePageClasses()) {
    const ResolvedMousePage& p = c->page();
    // A page that sets no offset reads as 0, the default passed here, so the check covers every
    // class and not just those with the key.
    const double offset = c->deviceControllerCreationProperties().getReal(QBUIDeviceSSORestoreImageOffsetKey, 0);
    // The offset is inherited, so XX_6B01EController is held to -5 as a kind of
    // XX_6B012Controller. A new subclass of that page is expected to have -5 too, unless it is
    // given its own case here.
    const double expected = p.name == "XX_eb020CTRL"                                            ? -8
                            : p.isKindOf("XX_6B012Controller")                                  ? -5
                                                                                                : 0;
    EXPECT_EQ(offset, expected) << p.name;
  }
}

TEST_F(MousePageRegistry, CreationPropertiesAreBuiltOnce) {
  const MousePageClass* c = mousePageClassNamed("XX_6B025Controller");
  // Compares addresses, not contents. A second call must hand back the same object, so pointers
  // taken from it, like the one on the next line, stay good across later calls.
  EXPECT_EQ(&c->deviceControllerCreationProperties(), &c->deviceControllerCreationProperties());
  const plist::Dictionary* colours = c->deviceControllerCreationProperties().getDict(QBUIHotspotBorderColorKey);
  ASSERT_NE(colours, nullptr);
  EXPECT_EQ(colours->size(), 5u);
  EXPECT_EQ(colours->getString("0"), "#ffffff");
  EXPECT_EQ(colours->getString("2"), "#000000");
  // Entries 1 and 4 are held to each other and to not being white; the exact shade is left open.
  EXPECT_EQ(colours->getString("1"), colours->getString("4"));
  EXPECT_NE(colours->getString("1"), "#ffffff") << "grey 5";
  EXPECT_EQ(c->deviceControllerCreationProperties().getDict(QBUIDeviceSelectorImageScalingKey)->getReal("0"), 0.825);
}

TEST_F(MousePageRegistry, AnswersOfTheClassLayer) {
  struct Case {
    const char* name;
    // Three answers are possible: yes, no, and unset for pages that say nothing about it. Pages
    // that share a settings nib can still differ, as XX_6B012Controller has false and
    // XX_6B019Controller true.
    std::optional<bool> travex;
    bool bluetooth;
    const char* moreSettingsNib;
    const char* moreSettingsClass;
    bool swapBox;
  } const cases[] = {
      {"XX_8C069Controller", std::nullopt, false, "GenericMoreDeviceSettings", "MoreSettingsDeviceViewController", true},
      {"XX_4040Controller", std::nullopt, true, "GenericMoreDeviceSettings", "MoreSettingsDeviceViewController", false},
      {"XX_44058Controller", std::nullopt, true, "GenericMoreDeviceSettings", "MoreSettingsDeviceViewController", true},
      {"XX_2B02FController", false, true, "6B34E_DeviceMoreSettings", "MoreSettingsDeviceViewController", true},
      {"XX_6B013Controller", false, true, "6B025_DeviceMoreSettings", "MoreSettingsDeviceViewController", true},
      {"XX_6B012Controller", false, true, "6B012_DeviceMoreSettings", "X_6B012_MoreSettingsViewController", true},
      {"XX_6B019Controller", true, true, "6B012_DeviceMoreSettings", "X_6B012_MoreSettingsViewController", true},
      {"XX_6B01EController", false, true, "6B012_DeviceMoreSettings", "X_6B012_MoreSettingsViewController", true},
      {"XX_6B028Controller", true, true, "6B012_DeviceMoreSettings", "X_6B012_MoreSettingsViewController", true},
      {"XX_eb020CTRL", true, true, "eb020_DeviceMoreSettings", "MoreSettingsDeviceViewController", true},
      {"XX_44094Controller", std::nullopt, false, "GenericMoreDeviceSettings", "MoreSettingsDeviceViewController", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MousePageClass* pageClass = mousePageClassNamed(c.name);
    ASSERT_NE(pageClass, nullptr);
    // An empty optional equals only another empty one, so a page that answers false is not
    // mistaken for one that gives no answer.
    EXPECT_EQ(pageClass->page().travexSupported, c.travex);
    EXPECT_EQ(pageClass->isBluetoothSupported(), c.bluetooth);
    // No row expects "none", so a page that lost its nib name fails here.
    EXPECT_EQ(pageClass->moreSettingsNibName().value_or("none"), c.moreSettingsNib);
    EXPECT_EQ(pageClass->moreSettingsClass(), c.moreSettingsClass);
    EXPECT_EQ(pageClass->page().showSwapButtonsCheckbox, c.swapBox);
    EXPECT_EQ(pageClass->matchingPriority(), 1);
  }
}

// The map leads from a hotspot's tag to the id of the control it stands for, and the order lists
// the tags in the sequence they fade in. Tags need not start at 1: XX_4054Controller has tag 2
// alone.
TEST_F(MousePageRegistry, HotspotMapsAndFadeOrders) {
  using Map = std::map<std::int64_t, std::int64_t>;
  using Order = std::vector<std::int64_t>;
  // Five of the rows share this map but not its order. The 0x6B012, 0x6B017 and 0x6B01E pages go
  // 3, 1, 2, 4, 6, 5, while the 0x6B019 and 0x6B023 pages go from 1 to 6.
  const Map flagship = {{1, 0x52}, {2, 0xC4}, {3, 0xC3}, {4, 0xFF01}, {5, 0x53}, {6, 0x56}};
  struct Case {
    const char* name;
    Map map;
    Order order;
  } const cases[] = {
      {"XX_B011Controller", {{1, 1}, {2, 2}, {3, 3}}, {2, 3, 1}},
      {"XX_4054Controller", {{2, 0x52}}, {2}},
      {"XX_4040Controller", {{2, 0x52}}, {2}},
      {"XX_44050Controller", {{1, 0x56}, {2, 0x52}, {3, 0x53}, {4, 0xCC}}, {1, 2, 3, 4}},
      {"XX_1B014Controller", {{1, 0x56}, {2, 0x52}, {3, 0x53}, {4, 0xCC}}, {1, 2, 3, 4}},
      {"XX_1B016Controller", {{1, 0xCF}, {2, 0x52}, {3, 0xCE}, {4, 0xD0}}, {1, 2, 3, 4}},
      {"XX_6B012Controller", flagship, {3, 1, 2, 4, 6, 5}},
      {"XX_6B017Controller", flagship, {3, 1, 2, 4, 6, 5}},
      {"XX_6B01EController", flagship, {3, 1, 2, 4, 6, 5}},
      {"XX_6B019Controller", flagship, {1, 2, 3, 4, 5, 6}},
      {"XX_6B023Controller", flagship, {1, 2, 3, 4, 5, 6}},
      {"XX_2B030Controller", {{1, 0x52}, {2, 0x108}}, {1, 2}},
      {"XX_6B015Controller", {{1, 0x5B}, {2, 0x52}, {3, 0x5D}, {4, 0x56}, {5, 0x53}, {6, 0xD0}}, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(page(c.name).hotspotMap, c.map);
    EXPECT_EQ(page(c.name).hotspotOrder, c.order);
  }
  // Every order holds exactly the map's tags.
  for (const ResolvedMousePage& p : MousePageCatalogue::shared().pages()) {
    // Turning the order into a set drops sequence and repeats, leaving just which tags occur. A
    // page without hotspots passes with both sets empty.
    std::set<std::int64_t> ordered(p.hotspotOrder.begin(), p.hotspotOrder.end());
    std::set<std::int64_t> mapped;
    for (const auto& [tag, control] : p.hotspotMap) mapped.insert(tag);
    EXPECT_EQ(ordered, mapped) << p.name;
    // Catches a tag listed twice, which the sets would hide: an order of 1, 2, 2 gives the same
    // set as 1, 2 but has three entries against two.
    EXPECT_EQ(ordered.size(), p.hotspotOrder.size()) << p.name;
  }
}

// A page may have no UI properties at all, an empty dictionary, or a filled one, and the first two
// are kept apart: XX_B011Controller returns nothing, XX_8C069Controller an empty dictionary.
TEST_F(MousePageRegistry, UIPropertiesForTheGestureEditor) {
  EXPECT_FALSE(page("XX_B011Controller").uiPropertiesDictionary().has_value()) << "nil";
  ASSERT_TRUE(page("XX_8C069Controller").uiPropertiesDictionary().has_value());
  EXPECT_TRUE(page("XX_8C069Controller").uiPropertiesDictionary()->empty());

  // Any missing step, be it the properties, the indicator table or the id, ends in 0, 0. The inner
  // pointers lead into the local dictionary, so the two numbers are copied out before it goes.
  const auto indicator = [&](const char* name, std::uint32_t id) -> std::pair<std::int64_t, std::int64_t> {
    const auto ui = page(name).uiPropertiesDictionary();
    const plist::Dictionary* all = ui ? ui->getDict("mouseButtonIndicators") : nullptr;
    const plist::Dictionary* one = all ? all->getDict(std::to_string(id)) : nullptr;
    return one ? std::pair{one->getInteger("dx"), one->getInteger("dy")} : std::pair<std::int64_t, std::int64_t>{0, 0};
  };
  EXPECT_EQ(indicator("XX_6B012Controller", 10195), (std::pair<std::int64_t, std::int64_t>{-4, 74}));
  EXPECT_EQ(indicator("XX_6B012Controller", 20100), (std::pair<std::int64_t, std::int64_t>{0, 0})) << "lacking: 0";
  // The subclass has an entry for 20100 although its ancestor XX_6B012Controller, checked just
  // above, has none.
  EXPECT_EQ(indicator("XX_6B01EController", 20100), (std::pair<std::int64_t, std::int64_t>{20, 65}));
  EXPECT_EQ(indicator("XX_6B01BController", 20301), indicator("XX_6B013Controller", 20301));
  EXPECT_EQ(indicator("XX_44058Controller", 10082), (std::pair<std::int64_t, std::int64_t>{20, 20}));

  // A local help page is named in the row itself, so it comes out with no setting lookup passed
  // in.
  const auto ui = page("XX_6B01BController").uiPropertiesDictionary();
  EXPECT_EQ(ui->getString("mouseDiagramImageName"), "generic_mouse_diagram");
  EXPECT_EQ(ui->getString("learnMoreAboutGestures"), "local-generic-help-gestures");
  EXPECT_EQ(page("XX_6B013Controller").uiPropertiesDictionary()->getString("mouseDiagramImageName"),
            page("XX_6B025Controller").uiPropertiesDictionary()->getString("mouseDiagramImageName"))
      << "one shared diagram";

  // A web help page comes from its setting; unset, none.
  EXPECT_FALSE(page("XX_6B019Controller").uiPropertiesDictionary()->contains("learnMoreAboutGestures"));
  // The lookup puts the setting's name into the address it returns, so the check below shows which
  // setting the page asked for.
  const auto withAddress = page("XX_6B023Controller").uiPropertiesDictionary([](const std::string& setting) {
    return std::optional<std::string>("https://example.invalid/" + setting);
  });
  EXPECT_EQ(withAddress->getString("learnMoreAboutGestures"),
            "https://example.invalid/MousePageGettingStarted6B023");
  const auto sameFor6B028 = page("XX_6B028Controller").uiPropertiesDictionary([](const std::string& setting) {
    return std::optional<std::string>("https://example.invalid/" + setting);
  });
  // With the same lookup, equal addresses mean that both pages read the same setting.
  EXPECT_EQ(sameFor6B028->getString("learnMoreAboutGestures"), withAddress->getString("learnMoreAboutGestures"));
}

// These rules are plain functions, so no registry is needed. The refused ids sit next to the
// accepted ones, and 0x1B010 differs from 0xB010 only in a higher digit.
TEST(MousePageIdRules, SetsOfAcceptedIds) {
  for (std::uint32_t pid : {0xB010u, 0xB011u}) EXPECT_TRUE(acceptsB010Pair(pid)) << std::hex << pid;
  for (std::uint32_t pid : {0xB012u, 0xB00Fu, 0x1B010u, 0u}) EXPECT_FALSE(acceptsB010Pair(pid)) << std::hex << pid;
  for (std::uint32_t pid : {0x6B013u, 0x6B018u, 0x6B01Fu}) EXPECT_TRUE(accepts6B013Set(pid)) << std::hex << pid;
  // The set is three separate ids and not a range: 0x6B014, 0x6B017 and 0x6B019 lie between its
  // lowest and highest members and are still refused.
  for (std::uint32_t pid : {0x6B012u, 0x6B014u, 0x6B017u, 0x6B019u, 0x6B020u, 0u, 0xFFFFFFFFu})
    EXPECT_FALSE(accepts6B013Set(pid)) << std::hex << pid;
  // The count includes the plain name, which stands for variant 0. The suffix is the variant
  // number in four hex digits, so a count of 17 ends with variant 16, written 0x0010.
  EXPECT_EQ(suffixedVariants("a", 3), (std::vector<std::string>{"a", "a_0x0001", "a_0x0002"}));
  EXPECT_EQ(suffixedVariants("a", 17).back(), "a_0x0010");
}

}  // namespace
}  // namespace prefpane::mousepages
