#pragma once
// The view of a mouse page, made from its catalogue row as its layout would hold it: the
// tab row over the tab view and the side picture; on the buttons tab the device picture
// with a hotspot per tag, the top and side assignment labels, the swap check box and the
// swapped-buttons picture, and the application-specific settings button; on the point and
// scroll tab a row per control the page writes (its caption, then the control: sliders
// 0-100, popups) from the lock switch's row down, clear of the side picture and of the
// page's buttons below, and, where the page has one, the switch of an application's own
// point-and-scroll settings;
// on pages of the shared base the cross-computer view on the third tab and the restore,
// more-settings and learn-more buttons.

#include <QLabel>
#include <QPointer>
#include <QSlider>

#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"
#include "Mac/PreferencePane/MousePages/MousePageCatalogue.h"
#include "Mac/PreferencePane/Pages/MouseWithHotspotsBaseController.h"
#include "Mac/PreferencePane/Resources/PictureScript/DevicePictureGeometry.h"

namespace prefpane {
class PMouseSharedBaseController;
class PMouseSharedBaseControllerWithColvet;
}

namespace prefpane::mousepages {

// The point-and-scroll controls a page has: those whose settings it writes.
struct PointScrollControls {
  bool scrollDirection = true;
  bool thumbWheelDirection = false;  // "horizontalDirectionNatural"
  bool scrollingSpeed = true;
  bool pivexThreshold = false;       // "pivexAutoDisengage"
  bool pivex = false;
  bool smoothScrolling = false;
  bool thumbwheelSensitivity = false;
  bool pivexWheelMode = false;
  bool virtualHorizontalScroll = false;
  bool scrollForce = false;          // "currentTunableTorque"
};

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
  // The captions of the point-and-scroll controls, each beside its control.
  QPointer<QLabel> pointerSpeedLabel;
  QPointer<QLabel> scrollingSpeedLabel;
  QPointer<QLabel> scrollDirectionLabel;
  QPointer<QLabel> smoothScrollingLabel;
  QPointer<QLabel> pivexLabel;
  QPointer<QLabel> pivexSensitivityLabel;
  QPointer<QLabel> fixedScrollWheelModeLabel;
  QPointer<QLabel> thumbwheelDirectionLabel;
  QPointer<QLabel> thumbwheelSpeedLabel;
  QPointer<QLabel> horizontalScrollLabel;
  QPointer<QLabel> scrollForceLabel;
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
  // The side picture's size; smaller, in its proportions, where a place of it lies so near
  // the page's right edge that it would reach past it.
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

  // The point-and-scroll tab's rows: the first row's top, the rows' pitch, where the
  // captions and the controls begin and how wide they are; the rows end above the page's
  // buttons and left of the side picture's nearest place on that tab.
  static constexpr int kFirstRowTop = 40;
  static constexpr int kRowPitch = 32;
  static constexpr int kRowHeight = 24;
  static constexpr int kCaptionLeft = 20;
  static constexpr int kCaptionWidth = 190;
  static constexpr int kControlLeft = 220;
  static constexpr int kSliderWidth = 300;
  static constexpr int kPopupWidth = 240;
  static constexpr int kLinkWidth = 110;

  // Builds the view and sets the page's and `outlets`' outlets; `shared` is the page when
  // it is on the shared base (three tabs), else null; a linked-pair page also gets its
  // group buttons, information button and arrows. The point-and-scroll tab holds
  // `controls`, each with its caption.
  static QWidget* build(MouseWithHotspotsBaseController& page, PMouseSharedBaseController* shared,
                        const ResolvedMousePage& row, const PointScrollControls& controls, MousePageOutlets& outlets);
};

}  // namespace prefpane::mousepages
