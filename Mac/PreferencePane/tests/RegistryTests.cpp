// The page registry on synthetic page classes: look-ups by product id and by product id
// and device type in registration order, priorities, resources by variant, and pages made
// for the id asked for.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/Pages/ControllerClassesFactory.h"
#include "Mac/PreferencePane/Pages/FixedPageClass.h"
#include "Mac/PreferencePane/PrefsPane.h"
#include "Mac/PreferencePane/PrefsPanePages.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"

namespace prefpane {
namespace {

// Builds a resource that differs by variant: the key is the variant number as text, the value a
// picture name.
plist::Dictionary variants(std::initializer_list<std::pair<const char*, const char*>> entries) {
  plist::Dictionary d;
  for (const auto& [key, value] : entries) d.set(key, plist::Value(std::string(value)));
  return d;
}

// The ids in a class's description are those it accepts; the id given at registration is the place
// it stands under. The fixture makes the two differ on purpose: Keyboard stands only under 0xB330,
// yet look-ups for 0xB33C and 0x1B33D must find it too.
class Registry : public ::testing::Test {
 protected:
  Registry() {
    plist::Dictionary images;
    images.set(QBUIDeviceNibNameKey, plist::Value(std::string("KeyboardNib")));
    images.set(QBUIDeviceMainImageNameKey, plist::Value(variants({{"0", "a"}, {"2", "b"}})));
    keyboard = std::make_unique<FixedPageClass>(
        FixedPageClass::Description{"Keyboard", {0xB330, 0xB33C, 0x1B33D}, {0}, 1, images, {}});
    mouseOrKeyboard = std::make_unique<FixedPageClass>(
        FixedPageClass::Description{"MouseOrKeyboard", {0x6B023}, {0, 3}, 1, {}, {}});
    trackball = std::make_unique<FixedPageClass>(FixedPageClass::Description{"Trackball", {0x2B02F}, {5}, 1, {}, {}});
    // With an empty type list Generic is not tied to a device type, so it competes with Specific
    // for type 3 and is the sole candidate for type 0.
    generic = std::make_unique<FixedPageClass>(FixedPageClass::Description{"Generic", {0x4A91}, {}, 2, {}, {}});
    specific = std::make_unique<FixedPageClass>(FixedPageClass::Description{"Specific", {0x4A91}, {3}, 1, {}, {}});
    twin = std::make_unique<FixedPageClass>(FixedPageClass::Description{"Twin", {0x4A91}, {3}, 1, {}, {}});
    several = std::make_unique<FixedPageClass>(
        FixedPageClass::Description{"Several", {0x6B013, 0x6B018, 0x6B01F}, {3}, 1, {}, {}});
    unregistered = std::make_unique<FixedPageClass>(FixedPageClass::Description{"Unregistered", {0x9999}, {}, 1, {}, {}});

    // No synthetic class accepts 0x0 or 0x1; the cases for those ids expect the pane's own pages.
    registerPageControllers(pages);
    pages.registerViewControllerForPid(*keyboard, 0xB330);
    pages.registerViewControllerForPid(*mouseOrKeyboard, 0x6B023);
    pages.registerViewControllerForPid(*trackball, 0x2B02F);
    pages.registerViewControllerForPid(*generic, 0x4A90);  // accepts 0x4A91 without standing under it
    pages.registerViewControllerForPid(*specific, 0x4A91);
    // Twin equals Specific in ids, type and priority, and stands after it under an id it does not
    // itself accept, so a tie has to be settled by order.
    pages.registerViewControllerForPid(*twin, 0x4A92);
    pages.registerViewControllerForPid(*several, 0x6B013);
    pages.registerViewControllerForPid(*several, 0x6B018);
  }

  ControllerClassesFactory pages;
  std::unique_ptr<FixedPageClass> keyboard, mouseOrKeyboard, trackball, generic, specific, twin, several, unregistered;
};

// Both id and type must be accepted before priority counts. For 0x4A91 with type 0, Specific and
// Twin drop out because they take type 3 alone, and Generic is found despite its priority of 2.
// For 0x6B023 with type 5 the id fits but the type does not, so the result is null.
TEST_F(Registry, LooksUpByProductIdAndDeviceTypeWithTheLowestPriorityWinning) {
  struct Case {
    std::uint32_t pid;
    std::int32_t type;
    const char* expected;  // null: no class
  } cases[] = {
      {0xB330, 0, "Keyboard"},  {0xB33C, 0, "Keyboard"},        {0x1B33D, 0, "Keyboard"},
      {0xB330, 3, nullptr},     {0x6B023, 0, "MouseOrKeyboard"}, {0x6B023, 3, "MouseOrKeyboard"},
      {0x6B023, 5, nullptr},    {0x2B02F, 5, "Trackball"},       {0x2B02F, 3, nullptr},
      {0x4A91, 3, "Specific"},  // priority 2 met first, then 1: the 1 wins; the equal twin comes later
      {0x4A91, 0, "Generic"},   {0x0, 4, "NoDevicesConnectedController"},
      {0x1, 0, "DeviceSelectorController"}, {0x7777, 3, nullptr},
  };
  for (const Case& c : cases) {
    const ControllerClass* found = pages.classForPidWithDeviceType(c.pid, c.type);
    SCOPED_TRACE(::testing::Message() << std::hex << c.pid << " type " << std::dec << c.type);
    // The null cases are split off because the other branch reads the found class's name. In both
    // branches the yes-or-no query has to agree with the look-up.
    if (!c.expected) {
      EXPECT_EQ(found, nullptr);
      EXPECT_FALSE(pages.isSupportedPidWithDeviceType(c.pid, c.type));
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_STREQ(found->name(), c.expected);
      EXPECT_TRUE(pages.isSupportedPidWithDeviceType(c.pid, c.type));
    }
  }
  // Without the device type: the first class met that accepts the id.
  ASSERT_NE(pages.classForPid(0x4A91), nullptr);
  // Priority plays no part here: Generic, standing under 0x4A90, is met before Specific and is
  // returned, though it loses to Specific when type 3 is given.
  EXPECT_STREQ(pages.classForPid(0x4A91)->name(), "Generic");
}

TEST_F(Registry, ProductIdFromClassIsTheFirstRegisteredIdOrZero) {
  EXPECT_EQ(pages.productIdFromClass(*keyboard), 0xB330u);
  EXPECT_EQ(pages.productIdFromClass(*several), 0x6B013u);
  // Accepting an id is not enough: Unregistered lists 0x9999 but stands under nothing, so it
  // yields 0.
  EXPECT_EQ(pages.productIdFromClass(*unregistered), 0u);
  // Here 0 is the page's own id, so a zero result alone does not tell an unregistered class from
  // this one.
  EXPECT_EQ(pages.productIdFromClass(*pages.classForPid(kNoDevicesConnectedViewPid)), 0u);
  EXPECT_EQ(pages.productIdFromClass(*pages.classForPid(kDeviceSelectorViewPid)), 1u);
}

TEST_F(Registry, ResourcesFollowTheVariantWithEntryZeroAsDefault) {
  // Variant 2 has its own entry, "b"; variant 5 has none and falls back to entry "0", giving "a".
  EXPECT_EQ(pages.resourceWithKeyForPidForExtendedModelIdWithDeviceType(QBUIDeviceMainImageNameKey, 0xB330, 2, 0),
            plist::Value(std::string("b")));
  EXPECT_EQ(pages.resourceWithKeyForPidForExtendedModelIdWithDeviceType(QBUIDeviceMainImageNameKey, 0xB330, 5, 0),
            plist::Value(std::string("a")));
  EXPECT_EQ(pages.resourceWithKeyForPidForExtendedModelId(QBUIDeviceMainImageNameKey, 0x1B33D, 5),
            plist::Value(std::string("a")));
  // Variant 2 exists, but Keyboard takes type 0 only, so type 3 finds no class to ask.
  EXPECT_FALSE(pages.resourceWithKeyForPidForExtendedModelIdWithDeviceType(QBUIDeviceMainImageNameKey, 0xB330, 2, 3))
      << "no class for the type";
  EXPECT_FALSE(pages.resourceWithKeyForPidForExtendedModelIdWithDeviceType(QBUIHotspotColorKey, 0xB330, 0, 0));
  EXPECT_FALSE(pages.resourceWithKeyForPidForExtendedModelId("", 0xB330, 0));
}

TEST_F(Registry, APageIsMadeWithItsClassNibForTheIdAskedFor) {
  testing::NoAgentLink noAgent;
  // 0x6B018 is the second id Several stands under, so a page that took its class's first id would
  // report 0x6B013 and fail.
  auto page = pages.createControllerFromPidWithDeviceTypeWithDeviceModel(0x6B018, 3, nullptr, noAgent.services);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->modelId(), 0x6B018u);
  EXPECT_EQ(&page->pageClass(), several.get());
  EXPECT_EQ(&page->agentLink(), &noAgent.link) << "the page reaches the agent through the link it was made with";
  auto keyboardPage = pages.createControllerFromPidWithDeviceTypeWithDeviceModel(0xB33C, 0, nullptr, noAgent.services);
  ASSERT_NE(keyboardPage, nullptr);
  EXPECT_EQ(keyboardPage->nibName(), "KeyboardNib");
  EXPECT_EQ(pages.createControllerFromPidWithDeviceTypeWithDeviceModel(0xB33C, 3, nullptr, noAgent.services), nullptr);
}

TEST_F(Registry, ALaterRegistrationOfAnIdReplacesTheEarlierInItsPlace) {
  FixedPageClass replacement({"Replacement", {0xB330}, {0}, 1, {}, {}});
  pages.registerViewControllerForPid(replacement, 0xB330);
  EXPECT_STREQ(pages.classForPidWithDeviceType(0xB330, 0)->name(), "Replacement");
  EXPECT_EQ(pages.productIdFromClass(*keyboard), 0u);
  // 0xB33C was reachable only through Keyboard's place under 0xB330. Replacement took that place
  // and accepts just 0xB330, so 0xB33C now has no class.
  EXPECT_EQ(pages.classForPidWithDeviceType(0xB33C, 0), nullptr) << "the old class no longer stands anywhere";
}

}  // namespace
}  // namespace prefpane
