#pragma once
// The onboarding host: finds the package of a device model, of a feature or of a plug-in,
// loads it into its web view with a query (after "#": os, locale and the device) that the
// page reads, carries out the page's commands and decides how the presentation closes:
// through its sheet (OnboarderSheet) when it has one, else through its delegate (a guided
// tour that shows the view itself). Opening, closing and completion go to analytics.
//
// Main thread.

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Mac/Common/FoundationAdditions/Bytes.h"
#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/Resources/Bundle.h"
#include "Mac/Onboarder/MakerWebDomains.h"
#include "Mac/Onboarder/OnboarderSheet.h"
#include "Mac/Onboarder/OnboardingReport.h"
#include "Mac/Onboarder/QBOnboarderBrowser.h"
#include "Platform/runloop/RunLoop.h"

namespace onboarder {

class QBOnboarderCore;

// Navigation hints of a closing presentation.
enum NavigationHint : std::int32_t { kNavigationHintClose = 0, kNavigationHintProceed = 1, kNavigationHintBack = 2 };

class QBOnboarderCoreDelegate {
 public:
  virtual ~QBOnboarderCoreDelegate() = default;
  virtual void onboarderReadyForDisplay(QBOnboarderCore& core) = 0;
  virtual void closeOnboarder(QBOnboarderCore& core) = 0;
  virtual void closeOnboarderHint(QBOnboarderCore& core, std::int32_t hint) = 0;
};

class QBOnboarderCore : public QBOnboarderJavascriptDelegate {
 public:
  static constexpr std::uint32_t kGenericModelId = 0x6B019;

  // A connected device as the query names it.
  struct Device {
    std::int32_t deviceType = 0;  // 0 keyboard, 3 mouse, 5 trackball, ...
    std::string name;
  };
  struct Context {
    corv::Bundle mainBundle;                  // the host application's resources
    // The program's configured resource key; none where none is configured (then only
    // plain files are served).
    std::optional<corv::Bytes> resourceKey;
    MakerWebDomains domains;
    std::function<bool(const QUrl&)> openLink;                     // required: the program's link opener
    std::function<void(const OnboardingReport&)> analytics;        // none: not reported
    std::function<std::optional<Device>(std::uint32_t)> findDevice;  // the connected devices
    std::function<corv::Locale()> locale;                          // required: the program's texts' locale
    runloop::RunLoop* loop = nullptr;                              // required: the loop the host runs on
  };

  // A context without its link opener, locale or loop is refused (std::invalid_argument).

  static std::unique_ptr<QBOnboarderCore> core(Context context);
  explicit QBOnboarderCore(Context context);
  ~QBOnboarderCore() override;

  QWidget* view() const { return view_; }
  QBOnboarderBrowser* browser() const { return browser_; }

  void setOnboarder(OnboarderSheet* onboarder) { onboarder_ = onboarder; }
  OnboarderSheet* onboarder() const { return onboarder_; }
  void setDelegate(QBOnboarderCoreDelegate* delegate) { delegate_ = delegate; }
  QWidget* parent() const { return parent_; }
  bool completed() const { return completed_; }
  std::uint64_t model() const { return model_; }
  std::uint64_t extended() const { return extended_; }
  std::uint64_t feature() const { return feature_; }

  // Every non-zero model has a presentation, and every feature 1 to 4 (no file is looked at).
  static bool presentationExistsForModelIdExtendedId(std::uint32_t model, std::uint32_t extended);
  static bool presentationExistsForFeature(std::int32_t feature);

  bool openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelId(std::uint32_t model,
                                                                               std::uint32_t extended,
                                                                               QWidget* window, bool fallBack);
  virtual bool openForFeatureOfModelIdExtendedIdInParentWindow(std::int32_t feature, std::uint32_t model,
                                                       std::uint32_t extended, QWidget* window);
  bool openForFeatureInParentWindow(std::int32_t feature, QWidget* window) {
    return openForFeatureOfModelIdExtendedIdInParentWindow(feature, kGenericModelId, 0, window);
  }
  bool openForPluginInParentWindow(const std::string& identifier, QWidget* window);
  bool openForPluginPackageInParentWindowWithMouseParam(const std::filesystem::path& folder, QWidget* window,
                                                        const std::optional<std::string>& mouseParam);
  bool openForPackageInParentWindowWithDeviceParam(const std::filesystem::path& folder, QWidget* window,
                                                   const std::optional<std::string>& deviceParam);

  // The device part of the query for a connected keyboard, mouse or trackball; none else.
  std::optional<std::string> getDeviceParamForExtendedModelId(std::uint32_t model, std::uint32_t extended) const;

  bool processCommandFromOnboardingHTML(const std::string& command) {
    return processCommandFromOnboardingHTMLWithParameters(command, std::nullopt);
  }
  bool processCommandFromOnboardingHTMLWithParameters(const std::string& command,
                                                      const std::optional<plist::Value>& parameters) override;
  // Escape.
  void cancelOperation();

  // Loads a package into a new preloader window; `done` runs when its page has loaded (at
  // each later finished load too). False when the input or the package is missing.
  virtual bool preloadForFeatureOfModelIdExtendedIdDone(std::int32_t feature, std::uint32_t model, std::uint32_t extended,
                                                std::function<void()> done);
  bool preloadForFeatureDone(std::int32_t feature, std::function<void()> done) {
    return preloadForFeatureOfModelIdExtendedIdDone(feature, kGenericModelId, 0, std::move(done));
  }
  bool preloadForDeviceExtendedIdFallBackToAnythingWithSameModelIdDone(std::uint32_t model, std::uint32_t extended,
                                                                       bool fallBack, std::function<void()> done);
  // Moves the preloaded presentation into the window's content; false without a window.
  virtual bool movePreloadedPresentationToParentWindow(QWidget* window);
  QWidget* preloader() const;

  // The debounced "finished" of the web view.
  void webViewDidFinishLoad();

  // The page address last loaded (for the logs and the tests).
  const QUrl& loadedURL() const { return loadedURL_; }

 private:
  void closeWithHint(std::int32_t hint, const std::string& command);
  void report(OnboardingReport::Step step);
  bool navigate(const std::optional<plist::Value>& parameters);
  bool setParentWindow(QWidget* window);
  // A new preloader window, holding the view.
  void makePreloader();
  bool preloadPackage(const std::filesystem::path& folder, std::uint32_t model, std::uint32_t extended,
                      std::uint64_t feature, std::function<void()> done);
  // The device package's folder for a model, with the variant-0 fallback; none when missing.
  std::optional<std::filesystem::path> devicePackageFolder(std::uint32_t model, std::uint32_t& extended,
                                                          bool fallBack) const;
  corv::Locale currentLocale() const;

  Context context_;
  QPointer<QWidget> view_;
  QPointer<QBOnboarderBrowser> browser_;
  OnboarderSheet* onboarder_ = nullptr;
  QBOnboarderCoreDelegate* delegate_ = nullptr;
  QPointer<QWidget> parent_;
  bool completed_ = false;
  std::uint64_t model_ = 0;
  std::uint64_t extended_ = 0;
  std::uint64_t feature_ = 0;
  QUrl loadedURL_;
  std::unique_ptr<QWidget> preloader_;
  std::function<void()> preloadComplete_;
};

// The analytics names of features and plug-ins.
std::string featureAnalyticsName(std::uint64_t feature);
std::string pluginAnalyticsName(const std::string& identifier);

}  // namespace onboarder
