#pragma once
// The view of a mouse page, made from its catalogue row as its layout would hold it: the
// tab row over the tab view and the side picture; on the buttons tab the device picture
// with a hotspot per tag, the top and side assignment labels, the swap check box and the
// swapped-buttons picture, and the application-specific settings button; on the point and
// scroll tab the speed sliders (0-100), the scroll-direction and smooth-scrolling popups and,
// where the page has one, the switch of an application's own point-and-scroll settings;
// on pages of the shared base the cross-computer view on the third tab and the restore,
// more-settings and learn-more buttons.

#include <QLabel>
#include <QPointer>
#include <QSlider>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"
#include "Mac/PreferencePane/MousePages/MousePageCatalogue.h"
#include "Mac/PreferencePane/Pages/DevicePictureGeometry.h"
#include "Mac/PreferencePane/Pages/MouseWithHotspotsBaseController.h"

namespace prefpane {
class PMouseSharedBaseController;
class PMouseSharedBaseControllerWithColvet;
}

namespace prefpane::mousepages {

struct MousePageOutlets {
  QPointer<QLabel> labelAssignmentTopViewOutlet;
  QPointer<QLabel> labelAssignmentSideViewOutlet;
  QPointer<CorvaneRoundedButtonView> appSpecificSettingsButtonOutlet;
  // The wheel controls of the flagship and newest pages (point and scroll tab).
  QPointer<CorvanePopupButtonView> thumbWheelDirectionIndexOutlet;
  QPointer<CorvanePopupButtonView> pivexIndexOutlet;
  QPointer<CorvanePopupButtonView> defaultWheelModeOutlet;
  QPointer<CorvanePopupButtonView> virtualHorizontalScrollPopupButtonOutlet;
  QPointer<QSlider> pivexThresholdOutlet;
  QPointer<QSlider> thumbwheelSensitivityOutlet;
  QPointer<QSlider> scrollForceSliderOutlet;
  // Whether the fixed wheel mode is in effect, under its popup.
  QPointer<QLabel> defaultWheelModeExplanation;
  // The Pivex pages' link to the device's support page.
  QPointer<CorvaneRoundedButtonView> learnMoreAboutPivexButton;
  // The switch of an application's own point-and-scroll settings and its label.
  QPointer<QBUIThumbSwitch> enableAppSpecificPointScrollSettingsButton;
  QPointer<QLabel> enableAppSpecificPointScrollSettingsLabel;
};

class MousePageView {
 public:
  static constexpr int kWidth = 900;
  static constexpr int kHeight = 520;
  static constexpr int kHotspotSize = 36;
  // Where the device picture lies on the buttons tab: at the side picture's place for
  // tab 0, which it covers there (it fades out on the other tabs, where the side picture
  // moves on).
  static QRect pictureFrame(const ResolvedMousePage& row);
  static constexpr QSize kPictureSize{300, 400};
  static constexpr int kPictureTop = 20;
  static constexpr QSize kSidePictureSize{225, 300};

  // The built-in hotspot rectangle of the n-th tag (0-based) of a page, over the picture,
  // for a page whose layout record is missing.
  static QRect hotspotRect(std::size_t index);
  // The hotspot of a tag and a named frame, from the record where it has them (moved
  // from the picture's points into the buttons tab), else the built-in place.
  static QRect hotspotFromRecord(const DevicePictureGeometry* record, QRect picture, std::int64_t tag);
  static QRect frameFromRecord(const DevicePictureGeometry* record, QRect picture, const char* name, QRect builtIn);

  // The tags of the Fn-gesture arrows (up, down, left, right) of the linked-pair pages.
  static constexpr std::int64_t kFirstArrowTag = 7;

  // Builds the view and sets the page's and `outlets`' outlets; `shared` is the page when
  // it is on the shared base (three tabs), else null; a linked-pair page also gets its
  // group buttons, information button and arrows.
  static QWidget* build(MouseWithHotspotsBaseController& page, PMouseSharedBaseController* shared,
                        const ResolvedMousePage& row, MousePageOutlets& outlets);
};

}  // namespace prefpane::mousepages
