#include "Mac/Onboarder/QBOnboarderCore.h"

#include "Mac/Onboarder/WebEngineSandbox.h"

#include <QShortcut>
#include <QStackedLayout>
#include <QUuid>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "Mac/Common/FoundationAdditions/NSBundle+PackageResources.h"
#include "Mac/Common/FoundationAdditions/NSLocale+CorvaneAdditions.h"
#include "Mac/Common/FoundationAdditions/NSURL+CorvaneAdditions.h"
#include "Mac/Common/FoundationAdditions/Utf8.h"
#include "Mac/Common/Resources/EncipheredTwin.h"
#include "Mac/Onboarder/QBOnboarderBrowserBacking.h"
#include "Mac/Onboarder/QBOnboardingPreloader.h"
#include "Mac/Onboarder/ViewFillsParent.h"
#include "Mac/PaneLog/PaneLog.h"

namespace onboarder {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "Untagged";

enum Command { kNavigate = 1, kClose = 2, kProceed = 3, kBack = 4, kDone = 5 };
constexpr struct {
  const char* name;
  Command number;
} kCommands[] = {{"navigate", kNavigate}, {"close", kClose}, {"proceed", kProceed}, {"back", kBack}, {"done", kDone}};

constexpr struct {
  std::uint64_t number;
  const char* analyticsName;
} kFeatures[] = {{1, "travex"}, {2, "colvet"}, {3, "travexdisabled"}, {4, "sso"}};
constexpr std::uint64_t kSSOFeature = 4;

constexpr struct {
  const char* identifier;
  const char* analyticsName;
} kPlugins[] = {
    {"190ff3c4-36ad-41e6-a0b7-47c25f182ece", "teams"},       {"26f0bda7-7562-4c58-8a25-ddb00e9ebabd", "chrome"},
    {"26f0bda7-a891-4843-aaad-6fbe1d145f0c", "safari"},      {"26f0bda7-f03f-4e6e-a862-fe90c126ed84", "firefox"},
    {"3a1386c9-926f-4e5a-97b9-7d500db06f51", "zoom"},        {"5a41d08c-ea91-4958-8543-8721072c6924", "premierepro"},
    {"74350dfc-af50-4c6d-a794-713241725690", "illustrator"}, {"847b44c9-a9c5-45f7-927a-a6e1960ad317", "indesign"},
    {"b230b36c-c624-40e3-a120-5486fdf4df0e", "photoshop"},   {"c2bc3dda-9b95-4c59-a3e7-3c3c82c4e372", "wechat"},
    {"e9710460-cf66-49a2-80ed-5ee8a1b267e5", "lightroom"},
};

// A device value in the query: percent-encoded, so that "&", "#" and "%" in a name stay
// part of it.
std::string encoded(const std::string& value) {
  return QUrl::toPercentEncoding(QString::fromStdString(value)).toStdString();
}

std::string uniqueness() { return QUuid::createUuid().toString(QUuid::Id128).toUpper().toStdString(); }

// "localization-en.js" -> "en"; none without "localization-".
std::optional<std::string> localeOfScript(const fs::path& script) {
  const std::string stem = script.stem().string();
  const std::string marker = "localization-";
  auto at = stem.rfind(marker);
  if (at == std::string::npos || at + marker.size() >= stem.size()) return std::nullopt;
  return stem.substr(at + marker.size());
}

bool existsAt(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

QUrl pageURL(const QUrl& root, const std::string& page, const std::string& query, const std::string& fragment) {
  QUrl url = root.resolved(QUrl(QString::fromStdString(page)));
  url.setQuery(QString::fromStdString(query));
  url.setFragment(QString::fromStdString(fragment), QUrl::TolerantMode);
  return url;
}

}  // namespace

std::string featureAnalyticsName(std::uint64_t feature) {
  for (const auto& row : kFeatures)
    if (row.number == feature) return row.analyticsName;
  return "unknown_feature";
}

std::string pluginAnalyticsName(const std::string& identifier) {
  for (const auto& row : kPlugins)
    if (identifier == row.identifier) return row.analyticsName;
  return "unknown";
}

std::unique_ptr<QBOnboarderCore> QBOnboarderCore::core(Context context) {
  // The engine would end the process: no web view, and no presentation.
  if (const std::string why = WebEngineSandbox::refusal(); !why.empty()) {
    static bool told = false;
    if (!told) prefpane::paneLog(kTag, 0, "-- no onboarding presentations: %s", why.c_str());
    told = true;
    return nullptr;
  }
  return std::make_unique<QBOnboarderCore>(std::move(context));
}

QBOnboarderCore::QBOnboarderCore(Context context) : context_(std::move(context)) {
  if (!context_.openLink) throw std::invalid_argument("the onboarding host needs what opens its links");
  if (!context_.locale) throw std::invalid_argument("the onboarding host needs the locale of its texts");
  if (!context_.loop) throw std::invalid_argument("the onboarding host needs the loop it runs on");
  auto* backing = new QBOnboarderBrowserBacking;
  backing->setObjectName("QBOnboarderCore");
  view_ = backing;
  auto* layout = new QStackedLayout(view_);
  browser_ = new QBOnboarderBrowser(*context_.loop, view_);
  layout->addWidget(browser_);
  browser_->setJavascriptDelegate(this);
  browser_->setFrameLoadDelegate([this] { webViewDidFinishLoad(); });
  browser_->setOpenLink([this](const QUrl& url) { return context_.openLink(url); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), view_);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(escape, &QShortcut::activated, view_, [this] { cancelOperation(); });
}

QBOnboarderCore::~QBOnboarderCore() {
  // The view may lie in the preloader window: it is the core's own.
  if (view_ && view_->parentWidget() == preloader_.get()) view_->setParent(nullptr);
  if (browser_) {
    browser_->setJavascriptDelegate(nullptr);
    browser_->setFrameLoadDelegate({});
  }
  delete view_.data();
}

bool QBOnboarderCore::presentationExistsForModelIdExtendedId(std::uint32_t model, std::uint32_t) { return model != 0; }

bool QBOnboarderCore::presentationExistsForFeature(std::int32_t feature) { return feature >= 1 && feature <= 4; }

corv::Locale QBOnboarderCore::currentLocale() const {
  return context_.locale();
}

bool QBOnboarderCore::setParentWindow(QWidget* window) {
  parent_ = window;
  return parent_ == window && window != nullptr;
}

std::optional<std::string> QBOnboarderCore::getDeviceParamForExtendedModelId(std::uint32_t model,
                                                                            std::uint32_t extended) const {
  std::optional<Device> device = context_.findDevice ? context_.findDevice(model) : std::nullopt;
  if (!device) return std::nullopt;
  char modelPart[32];
  if (extended != 0)
    std::snprintf(modelPart, sizeof modelPart, "0x%08X_0x%04X", model, extended);
  else
    std::snprintf(modelPart, sizeof modelPart, "0x%08X", model);
  const char* kind = nullptr;
  if (device->deviceType == 0) kind = "keyboard";
  if (device->deviceType == 3 || device->deviceType == 5) kind = "mouse";
  if (!kind) return std::nullopt;
  return std::string("&") + kind + "=" + encoded(modelPart) + "&deviceName=" + encoded(device->name);
}

bool QBOnboarderCore::openForModelIdExtendedIdInParentWindowFallBackToAnythingWithSameModelId(
    std::uint32_t model, std::uint32_t extended, QWidget* window, bool fallBack) {
  if (model == 0 || !window) return false;
  auto folder = devicePackageFolder(model, extended, fallBack);
  if (!folder) return false;
  model_ = model;
  extended_ = extended;
  feature_ = 0;
  if (!openForPackageInParentWindowWithDeviceParam(*folder, window, getDeviceParamForExtendedModelId(model, extended)))
    return false;
  report(OnboardingReport::Step::Opened);
  return true;
}

std::optional<fs::path> QBOnboarderCore::devicePackageFolder(std::uint32_t model, std::uint32_t& extended,
                                                             bool fallBack) const {
  fs::path folder = PackageResources::getOnboardingPackagePathForDeviceIdForExtendedModelId(context_.mainBundle,
                                                                                           model, extended);
  if (existsAt(folder)) return folder;
  if (extended == 0 || !fallBack) return std::nullopt;
  folder = PackageResources::getOnboardingPackagePathForDeviceIdForExtendedModelId(context_.mainBundle, model, 0);
  if (!existsAt(folder)) return std::nullopt;
  extended = 0;
  return folder;
}

bool QBOnboarderCore::preloadForFeatureOfModelIdExtendedIdDone(std::int32_t feature, std::uint32_t model,
                                                               std::uint32_t extended, std::function<void()> done) {
  if (feature == 0 || !done) return false;
  auto folder = PackageResources::getOnboardingPackagePathForFeature(context_.mainBundle,
                                                                     static_cast<std::uint32_t>(feature));
  return folder && preloadPackage(*folder, model, extended, static_cast<std::uint64_t>(feature), std::move(done));
}

bool QBOnboarderCore::preloadForDeviceExtendedIdFallBackToAnythingWithSameModelIdDone(std::uint32_t model,
                                                                                      std::uint32_t extended,
                                                                                      bool fallBack,
                                                                                      std::function<void()> done) {
  if (model == 0) return false;
  auto folder = devicePackageFolder(model, extended, fallBack);
  return folder && preloadPackage(*folder, model, extended, 0, std::move(done));
}

bool QBOnboarderCore::preloadPackage(const fs::path& folder, std::uint32_t model, std::uint32_t extended,
                                     std::uint64_t feature, std::function<void()> done) {
  makePreloader();
  model_ = model;
  extended_ = extended;
  feature_ = feature;
  preloadComplete_ = std::move(done);
  if (!openForPackageInParentWindowWithDeviceParam(folder, preloader_.get(),
                                                   getDeviceParamForExtendedModelId(model, extended)))
    return false;
  report(OnboardingReport::Step::Opened);
  return true;
}

QWidget* QBOnboarderCore::preloader() const { return preloader_.get(); }

void QBOnboarderCore::makePreloader() {
  if (view_ && view_->parentWidget() == preloader_.get()) view_->setParent(nullptr);
  preloader_ = QBOnboardingPreloader::preloader();
  view_->setParent(preloader_.get());
  view_->setGeometry(preloader_->rect());
}

bool QBOnboarderCore::movePreloadedPresentationToParentWindow(QWidget* window) {
  if (!window) return false;
  parent_ = window;
  view_->setParent(window);
  ViewFillsParent::keep(*view_);
  view_->show();
  view_->setFocus(Qt::OtherFocusReason);
  return true;
}

bool QBOnboarderCore::openForFeatureOfModelIdExtendedIdInParentWindow(std::int32_t feature, std::uint32_t model,
                                                                      std::uint32_t extended, QWidget* window) {
  if (feature == 0 || model == 0 || !window) return false;
  auto folder = PackageResources::getOnboardingPackagePathForFeature(context_.mainBundle,
                                                                     static_cast<std::uint32_t>(feature));
  if (!folder) return false;
  model_ = model;
  extended_ = extended;
  feature_ = static_cast<std::uint64_t>(feature);
  if (!openForPackageInParentWindowWithDeviceParam(*folder, window, getDeviceParamForExtendedModelId(model, extended)))
    return false;
  report(OnboardingReport::Step::Opened);
  return true;
}

bool QBOnboarderCore::openForPluginInParentWindow(const std::string& identifier, QWidget* window) {
  // The identifier becomes a folder only when it is a UUID in lower case.
  auto folder = PackageResources::getOnboardingPackagePathWithUniqueIdentifier(context_.mainBundle, identifier);
  if (!folder) {
    prefpane::paneLog(kTag, 0, "-- not a plug-in identifier: \"%s\"", identifier.c_str());
    return false;
  }
  if (!openForPluginPackageInParentWindowWithMouseParam(*folder, window, std::nullopt)) return false;
  OnboardingReport opened{.step = OnboardingReport::Step::Opened, .kind = OnboardingReport::Kind::Plugin,
                          .name = pluginAnalyticsName(identifier)};
  if (context_.analytics) context_.analytics(opened);
  return true;
}

bool QBOnboarderCore::openForPluginPackageInParentWindowWithMouseParam(const fs::path& folder, QWidget* window,
                                                                       const std::optional<std::string>& mouseParam) {
  if (folder.empty() || !window) return false;
  auto script = CorvaneAdditions::URLOfExistingLocalFileByAppendingLocaleIdentifierToLastPathComponent(
      folder / "localization" / "localization.js", currentLocale());
  if (!script) return false;
  auto locale = localeOfScript(*script);
  if (!locale) return false;
  std::string fragment = "os=linux&locale=" + encoded(*locale);
  if (mouseParam) fragment += "&mouse=" + encoded(*mouseParam);
  if (!setParentWindow(window)) return false;
  auto files = std::make_shared<OnboarderPackageFiles>(folder, context_.resourceKey);
  QUrl root = browser_->schemeHandler().servePackage(files);
  loadedURL_ = pageURL(root, "index.html", "uniqueness=" + uniqueness(), fragment);
  prefpane::paneLog(kTag, 3, "-- about to open URL: %s", loadedURL_.toString().toUtf8().constData());
  browser_->setUrl(loadedURL_);
  return true;
}

bool QBOnboarderCore::openForPackageInParentWindowWithDeviceParam(const fs::path& folder, QWidget* window,
                                                                  const std::optional<std::string>& deviceParam) {
  prefpane::paneLog(kTag, 3, "openForPackage: %s inParentWindow: %p, withDeviceParam: %s", folder.c_str(),
                    static_cast<void*>(window), deviceParam ? deviceParam->c_str() : "(null)");
  if (folder.empty() || !window) return false;
  auto files = std::make_shared<OnboarderPackageFiles>(folder, context_.resourceKey);
  const fs::path onboarding = folder / "onboarding";
  if (!existsAt(onboarding / "index.html")) {
    prefpane::paneLog(kTag, 3, "-- index.html not found. Attempting encrypted version.");
    if (!existsAt(onboarding / corv::encipheredTwinName("index.html"))) {
      prefpane::paneLog(kTag, 3, "-- encrypted index.html not found.");
      return false;
    }
    // The page must decipher and read as text before it is shown.
    auto page = files->read("onboarding/index.html");
    if (!page || !corv::utf8::isValid(std::string_view(reinterpret_cast<const char*>(page->bytes.data()),
                                                      page->bytes.size()))) {
      prefpane::paneLog(kTag, 0, "-- the encrypted index.html could not be read");
      return false;
    }
  }
  const corv::Locale current = currentLocale();
  std::string locale = "en";
  const fs::path localization = onboarding / "localization";
  auto script = CorvaneAdditions::URLOfExistingLocalFileByAppendingLocaleIdentifierToLastPathComponent(
      localization / "localization.js", current);
  if (!script)
    script = CorvaneAdditions::URLOfExistingLocalFileByAppendingLocaleIdentifierToLastPathComponent(
        localization / corv::encipheredTwinName("localization.js"), current);
  if (script)
    if (auto found = localeOfScript(*script)) locale = *found;
  if (!existsAt(localization))
    locale = CorvaneAdditions::platformNeutralLocaleIdentifier(current).value_or(locale);

  std::string fragment = "os=linux&locale=" + encoded(locale) + deviceParam.value_or("");
  if (CorvaneAdditions::isJapaneseLocale(current)) fragment += "&corvanu";
  if (!setParentWindow(window)) return false;
  QUrl root = browser_->schemeHandler().servePackage(std::move(files));
  loadedURL_ = pageURL(root, "onboarding/index.html", "uniqueness=" + uniqueness(), fragment);
  prefpane::paneLog(kTag, 3, "-- about to open URL: %s", loadedURL_.toString().toUtf8().constData());
  browser_->setUrl(loadedURL_);
  return true;
}

void QBOnboarderCore::webViewDidFinishLoad() {
  browser_->show();
  if (preloadComplete_) {
    auto done = preloadComplete_;
    done();
  } else if (onboarder_) {
    onboarder_->openChildInParentWindow(parent_);
  }
}

bool QBOnboarderCore::processCommandFromOnboardingHTMLWithParameters(const std::string& command,
                                                                     const std::optional<plist::Value>& parameters) {
  for (const auto& row : kCommands) {
    if (command != row.name) continue;
    switch (row.number) {
      case kNavigate:
        return navigate(parameters);
      case kClose:
        closeWithHint(kNavigationHintClose, command);
        return true;
      case kProceed:
        closeWithHint(kNavigationHintProceed, command);
        return true;
      case kBack:
        closeWithHint(kNavigationHintBack, command);
        return true;
      case kDone:
        completed_ = true;
        closeWithHint(kNavigationHintProceed, command);
        return true;
    }
  }
  return false;
}

bool QBOnboarderCore::navigate(const std::optional<plist::Value>& parameters) {
  const plist::Dictionary* dictionary = parameters ? parameters->asDict() : nullptr;
  const plist::Value* address = dictionary ? dictionary->get("url") : nullptr;
  if (!address || !address->asString()) return false;
  QUrl url(QString::fromStdString(*address->asString()), QUrl::StrictMode);
  if (!context_.domains.acceptsNavigation(url)) return false;
  return context_.openLink(url);
}

void QBOnboarderCore::closeWithHint(std::int32_t hint, const std::string& command) {
  if (onboarder_)
    onboarder_->closeWithHint(hint);
  else if (delegate_)
    delegate_->closeOnboarderHint(*this, hint);
  parent_ = nullptr;
  // A feature's presentation counts "proceed" as completion, a device's only "done".
  bool completion = command == "done" || (feature_ != 0 && command == "proceed");
  report(completion ? OnboardingReport::Step::Completed : OnboardingReport::Step::Closed);
}

void QBOnboarderCore::cancelOperation() {
  parent_ = nullptr;
  if (onboarder_)
    onboarder_->closeWithHint(kNavigationHintClose);
  else if (delegate_)
    delegate_->closeOnboarder(*this);
  report(OnboardingReport::Step::Closed);
}

void QBOnboarderCore::report(OnboardingReport::Step step) {
  OnboardingReport r;
  r.step = step;
  if (feature_ == kSSOFeature) {
    r.kind = OnboardingReport::Kind::Feature;
    r.name = featureAnalyticsName(feature_);
  } else if (feature_ != 0) {
    r.kind = OnboardingReport::Kind::FeatureOfProduct;
    r.name = featureAnalyticsName(feature_);
    r.pid = static_cast<std::uint32_t>(model_);
    r.ext = static_cast<std::uint32_t>(extended_);
  } else if (model_ != 0) {
    r.kind = OnboardingReport::Kind::Product;
    r.pid = static_cast<std::uint32_t>(model_);
    r.ext = static_cast<std::uint32_t>(extended_);
  } else {
    return;  // a plug-in's presentation reports only its opening
  }
  if (context_.analytics) context_.analytics(r);
}

}  // namespace onboarder
