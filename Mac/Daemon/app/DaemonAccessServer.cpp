#include "Mac/Daemon/app/DaemonAccessServer.h"

#include <sdbus-c++/sdbus-c++.h>

#include "Mac/Daemon/app/AgentLog.h"
#include "Mac/Daemon/app/BoundedCall.h"
#include "Mac/Daemon/app/AgentNotifications.h"
#include "Mac/Daemon/app/QBDaemonAPI.h"

namespace agent {

namespace {

using ipc::IncomingCallRef;
using Method = ipc::MethodServer::Method;
using Handler = std::function<void(const BoundedCallRef&)>;

// A method as the table writes it: its handler reads the arguments through the bounds.
struct Row {
  std::string interface, name, inSignature, outSignature;
  bool oneway;
  Handler handler;
};

// Reply helpers.
void replyBool(const BoundedCallRef& c, bool v) {
  c->replyWith([v](sdbus::Message& m) { m << v; });
}
void replyI32(const BoundedCallRef& c, std::int32_t v) {
  c->replyWith([v](sdbus::Message& m) { m << v; });
}
void replyString(const BoundedCallRef& c, const std::string& v) {
  c->replyWith([&v](sdbus::Message& m) { m << v; });
}
void replyDict(const BoundedCallRef& c, const plist::Dictionary& v) {
  c->replyWith([&v](sdbus::Message& m) { ipc::writeDictionary(m, v); });
}
void replyOptString(const BoundedCallRef& c, const std::optional<std::string>& v) {
  c->replyWith([&v](sdbus::Message& m) { m << bool(v) << (v ? *v : std::string()); });
}
void replyOptDict(const BoundedCallRef& c, const std::optional<plist::Dictionary>& v) {
  c->replyWith([&v](sdbus::Message& m) {
    m << bool(v);
    ipc::writeDictionary(m, v ? *v : plist::Dictionary{});
  });
}
void replyRecords(const BoundedCallRef& c, const std::vector<QBDeviceInfoRef>& records) {
  std::vector<plist::Dictionary> snapshots;
  for (const auto& r : records) snapshots.push_back(r->snapshot());
  c->replyWith([&snapshots](sdbus::Message& m) { ipc::writeDictionaries(m, snapshots); });
}
void replyArray(const BoundedCallRef& c, const plist::Array& v) {
  c->replyWith([&v](sdbus::Message& m) { ipc::writeValue(m, plist::Value(v)); });
}

}  // namespace

std::vector<Method> DaemonAccessServer::table(QBDaemonAPI* api, const DaemonAccessBounds* bounds) {
  const std::string A = kDaemonAccessInterface;
  const std::string N = kDaemonAccessNewSoftwareInterface;
  QBDaemonAPI* d = api;
  auto sso = [d](std::string operation, std::string discard, std::vector<char> kinds) -> Handler {
    // kinds: s string, d data, u u32, b bool, p a backup's cloud identifier; the request id
    // is named by 'r'.
    return [d, operation, discard, kinds](const BoundedCallRef& c) {
      plist::Array args;
      std::string request;
      for (char k : kinds) {
        switch (k) {
          case 'r': request = c->string(); args.emplace_back(request); break;
          case 's': args.emplace_back(c->string()); break;
          case 'p': args.emplace_back(QBDaemonAPI::checkedBackupIdentifier(c->string())); break;
          case 'd': args.emplace_back(c->bytes()); break;
          case 'u': args.emplace_back(std::uint64_t(c->u32())); break;
          case 'b': args.emplace_back(c->boolean()); break;
        }
      }
      d->ssoRequest(operation, discard, args, request, c->sender());
      c->reply();
    };
  };
  // Methods without arguments or result: the caller waits for the work, or, oneway, does not.
  auto run = [d](void (QBDaemonAPI::*method)()) -> Handler {
    return [d, method](const BoundedCallRef& c) {
      (d->*method)();
      c->reply();
    };
  };
  auto runOneway = [d](void (QBDaemonAPI::*method)()) -> Handler {
    return [d, method](const BoundedCallRef& c) {
      c->reply();
      (d->*method)();
    };
  };
  auto noticeText = [d](const char* which) -> Handler {
    return [d, which](const BoundedCallRef& c) {
      const auto pid = c->u32();
      replyOptString(c, d->noticeTextForDevice(which, pid));
    };
  };

  const std::vector<Row> rows = {
      // Device information
      {A, "getDeviceInfoList", "", "aa{sv}", false, [d](auto& c) { replyRecords(c, d->getDeviceInfoList()); }},
      {A, "getVelmoraDeviceInfoList", "", "v", false, [d](auto& c) { replyArray(c, d->getVelmoraDeviceInfoList()); }},
      {A, "getHalvetDeviceInfoList", "", "a{sv}", false, [d](auto& c) { replyDict(c, d->getHalvetDeviceInfoList()); }},
      {A, "getNewNonBrivelDeviceInfoList", "", "a{sv}", false,
       [d](auto& c) { replyDict(c, d->getNewNonBrivelDeviceInfoList()); }},
      {A, "getDeviceInfoByPid", "u", "ba{sv}", false,
       [d](auto& c) {
         auto record = d->getDeviceInfoByPid(c->u32());
         replyOptDict(c, record ? std::optional(record->snapshot()) : std::nullopt);
       }},
      // Settings and profiles
      {A, "setDeviceSettingsUnitIdSettings", "uua{sv}", "", true,
       [d](auto& c) {
         auto pid = c->u32();
         auto unit = c->u32();
         auto settings = c->dictionary();
         c->reply();
         d->setDeviceSettingsUnitIdSettings(pid, unit, settings);
       }},
      {A, "getDeviceSettingsUnitId", "uu", "a{sv}", false,
       [d](auto& c) {
         auto pid = c->u32();
         replyDict(c, d->getDeviceSettingsUnitId(pid, c->u32()));
       }},
      {A, "getDefaultDeviceSettings", "u", "a{sv}", false,
       [d](auto& c) { replyDict(c, d->getDefaultDeviceSettings(c->u32())); }},
      {A, "getDaemonVersion", "", "s", false, [d](auto& c) { replyString(c, d->getDaemonVersion()); }},
      {A, "checkCorvMgrUpdates", "", "", true, runOneway(&QBDaemonAPI::checkCorvMgrUpdates)},
      {A, "thereArePendingUpdates", "", "b", false, [d](auto& c) { replyBool(c, d->thereArePendingUpdates()); }},
      {A, "IsRequestsQueueEmpty", "", "b", false, [d](auto& c) { replyBool(c, d->isRequestsQueueEmpty()); }},
      {A, "notifyPendingUpdates", "", "", true, runOneway(&QBDaemonAPI::notifyPendingUpdates)},
      {A, "installPendingUpdates", "", "", true, runOneway(&QBDaemonAPI::installPendingUpdates)},
      {A, "systemRestartIsRequired", "", "b", false, [d](auto& c) { replyBool(c, d->systemRestartIsRequired()); }},
      {A, "getPackagePathForDeviceIdForExtendedModelId", "uu", "bs", false,
       [d](auto& c) {
         auto id = c->u32();
         replyOptString(c, d->getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded(id, c->u32(), false));
       }},
      {A, "getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded", "uub", "bs", false,
       [d](auto& c) {
         auto id = c->u32();
         auto ext = c->u32();
         replyOptString(c, d->getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded(id, ext, c->boolean()));
       }},
      {A, "checkPackageUpdateForDeviceIdForExtendedModelId", "uu", "", true,
       [d](auto& c) {
         auto id = c->u32();
         auto ext = c->u32();
         c->reply();
         d->checkPackageUpdateForDeviceIdForExtendedModelId(id, ext);
       }},
      {A, "checkAmbrelPackageUpdate", "", "", true, runOneway(&QBDaemonAPI::checkAmbrelPackageUpdate)},
      {A, "removeRestartRequiredNotification", "", "", true, runOneway(&QBDaemonAPI::removeRestartRequiredNotification)},
      {A, "getProfilesListForPidUnitId", "uu", "v", false,
       [d](auto& c) {
         auto pid = c->u32();
         replyArray(c, d->getProfilesListForPidUnitId(pid, c->u32()));
       }},
      {A, "addProfileForPidUnitIdWithNameWithBundleIdWithAppPath", "uusss", "b", false,
       [d](auto& c) {
         auto pid = c->u32();
         auto unit = c->u32();
         auto name = c->string();
         auto bundle = c->string();
         replyBool(c, d->addProfileForPidUnitIdWithNameWithBundleIdWithAppPath(pid, unit, name, bundle, c->string()));
       }},
      {A, "removeProfileForPidUnitIdWithAppPath", "uus", "b", false,
       [d](auto& c) {
         auto pid = c->u32();
         auto unit = c->u32();
         replyBool(c, d->removeProfileForPidUnitIdWithAppPath(pid, unit, c->string()));
       }},
      {A, "getDeviceSettingsUnitIdForAppPathForSettingsGroup", "uuss", "a{sv}", false,
       [d](auto& c) {
         auto pid = c->u32();
         auto unit = c->u32();
         auto path = c->string();
         replyDict(c, d->getDeviceSettingsUnitIdForAppPathForSettingsGroup(pid, unit, path, c->string()));
       }},
      {A, "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup", "uua{sv}ss", "", true,
       [d](auto& c) {
         auto pid = c->u32();
         auto unit = c->u32();
         auto settings = c->dictionary();
         auto path = c->string();
         auto group = c->string();
         c->reply();
         d->setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext(pid, unit, settings, path, group,
                                                                                    0);
       }},
      {A, "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext", "uua{sv}ssi", "", true,
       [d](auto& c) {
         auto pid = c->u32();
         auto unit = c->u32();
         auto settings = c->dictionary();
         auto path = c->string();
         auto group = c->string();
         auto context = c->i32();
         c->reply();
         d->setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext(pid, unit, settings, path, group,
                                                                                    context);
       }},
      // Device state
      {A, "getCurrentHostIndexForPidUnitId", "uu", "i", false,
       [d](auto& c) {
         // Answered once the device's pass has read it.
         auto pid = c->u32();
         d->getCurrentHostIndexForPidUnitId(pid, c->u32(), [c](std::int32_t index) { replyI32(c, index); });
       }},
      {A, "getPairedHostIndexForPidUnitId", "uu", "i", false,
       [d](auto& c) {
         auto pid = c->u32();
         replyI32(c, d->getPairedHostIndexForPidUnitId(pid, c->u32()));
       }},
      // Plug-ins
      {A, "getManifestFilePathForModelIdManifestNamePluginGUID", "uss", "bs", false,
       [d](auto& c) {
         auto model = c->u32();
         auto name = c->string();
         replyOptString(c, d->getManifestFilePathForModelIdManifestNamePluginGUID(model, name, c->string()));
       }},
      {A, "languagesFolderForPluginGUID", "s", "bs", false,
       [d](auto& c) { replyOptString(c, d->languagesFolderForPluginGUID(c->string())); }},
      {A, "enableDeveloperMode", "b", "", true, [d](auto& c) {
         auto on = c->boolean();
         c->reply();
         d->enableDeveloperMode(on);
       }},
      {A, "isDeveloperMode", "", "b", false, [d](auto& c) { replyBool(c, d->isDeveloperMode()); }},
      {A, "isUSBCableAttachedForDeviceWithUnitId", "uu", "b", false,
       [d](auto& c) {
         auto model = c->u32();
         replyBool(c, d->isUSBCableAttachedForDeviceWithUnitId(model, c->u32()));
       }},
      {A, "requestInstallPlugins", "", "", true, runOneway(&QBDaemonAPI::requestInstallPlugins)},
      {A, "installPlugins", "aa{sv}", "", true, [d](auto& c) {
         auto plugins = c->dictionaries();
         c->reply();
         d->installPlugins(plugins);
       }},
      // Logging
      {A, "enableLoggingWithOptions", "bu", "", false,
       [d](auto& c) {
         auto on = c->boolean();
         d->enableLoggingWithOptions(on, c->u32());
         c->reply();
       }},
      {A, "collectLogsFromDate", "d", "", false,
       [d](const BoundedCallRef& c) {
         // Replies once the script has finished, with an error when the logs could not be
         // collected; the loop goes on meanwhile.
         d->collectLogsFromDate(c->real(), [c](const std::optional<std::string>& failure) {
           failure ? c->fail("org.freedesktop.DBus.Error.Failed", *failure) : c->reply();
         });
       }},
      {A, "defaultAssignmentDataForTask", "i", "ba{sv}", false,
       [d](auto& c) { replyOptDict(c, d->defaultAssignmentDataForTask(c->i32())); }},
      {A, "getPluginInfoAtIndexWithModelId", "iu", "ba{sv}", false,
       [d](auto& c) {
         auto index = c->i32();
         replyOptDict(c, d->getPluginInfoAtIndexWithModelId(index, c->u32()));
       }},
      {A, "getPluginInfoForApplicationPath", "s", "ba{sv}", false,
       [d](auto& c) { replyOptDict(c, d->getPluginInfoForApplicationPath(c->string())); }},
      {A, "getPluginInfoForPluginGuid", "s", "ba{sv}", false,
       [d](auto& c) { replyOptDict(c, d->getPluginInfoForPluginGuid(c->string())); }},
      {A, "reloadPluginWithModelIdWithExecutablePath", "sus", "", false,
       [d](auto& c) {
         auto guid = c->string();
         auto model = c->u32();
         auto path = c->string();
         if (!d->reloadPluginWithModelIdWithExecutablePath(guid, model, path) && !guid.empty())
           c->fail("org.freedesktop.DBus.Error.AccessDenied", "not the executable of a known plug-in");
         else
           c->reply();
       }},
      {A, "isPluginInstalledForModelIdUnitIdMatchGUID", "suub", "i", false,
       [d](auto& c) {
         auto guid = c->string();
         auto model = c->u32();
         auto unit = c->u32();
         replyI32(c, d->isPluginInstalledForModelIdUnitIdMatchGUID(guid, model, unit, c->boolean()));
       }},
      {A, "restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath", "uuss", "", false,
       [d](auto& c) {
         auto model = c->u32();
         auto unit = c->u32();
         auto plugin = c->string();
         d->restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath(model, unit, plugin, c->string());
         c->reply();
       }},
      // Account and backups (the request id travels back in the reply notification)
      {A, "SSOSignUpWithEmailPasswordFirstNameLastNameRequest", "saysss", "", false,
       sso("signUpWithEmail", "signup.email", {'s', 'd', 's', 's', 'r'})},
      {A, "SSOSignInWithEmailPasswordRequest", "says", "", false,
       sso("signInWithEmail", "signin.email", {'s', 'd', 'r'})},
      {A, "SSOSignInWithWebSSOCodeVerifierChallangeRequest", "ssss", "", false,
       sso("signInWithWebSSO", "signin.websso", {'s', 's', 's', 'r'})},
      {A, "SSOSignInWithFacebookIdAccess", "sss", "", false,
       sso("signInWithFacebook", "signin.facebook", {'r', 's', 's'})},
      {A, "SSOSignInWithGoogleIdAccess", "sss", "", false, sso("signInWithGoogle", "signin.google", {'r', 's', 's'})},
      {A, "SSOGetInfo", "s", "", false, sso("getInfo", "", {'r'})},
      {A, "SSOForgotPasswordRequest", "ss", "", false, sso("forgotPassword", "forgot.password", {'s', 'r'})},
      {A, "SSOSignOutManualAction", "sb", "", false, sso("signOut", "", {'r', 'b'})},
      {A, "SSOResend", "s", "", false, sso("resend", "resend.verification", {'r'})},
      {A, "didAutomaticallySignout", "", "b", false, [d](auto& c) { replyBool(c, d->didAutomaticallySignout()); }},
      {A, "setAutomaticallySignout", "b", "", false,
       [d](auto& c) {
         d->setAutomaticallySignout(c->boolean());
         c->reply();
       }},
      {A, "SSOSettingsChangedForDeviceSerialResetRequest", "uubs", "", false,
       sso("settingsChangedForDevice", "", {'u', 'u', 'b', 'r'})},
      {A, "SSOListBackUps", "s", "", false, sso("listBackUpsForRequest", "", {'r'})},
      {A, "SSOStoreBackUpForDeviceSerialReasonRequest", "uuus", "", false,
       sso("storeBackUpForDevice", "store.backup", {'u', 'u', 'u', 'r'})},
      {A, "SSODeleteBackUpAtPathWithRequest", "ss", "", false, sso("deleteBackUpAtPath", "", {'p', 'r'})},
      {A, "SSORestoreBackUpForDeviceSerialPathRequest", "uuss", "", false,
       sso("restoreBackUpForDevice", "", {'u', 'u', 'p', 'r'})},
      {A, "SSOSubscribeToEmailNotificationsRequest", "bs", "", false,
       sso("subscribeToEmailNotifications", "subscription.set", {'b', 'r'})},
      {A, "SSOEmailSubscriptionStatus", "s", "", false,
       sso("emailSubscriptionStatus", "subscription.status", {'r'})},
      {A, "SSOCachedAccountInfo", "", "a{sv}", false, [d](auto& c) { replyDict(c, d->ssoCachedAccountInfo()); }},
      {A, "SSOValidateLogin", "s", "", false, sso("validateLoggedInSession", "", {'r'})},
      {A, "SSOIsUserLoggedIn", "", "b", false, [d](auto& c) { replyBool(c, d->ssoIsUserLoggedIn()); }},
      {A, "SSORequestCancelOperation", "s", "", false,
       [d](auto& c) {
         d->ssoCancelOperation(c->string());
         c->reply();
       }},
      {A, "resetNotificationEntryForKey", "s", "", true, [d](auto& c) {
         auto key = c->string();
         c->reply();
         d->resetNotificationEntryForKey(key);
       }},
      {A, "convertedSpeedForModelIdUnitId", "iuu", "q", false,
       [d](auto& c) {
         auto speed = c->i32();
         auto model = c->u32();
         d->convertedSpeedForModelIdUnitId(speed, model, c->u32(), [c](std::uint16_t value) {
           c->replyWith([value](sdbus::Message& m) { m << value; });
         });
       }},
      {A, "toggleMuteMicrophoneNotification", "b", "", false,
       [d](auto& c) {
         d->toggleMuteMicrophoneNotification(c->boolean());
         c->reply();
       }},
      {A, "checkAccessibility", "i", "", true, [d](auto& c) {
         c->i32();  // ignored
         c->reply();
         d->checkAccessibility();
       }},
      {A, "showInputMonitoringPrompt", "", "", true, runOneway(&QBDaemonAPI::showInputMonitoringPrompt)},
      {A, "sendBluetoothReportWithDictionary", "a{sv}", "", true, [d](auto& c) {
         auto report = c->dictionary();
         c->reply();
         d->sendBluetoothReportWithDictionary(report);
       }},
      // New software and config-driven notices
      {N, "activeCampaign", "", "x", false,
       [d](auto& c) {
         auto v = d->activeCampaign();
         c->replyWith([v](sdbus::Message& m) { m << v; });
       }},
      {N, "isCampaignDevice", "u", "b", false, [d](auto& c) { replyBool(c, d->isCampaignDevice(c->u32())); }},
      {N, "isNewSoftwareInstalled", "", "b", false, [d](auto& c) { replyBool(c, d->isNewSoftwareInstalled()); }},
      {N, "isNewSoftwareUninstalled", "", "b", false, [d](auto& c) { replyBool(c, d->isNewSoftwareUninstalled()); }},
      {N, "showNewSoftwareCampaignOSNotification", "", "", false, run(&QBDaemonAPI::showNewSoftwareCampaignOSNotification)},
      {N, "showNewSoftwareInstallOSNotification", "", "", false, run(&QBDaemonAPI::showNewSoftwareInstallOSNotification)},
      {N, "downloadNewSoftwareSettingsFile", "", "", false, run(&QBDaemonAPI::downloadNewSoftwareSettingsFile)},
      {N, "setupDaemonStartedCounter", "", "", false, run(&QBDaemonAPI::setupDaemonStartedCounter)},
      {N, "downloadBrivelNewSoftwareInstaller", "", "", false, run(&QBDaemonAPI::downloadBrivelNewSoftwareInstaller)},
      {N, "installBrivelNewSoftware", "", "", false, run(&QBDaemonAPI::installBrivelNewSoftware)},
      {N, "downloadConfigDataFile", "", "", false, run(&QBDaemonAPI::downloadConfigDataFile)},
      {N, "titleTextForDevice", "u", "bs", false, noticeText("title")},
      {N, "infoTextForDevice", "u", "bs", false, noticeText("info")},
      {N, "imagePathForDevice", "u", "bs", false, noticeText("image")},
      {N, "cancelButtonTextForDevice", "u", "bs", false, noticeText("cancel")},
      {N, "okButtonTextForDevice", "u", "bs", false, noticeText("ok")},
      {N, "forceShowDialogAgain", "", "b", false, [d](auto& c) { replyBool(c, d->forceShowDialogAgain()); }},
  };
  std::vector<Method> methods;
  for (const Row& row : rows) {
    const MethodBounds* argumentBounds = DaemonAccessBounds::boundsFor(row.name);
    if (!argumentBounds) throw std::logic_error("the bounds table lacks " + row.name);
    methods.push_back({row.interface, row.name, row.inSignature, row.outSignature, row.oneway,
                       [bounds, argumentBounds, handler = row.handler](const IncomingCallRef& call) {
                         handler(std::make_shared<BoundedCall>(call, *bounds, *argumentBounds));
                       }});
  }
  return methods;
}

DaemonAccessServer::DaemonAccessServer(QBDaemonAPI& api, sdbus::IConnection& connection, uid_t acceptedUid,
                                       std::unique_ptr<ipc::SenderCheck> senderCheck,
                                       std::function<void()> afterSend)
    : bounds_([&api](std::uint32_t productId) { return api.knowsProductId(productId); }),
      server_(connection, kDaemonObjectPath, acceptedUid, std::move(senderCheck), std::move(afterSend),
              [](int level, const std::string& line) { APP_LOG(level, "[DaemonAccessServer] %s", line.c_str()); }) {
  for (auto& method : table(&api, &bounds_)) server_.add(std::move(method));
}

DaemonAccessServer::~DaemonAccessServer() = default;

void DaemonAccessServer::install() {
  if (installed_) return;
  server_.finishRegistration();
  installed_ = true;
}

std::vector<DaemonAccessServer::MethodInfo> DaemonAccessServer::methods() {
  // The table's shape does not depend on the object: build it over no object, never call it.
  std::vector<MethodInfo> out;
  for (auto& m : table(nullptr, nullptr))
    out.push_back({m.interface, m.name, m.inSignature, m.outSignature, m.oneway});
  return out;
}

}  // namespace agent
