#include "Mac/Daemon/features/QBFeatureServices.h"

#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/FoundationAdditions/NSString+Branded.h"
#include "Mac/Common/OtherAdditions/PathUtils.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/AppKitAdditions/NSWindow+PhotoshopAdditions.h"
#include "Mac/Daemon/Utils/MainThreadExecutor.h"
#include "Mac/Daemon/features/QBAccessibilityPermission.h"
#include "Mac/Daemon/features/wheel/QBX11ModifierMonitor.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/ComputerName.h"
#include "Platform/desktop/IdleTime.h"
#include "Platform/desktop/LeftHandedSetting.h"
#include "Platform/desktop/SpawnLauncher.h"
#include "Platform/desktop/PointerAcceleration.h"
#include "Platform/desktop/UserActivity.h"
#include "Platform/desktop/ProcessStartTime.h"
#include "Platform/desktop/ScriptOutput.h"
#include "Platform/pointer/X11Screens.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <QGuiApplication>
#include <QScreen>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <list>
#include <map>
#include <optional>
#include <stdexcept>
#include <mutex>
#include <vector>

namespace {

// The observers of `list` whose tokens are still held, copied so that they may be called
// while observers come and go; the others are dropped from the list.
template <class Observer>
std::vector<std::shared_ptr<Observer>> liveObservers(std::list<std::weak_ptr<Observer>>& list) {
  std::vector<std::shared_ptr<Observer>> live;
  for (auto it = list.begin(); it != list.end();) {
    if (auto observer = it->lock()) {
      live.push_back(std::move(observer));
      ++it;
    } else {
      it = list.erase(it);
    }
  }
  return live;
}

// Guards the left-handed setting and the screens the services make on first use: the
// device objects of every device share one services object, and two device threads may
// ask first at once.
std::mutex& madeOnFirstUse() {
  static std::mutex lock;
  return lock;
}

}  // namespace

struct QBFeatureServices::Subscriptions {
  struct OptInObserver {
    std::function<void(bool)> willChange, didChange;
  };
  std::mutex mutex;
  std::list<std::weak_ptr<OptInObserver>> optInObservers;
  std::shared_ptr<ApplicationProfileDelegate> profileDelegate;
  std::list<std::weak_ptr<std::function<void()>>> sleepObservers;

  // The observers whose tokens are held, to be called without the lock held.
  template <class Observer>
  std::vector<std::shared_ptr<Observer>> live(std::list<std::weak_ptr<Observer>>& list) {
    const std::lock_guard hold(mutex);
    return liveObservers(list);
  }
};

QBFeatureServices::QBFeatureServices(runloop::RunLoop& mainLoop, const defaults::UserDefaults& userDefaults,
                                     device_strings::Lookup texts)
    : QBFeatureServices(mainLoop, userDefaults, std::make_shared<QBAccessibilityPermission>(mainLoop),
                        std::move(texts)) {}

QBFeatureServices::QBFeatureServices(runloop::RunLoop& mainLoop, const defaults::UserDefaults& userDefaults,
                                     std::shared_ptr<QBAccessibilityPermission> accessibility,
                                     device_strings::Lookup texts)
    : mainLoop_(mainLoop),
      mainThreadExecutor_(main_thread_executor_impl::create(mainLoop)),
      userDefaults_(userDefaults),
      accessibility_(std::move(accessibility)),
      texts_(std::move(texts)),
      subscriptions_(std::make_shared<Subscriptions>()) {
  if (!accessibility_) throw std::invalid_argument("QBFeatureServices: no accessibility permission");
  if (!texts_) throw std::invalid_argument("QBFeatureServices: no lookup of the agent's texts");
}

double QBFeatureServices::secondsIdle() {
  // The X server is asked once whether it can tell; without it the user counts as present.
  static std::mutex lock;
  static std::optional<std::unique_ptr<desktop::IdleTime>> idle;
  std::lock_guard<std::mutex> hold(lock);
  if (!idle) {
    try {
      idle = std::make_unique<desktop::IdleTime>();
    } catch (const desktop::IdleTimeError& error) {
      corv::trace("QBFeatureServices", 3, "no idle time (%s: %s): the user counts as present", error.name().c_str(),
                  error.what());
      idle = nullptr;
    }
  }
  if (!*idle) return 0;
  try {
    return static_cast<double>((*idle)->secondsIdle());
  } catch (const desktop::IdleTimeError&) {
    return 0;
  }
}

std::string QBFeatureServices::localeIdentifier() { return corv::Locale::current().identifier(); }

std::string QBFeatureServices::localizedString(const std::string& key) {
  const std::string found = texts_(key);
  if (found.empty()) return key;
  return Branded::brandedString(found, corv::Locale(localeIdentifier()), corv::BrandDomains{});
}


QBFeatureServices::Observer QBFeatureServices::observeWillSleep(std::function<void()> handler) {
  auto shared = std::make_shared<std::function<void()>>(std::move(handler));
  const std::lock_guard hold(subscriptions_->mutex);
  subscriptions_->sleepObservers.push_back(shared);
  return shared;
}

void QBFeatureServices::postWillSleep() {
  for (const auto& handler : subscriptions_->live(subscriptions_->sleepObservers)) (*handler)();
}

bool QBFeatureServices::isAccessibilityApproved() { return accessibility_->isAccessibilityApproved(); }

void QBFeatureServices::registerForAccessibilityResponse(std::function<void()> granted) {
  accessibility_->registerForAccessibilityResponse(std::move(granted));
}

void QBFeatureServices::requestAccessibilityIfNeededForDevice(std::uint32_t modelId, std::uint32_t unitId) {
  accessibility_->requestAccessibilityIfNeededForDeviceUnitId(modelId, unitId);
}

QBFeatureServices::Observer QBFeatureServices::observeModifierFlags(std::function<void()> changed) {
  auto monitor = std::make_shared<QBX11ModifierMonitor>(mainLoop_, std::move(changed));
  if (!monitor->connected()) return nullptr;
  return monitor;
}

bool QBFeatureServices::isPhotoshopUnderMouseCursor() { return PhotoshopAdditions::isPhotoshopUnderMouseCursor(); }

namespace {
std::map<std::pair<int, std::uint32_t>, plist::Dictionary>& wheelCache() {
  static std::map<std::pair<int, std::uint32_t>, plist::Dictionary> cache;
  return cache;
}
std::map<std::uint32_t, plist::Value>& clickCache() {
  static std::map<std::uint32_t, plist::Value> cache;
  return cache;
}
}  // namespace

std::optional<plist::Dictionary> QBFeatureServices::wheelDictionaryForDevice(Wheel wheel, std::uint32_t modelId) {
  const auto found = wheelCache().find({static_cast<int>(wheel), modelId});
  if (found == wheelCache().end()) return std::nullopt;
  return found->second;
}

void QBFeatureServices::saveWheelDataForDevice(Wheel wheel, const plist::Dictionary& usage, std::uint32_t modelId) {
  wheelCache()[{static_cast<int>(wheel), modelId}] = usage;
}

void QBFeatureServices::removeWheelDataForDevice(Wheel wheel, std::uint32_t modelId) {
  wheelCache().erase({static_cast<int>(wheel), modelId});
}

std::optional<plist::Dictionary> QBFeatureServices::mouseMovementDictionaryForDevice(std::uint32_t modelId) {
  return wheelDictionaryForDevice(static_cast<Wheel>(kTravelRecords), modelId);
}

void QBFeatureServices::saveMouseMovementWithDictionaryForDevice(const plist::Dictionary& period,
                                                                 std::uint32_t modelId) {
  saveWheelDataForDevice(static_cast<Wheel>(kTravelRecords), period, modelId);
}

void QBFeatureServices::removeMouseMovementDataForDevice(std::uint32_t modelId) {
  removeWheelDataForDevice(static_cast<Wheel>(kTravelRecords), modelId);
}

plist::Value QBFeatureServices::mouseClickArrayForDevice(std::uint32_t modelId) {
  const auto found = clickCache().find(modelId);
  return found == clickCache().end() ? plist::Value() : found->second;
}

void QBFeatureServices::saveMouseClickArrayForDevice(const plist::Value& array, std::uint32_t modelId) {
  clickCache()[modelId] = array;
}

void QBFeatureServices::removeMouseClickDataForDevice(std::uint32_t modelId) { clickCache().erase(modelId); }

int QBFeatureServices::systemMouseAcceleration() {
  const auto factor = desktop::pointerAccelerationFactor();
  if (!factor) return 0;
  return static_cast<int>(*factor * 65536.0 / 9830.4);
}

void QBFeatureServices::setScreens(std::shared_ptr<pointing::Screens> screens) {
  const std::lock_guard<std::mutex> hold(madeOnFirstUse());
  screens_ = std::move(screens);
}

LeftHandedSetting& QBFeatureServices::leftHandedSetting() {
  const std::lock_guard<std::mutex> hold(madeOnFirstUse());
  if (!leftHanded_) leftHanded_ = std::make_shared<FixedLeftHandedSetting>();
  return *leftHanded_;
}

void QBFeatureServices::setLeftHandedSetting(std::shared_ptr<LeftHandedSetting> setting) {
  const std::lock_guard<std::mutex> hold(madeOnFirstUse());
  leftHanded_ = std::move(setting);
}

plist::Array QBFeatureServices::screenLayout() {
  std::shared_ptr<pointing::Screens> source;
  {
    const std::lock_guard<std::mutex> hold(madeOnFirstUse());
    if (!screens_) screens_ = std::make_shared<pointing::X11Screens>();
    source = screens_;
  }
  plist::Array screens;
  for (const pointing::Monitor& monitor : source->monitors())
    screens.push_back(plist::Dictionary{{"screenwidth", static_cast<double>(monitor.width)},
                                        {"screenheight", static_cast<double>(monitor.height)},
                                        {"originx", static_cast<double>(monitor.x)},
                                        {"originy", static_cast<double>(monitor.y)}});
  return screens;
}

QBFeatureServices::Observer QBFeatureServices::observeScreenChanges(std::function<void()> changed) {
  auto* application = qobject_cast<QGuiApplication*>(QGuiApplication::instance());
  if (!application) return nullptr;
  auto handler = std::make_shared<std::function<void()>>(std::move(changed));
  auto context = std::make_shared<QObject>();
  std::weak_ptr<std::function<void()>> weak = handler;
  auto call = [weak] {
    if (auto h = weak.lock()) (*h)();
  };
  auto watch = [context, call](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, context.get(), call);
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  QObject::connect(application, &QGuiApplication::screenAdded, context.get(), [watch, call](QScreen* screen) {
    watch(screen);
    call();
  });
  QObject::connect(application, &QGuiApplication::screenRemoved, context.get(), call);
  // The token holds the handler and the connections' context.
  return std::make_shared<std::pair<std::shared_ptr<std::function<void()>>, std::shared_ptr<QObject>>>(handler, context);
}

plist::Date QBFeatureServices::now() {
  return plist::Date::fromUnixTime(
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
}

QBFeatureServices::Observer QBFeatureServices::observeAnalyticsEnabled(std::function<void(bool)> willChange,
                                                                       std::function<void(bool)> didChange) {
  auto observer = std::make_shared<Subscriptions::OptInObserver>(
      Subscriptions::OptInObserver{std::move(willChange), std::move(didChange)});
  const std::lock_guard hold(subscriptions_->mutex);
  subscriptions_->optInObservers.push_back(observer);
  return observer;
}

void QBFeatureServices::postAnalyticsEnabledWillChange(bool enabled) {
  for (const auto& observer : subscriptions_->live(subscriptions_->optInObservers))
    if (observer->willChange) observer->willChange(enabled);
}

void QBFeatureServices::postAnalyticsEnabledDidChange(bool enabled) {
  for (const auto& observer : subscriptions_->live(subscriptions_->optInObservers))
    if (observer->didChange) observer->didChange(enabled);
}

std::shared_ptr<void> QBFeatureServices::setApplicationProfileDelegate(ApplicationProfileDelegate delegate) {
  auto held = std::make_shared<ApplicationProfileDelegate>(std::move(delegate));
  {
    const std::lock_guard hold(subscriptions_->mutex);
    subscriptions_->profileDelegate = held;
  }
  std::weak_ptr<Subscriptions> subscriptions = subscriptions_;
  std::weak_ptr<ApplicationProfileDelegate> mine = held;
  return std::shared_ptr<void>(nullptr, [subscriptions, mine](void*) {
    const auto still = subscriptions.lock();
    if (!still) return;
    const std::lock_guard hold(still->mutex);
    if (still->profileDelegate && still->profileDelegate == mine.lock()) still->profileDelegate.reset();
  });
}

std::optional<plist::Dictionary> QBFeatureServices::applicationProfileDictionaryForAnalytics() {
  std::shared_ptr<ApplicationProfileDelegate> delegate;
  {
    const std::lock_guard hold(subscriptions_->mutex);
    delegate = subscriptions_->profileDelegate;
  }
  if (!delegate || !*delegate) return std::nullopt;
  return (*delegate)();
}

std::string QBFeatureServices::applicationSupportFolder() { return PathUtils::GetUserApplicationSupportFolder().string(); }

namespace {

// The running agent's program; empty when it cannot be read.
std::filesystem::path agentProgram() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

constexpr const char* kSettingsProgram = "CorvBrivel";

plist::Date dateOf(std::chrono::system_clock::time_point time) {
  return plist::Date::fromUnixTime(std::chrono::duration<double>(time.time_since_epoch()).count());
}

}  // namespace

std::string QBFeatureServices::computerName() { return desktop::computerName(); }

desktop::Launcher* QBFeatureServices::launcher() {
  static desktop::SpawnLauncher spawner;
  return &spawner;
}

void QBFeatureServices::declareUserActivity(const std::string& name) {
  if (!desktop::simulateUserActivity())
    corv::trace("QBFeatureServices", 1, "-- the screen saver service took no user activity for %s", name.c_str());
}

std::string QBFeatureServices::operatingSystemVersion() { return desktop::runningKernelVersionString(); }

std::string QBFeatureServices::resourcesFolder() { return PathUtils::GetResourcesFolder().string(); }

bool QBFeatureServices::isInstallerRunning() {
  const std::filesystem::path folder = PathUtils::GetResourcesFolder();
  const std::filesystem::path script = folder / "Scripts" / "isInstallerRunning.sh";
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_regular_file(script, error)) {
    corv::trace("QBFeatureServices", 1, "-- the installer check script is missing; taking the installer as not running");
    return false;
  }
  const auto output = desktop::runShellScript(script);
  if (!output) return false;
  corv::trace("QBFeatureServices", 3, "script returned:\n%s", output->c_str());
  return !output->empty();
}

std::optional<plist::Date> QBFeatureServices::processStartTime(std::uint32_t pid) {
  const auto start = desktop::processStartTime(static_cast<pid_t>(pid));
  if (!start) return std::nullopt;
  return dateOf(*start);
}

std::optional<plist::Date> QBFeatureServices::settingsApplicationReferenceTime() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    const std::filesystem::path program = std::filesystem::read_symlink(entry.path() / "exe", linkError);
    if (linkError || program.filename() != kSettingsProgram) continue;
    if (auto start = processStartTime(static_cast<std::uint32_t>(std::stoul(name)))) return start;
  }
  const std::filesystem::path program = agentProgram();
  if (program.empty()) return std::nullopt;
  struct stat status {};
  if (::stat((program.parent_path() / kSettingsProgram).c_str(), &status) != 0) return std::nullopt;
  return plist::Date::fromUnixTime(static_cast<double>(status.st_atim.tv_sec) + status.st_atim.tv_nsec / 1e9);
}
