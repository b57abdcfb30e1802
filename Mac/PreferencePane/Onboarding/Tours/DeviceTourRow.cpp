/*
 * Holds the constant rows that set the tours apart, finds a row by class name or model id, and
 * turns a row plus an extended id into a picture's resource name. The rows live for the whole
 * program, so the pointers and references handed out stay valid and may be compared by address.
 * The dial keyboard's row sits outside the searched table: neither lookup returns it, and it is
 * reached through dialTourRow alone.
 */
#include "Mac/PreferencePane/Onboarding/Tours/DeviceTourRow.h"

#include <cstdio>
#include <iterator>

namespace onboarder::tours {

namespace {

using PI = PictureIndex;
using SN = SearchingName;

// Values are matched to the fields of DeviceTourRow by position, so a field added or moved in the
// struct needs the same change in every row. Sibling models share page sets and pictures: the
// first row has its own class and session tag but takes its page set and picture from 6b025.
constexpr DeviceTourRow kRows[] = {
    {"X_2b02dOnboardingViewController", 0x2B02D, "XX_2B02DController", "XX_6b025Onboarding", "2b02d_OB_SESSION",
     "XX_device_0x0006b025_top_0x%04X", PI::kExtendedId, SN::kFixed, "Tolvik", "tolvik", false, false, std::nullopt,
     false,
     0x2B02D, ListIcon::kPlain, false, "2b02d_TROUBLESHOOTING"},
    {"X_6b028OnboardingViewController", 0x6B028, "XX_6B028Controller", "XX_6b023Onboarding", "6b028_OB_SESSION",
     "XX_device_0x0006b023_persp_0x%04X", PI::kExtendedId, SN::kFixed, "Pembrit BLE Pro", "pembrit ble pro", true,
     false, std::nullopt, false,
     0x2B028, ListIcon::kPlain, false, "6b028_TROUBLESHOOTING"},
    {"X_6b01dOnboardingViewController", 0x6B01D, "XX_6b01dCTRL", "XX_6b01dOnboarding", "6b01d_OB_SESSION",
     "XX_6b01d_persp", PI::kNone, SN::kConnectedDevice, nullptr, "Selbrin", false, true, std::nullopt, false,
     0x6B01D, ListIcon::kPlain, true, "6b01d_TROUBLESHOOTING"},
    {"X_6b025OnboardingViewController", 0x6B025, "XX_6B025Controller", "XX_6b025Onboarding", "6b025_OB_SESSION",
     "XX_device_0x0006b025_top_0x%04X", PI::kExtendedId, SN::kFixed, "Tolvik", "tolvik", false, false, std::nullopt,
     false,
     0x6B025, ListIcon::kPlain, true, "6b025_TROUBLESHOOTING"},
    {"X_2B030OnboardingViewController", 0x2B030, "XX_2B030Controller", "XX_2B030Onboarding", "2B030_OB_SESSION",
     "XX_device_2B030_top_0x%04X", PI::kColourRuleA, SN::kConnectedDevice, nullptr, "nuvrel", true, true, 4.0, false,
     0x2B030, ListIcon::kDarkenedWhenGreyed, true, "2B030_TROUBLESHOOTING"},
    {"X_6b023OnboardingViewController", 0x6B023, "XX_6B023Controller", "XX_6b023Onboarding", "6B023_OB_SESSION",
     "XX_device_0x0006b023_persp_0x%04X", PI::kExtendedId, SN::kFixed, "Pembrit", "pembrit", true, false,
     std::nullopt, false,
     0x6B023, ListIcon::kPlain, true, "6b023_TROUBLESHOOTING"},
    {"X_2b365OnboardingViewController", 0x2B365, "XX_2B365Controller", "XX_2b365Onboarding", "2b365_OB_SESSION",
     "XX_2B365_0x%04X", PI::kColourRuleB, SN::kConnectedDevice, nullptr, "Vorsel", false, true, 4.0, true,
     0x2B365, ListIcon::kTintedDarkenedWhenGreyed, true, "2b365_TROUBLESHOOTING"},
};

// The searching name is kFixed while fixedName is null, so kFixed alone does not promise a name.
constexpr DeviceTourRow kDialRow = {
    kVantorTourClassName, kVantorModelId, "XX_6b350CTRL", "VantorOnboarding", kVantorSessionTag, kVantorPicture,
    PI::kNone, SN::kFixed, nullptr, "", false, false, std::nullopt, false,
    kVantorModelId, ListIcon::kPlain, true, "VANTOR_TROUBLESHOOTING"};

}  // namespace

const DeviceTourRow& dialTourRow() { return kDialRow; }

// Compares addresses, not contents: a copy of the dial row would count as a device row, so rows
// must be passed on by reference.
bool isDialTour(const DeviceTourRow& row) { return &row == &kDialRow; }

// The count is optional and covers the searched table, without the dial row.
const DeviceTourRow* deviceTourRows(std::size_t* count) {
  if (count) *count = std::size(kRows);
  return kRows;
}

// The match is exact and case-sensitive, and the class names mix "2b" and "2B".
const DeviceTourRow* deviceTourRowForClassName(const std::string& className) {
  for (const DeviceTourRow& row : kRows)
    if (className == row.className) return &row;
  return nullptr;
}

// Gives null for kVantorModelId too, so a caller has to test for the dial keyboard itself, as
// makeGuidedTour does.
const DeviceTourRow* deviceTourRowForModelId(std::uint32_t modelId) {
  for (const DeviceTourRow& row : kRows)
    if (row.modelId == modelId) return &row;
  return nullptr;
}

// The result stays within 0 to 2: 2 gives 2, 3 gives 0, 5 gives 2.
std::uint32_t colourIndexRuleA(std::uint32_t extendedId) { return extendedId <= 2 ? extendedId : extendedId % 3; }

// Unlike rule A this can exceed 2: 127 gives 1, 128 gives 0, 133 gives 5 and 255 gives 127.
std::uint32_t colourIndexRuleB(std::uint32_t extendedId) {
  if (extendedId <= 2) return extendedId;
  if (extendedId < 128) return extendedId % 3;
  return extendedId & 0x7F;
}

std::string devicePictureName(const DeviceTourRow& row, std::uint32_t extendedId) {
  std::uint32_t index = 0;
  switch (row.pictureIndex) {
    case PictureIndex::kNone:
      // Returned without formatting, because a kNone pattern has no place for a number.
      return row.picturePattern;
    case PictureIndex::kExtendedId:
      index = extendedId;
      break;
    case PictureIndex::kColourRuleA:
      index = colourIndexRuleA(extendedId);
      break;
    case PictureIndex::kColourRuleB:
      index = colourIndexRuleB(extendedId);
      break;
  }
  // The pattern must hold exactly one unsigned conversion. With "0x%04X" an index of 5 ends the
  // name in "0x0005"; a name over 95 characters would be cut off.
  char name[96];
  std::snprintf(name, sizeof name, row.picturePattern, index);
  return name;
}

}  // namespace onboarder::tours
