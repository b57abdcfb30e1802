/*
 * Builds the method table of both bus interfaces and turns each row into a handler for the method
 * server. An incoming call is wrapped in a BoundedCall with its row of bounds; the handler reads
 * the arguments through it in signature order, calls the QBDaemonAPI member and answers. Handlers
 * come from dispatch() and its shorthands where bus arguments and parameters match, and from
 * lambdas elsewhere, for instance where the answer arrives by callback. They keep plain pointers
 * to the API object, the bounds and the answer keeper, so these must be there whenever a call is
 * handled. The constructor adds every method, and install() then completes the registration.
 */
#include "Mac/Daemon/app/DaemonAccessServer.h"

#include <sdbus-c++/sdbus-c++.h>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/app/BoundedCall.h"
#include "Mac/Common/OtherAdditions/AgentNotifications.h"
#include "Mac/Daemon/app/QBDaemonAPI.h"

namespace agent {

namespace {

using ipc::IncomingCallRef;
using Method = ipc::MethodServer::Method;
using Handler = std::function<void(const BoundedCallRef&)>;

// A method as the table writes it: its handler reads the arguments through the bounds.
struct Row {
  // The signatures are written by hand and must agree with the handler: inSignature with its
  // reads, in order and type, and outSignature with the values its reply writes.
  std::string interface, name, inSignature, outSignature;
  // Handed to the method server as it stands; it does not decide when the handler answers. That
  // follows from the handler's Answer, so a row marked true and built by dispatchChange is still
  // answered only once its change is stored.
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
  // The writer holds v by reference, here and in the helpers below, so it has to run before
  // replyWith returns. An answer sent later must keep its own copy of the value, as dispatch does
  // for OnceStored.
  c->replyWith([&v](sdbus::Message& m) { m << v; });
}
void replyDict(const BoundedCallRef& c, const plist::Dictionary& v) {
  c->replyWith([&v](sdbus::Message& m) { ipc::writeDictionary(m, v); });
}
void replyOptString(const BoundedCallRef& c, const std::optional<std::string>& v) {
  // Both values are written even when v is empty, because the signature "bs" is fixed: "/a" goes
  // out as true, "/a" and an absent string as false, "".
  c->replyWith([&v](sdbus::Message& m) { m << bool(v) << (v ? *v : std::string()); });
}
void replyOptDict(const BoundedCallRef& c, const std::optional<plist::Dictionary>& v) {
  c->replyWith([&v](sdbus::Message& m) {
    m << bool(v);
    // The dictionary is written in either case, since a reader of "ba{sv}" expects one after the
    // flag.
    ipc::writeDictionary(m, v ? *v : plist::Dictionary{});
  });
}
void replyRecords(const BoundedCallRef& c, const std::vector<QBDeviceInfoRef>& records) {
  // The snapshots are taken before the reply is begun. Each record must be non-null here, unlike
  // in the overload for a single record, which accepts null.
  std::vector<plist::Dictionary> snapshots;
  for (const auto& r : records) snapshots.push_back(r->snapshot());
  c->replyWith([&snapshots](sdbus::Message& m) { ipc::writeDictionaries(m, snapshots); });
}
void replyArray(const BoundedCallRef& c, const plist::Array& v) {
  // The array is wrapped in a plist::Value so that it travels as one variant, the form for rows
  // whose out signature is "v".
  c->replyWith([&v](sdbus::Message& m) { ipc::writeValue(m, plist::Value(v)); });
}

// The reply of a method by the type of its result.
void replyResult(const BoundedCallRef& c, bool v) { replyBool(c, v); }
// Overload resolution picks the wire type, so a member's exact result type matters: std::int32_t
// is written as "i", std::int64_t as "x", bool as "b". A result of type const char* would pick the
// bool overload, since a pointer converts to bool before it converts to std::string.
void replyResult(const BoundedCallRef& c, std::int32_t v) { replyI32(c, v); }
void replyResult(const BoundedCallRef& c, std::int64_t v) {
  c->replyWith([v](sdbus::Message& m) { m << v; });
}
void replyResult(const BoundedCallRef& c, const std::string& v) { replyString(c, v); }
void replyResult(const BoundedCallRef& c, const plist::Dictionary& v) { replyDict(c, v); }
void replyResult(const BoundedCallRef& c, const plist::Array& v) { replyArray(c, v); }
void replyResult(const BoundedCallRef& c, const std::optional<std::string>& v) { replyOptString(c, v); }
void replyResult(const BoundedCallRef& c, const std::optional<plist::Dictionary>& v) { replyOptDict(c, v); }
void replyResult(const BoundedCallRef& c, const std::vector<QBDeviceInfoRef>& v) { replyRecords(c, v); }
void replyResult(const BoundedCallRef& c, const QBDeviceInfoRef& record) {
  // A null record is sent as false with an empty dictionary, so the caller can tell "no such
  // device" from a device with an empty snapshot.
  replyOptDict(c, record ? std::optional(record->snapshot()) : std::nullopt);
}

// An argument of a method read by its parameter's type, checked against its bound.
template <class T>
T readArgument(BoundedCall& c);
// The general template is only declared. A member with a parameter type that has no specialization
// below therefore does not build; add the specialization here, with a checked read in BoundedCall
// to match.
template <>
std::uint32_t readArgument<std::uint32_t>(BoundedCall& c) { return c.u32(); }
template <>
std::int32_t readArgument<std::int32_t>(BoundedCall& c) { return c.i32(); }
template <>
bool readArgument<bool>(BoundedCall& c) { return c.boolean(); }
template <>
std::string readArgument<std::string>(BoundedCall& c) { return c.string(); }
template <>
plist::Dictionary readArgument<plist::Dictionary>(BoundedCall& c) { return c.dictionary(); }
template <>
plist::Array readArgument<plist::Array>(BoundedCall& c) { return c.dictionaries(); }

// When a method answers its caller: after its work; oneway, before it; or, for a method
// that changes what the agent stores, once the work is done and the settings it changed
// are on disk (an error when their write failed), so that what the caller was told it set
// outlives a crash right after.
enum class Answer { AfterWork, BeforeWork, OnceStored };

// The handler of a method whose bus arguments are the member's parameters in their order
// and whose reply is its result: reads every argument (a refused one ends the call before
// any work), calls the member and replies.
template <class Object, class Result, class... Parameters>
Handler dispatch(Object* d, Result (Object::*method)(Parameters...), Answer answer = Answer::AfterWork,
                 AnswersOnceStored* onceStored = nullptr) {
  // Only the pointers are copied, nothing is read through them yet. That lets methods() build the
  // table with null pointers, as long as none of its handlers is called.
  return [d, method, answer, onceStored](const BoundedCallRef& c) {
    // Braced: the arguments are read left to right.
    std::tuple<std::decay_t<Parameters>...> arguments{readArgument<std::decay_t<Parameters>>(*c)...};
    // The tuple owns the decayed values, so a const std::string& parameter refers to a string that
    // lives until the handler returns. std::apply passes them as lvalues, which suits parameters
    // taken by value or by const reference but not by rvalue reference.
    auto work = [&] { return std::apply([&](auto&... a) { return (d->*method)(a...); }, arguments); };
    // This mode needs a non-null onceStored; dispatchChange is the shorthand that passes one
    // along.
    if (answer == Answer::OnceStored) {
      // Taken before the work, so that whatever the work changes comes after the mark. Taken
      // afterwards, it could no longer tell this call's changes from earlier ones.
      const std::uint64_t mark = onceStored->mark();
      if constexpr (std::is_void_v<Result>) {
        work();
        onceStored->answer(c, mark);
      } else {
        // The capture runs work() while the closure is being built, so the change is made before
        // answer() is entered. The result is kept in the closure because the reply may go out
        // after this handler has returned and its arguments are gone.
        onceStored->answer(c, mark, [result = work()](const BoundedCallRef& call) { replyResult(call, result); });
      }
    } else if constexpr (std::is_void_v<Result>) {
      // The arguments have been read by this point, so even a caller that is answered early still
      // gets an error for a value beyond its bound. What happens in the work itself can no longer
      // reach that caller.
      if (answer == Answer::BeforeWork) c->reply();
      work();
      if (answer == Answer::AfterWork) c->reply();
    } else {
      // BeforeWork has no effect in this branch, as there is nothing to send until the member has
      // returned.
      replyResult(c, work());  // a result is its own answer, sent after the work
    }
  };
}
template <class Object, class Result, class... Parameters>
Handler dispatch(Object* d, Result (Object::*method)(Parameters...) const) {
  // Const members take no Answer: the reply follows the work. The member must return a value,
  // because replyResult cannot be given a void expression.
  return [d, method](const BoundedCallRef& c) {
    std::tuple<std::decay_t<Parameters>...> arguments{readArgument<std::decay_t<Parameters>>(*c)...};
    replyResult(c, std::apply([&](auto&... a) { return (d->*method)(a...); }, arguments));
  };
}
// A oneway method: the caller is answered before the work.
template <class Object, class... Parameters>
Handler dispatchOneway(Object* d, void (Object::*method)(Parameters...)) {
  // Accepts only members that return void, so a method with a result cannot be answered early by
  // mistake.
  return dispatch(d, method, Answer::BeforeWork);
}
// A method that changes what the agent stores: the caller is answered once it is on disk.
template <class Object, class Result, class... Parameters>
Handler dispatchChange(Object* d, Result (Object::*method)(Parameters...), AnswersOnceStored* onceStored) {
  // The result may be void or a value. For addProfileForPidUnitIdWithNameWithBundleIdWithAppPath,
  // say, the caller receives its boolean only after the store has been written, or an error in its
  // place.
  return dispatch(d, method, Answer::OnceStored, onceStored);
}

}  // namespace

std::vector<Method> DaemonAccessServer::table(QBDaemonAPI* api, const DaemonAccessBounds* bounds,
                                              AnswersOnceStored* onceStored) {
  const std::string A = kDaemonAccessInterface;
  const std::string N = kDaemonAccessNewSoftwareInterface;
  QBDaemonAPI* d = api;
  // Makes the handler of an account or backup request. The letters in kinds must follow the row's
  // signature one for one: "says" is s, ay, s and goes with {'s', 'd', 'r'}. That call yields
  // three entries in args, the string, the data and the request id, with the id also kept in
  // request.
  auto sso = [d](std::string operation, std::string discard, std::vector<char> kinds) -> Handler {
    // kinds: s string, d data, u u32, b bool, p a backup's cloud identifier; the request id
    // is named by 'r'.
    return [d, operation, discard, kinds](const BoundedCallRef& c) {
      // Filled in the order of the bus arguments, so ssoRequest finds each value at the position
      // it has in the signature, the request id included.
      plist::Array args;
      std::string request;
      for (char k : kinds) {
        switch (k) {
          case 'r': request = c->string(); args.emplace_back(request); break;
          case 's': args.emplace_back(c->string()); break;
          // The identifier goes through checkedBackupIdentifier as it is read, and what that
          // returns is what ssoRequest gets, not the caller's string.
          case 'p': args.emplace_back(QBDaemonAPI::checkedBackupIdentifier(c->string())); break;
          case 'd': args.emplace_back(c->bytes()); break;
          // Widened to 64 bits for the property-list value; the number itself is unchanged.
          case 'u': args.emplace_back(std::uint64_t(c->u32())); break;
          case 'b': args.emplace_back(c->boolean()); break;
        }
      }
      // Called after the last read, so a refused argument ends the call before any request is
      // started. The sender's bus name goes along with the request.
      d->ssoRequest(operation, discard, args, request, c->sender());
      // An empty reply that says only that the request was handed over. Its outcome comes in the
      // later notification, which the caller matches by request id.
      c->reply();
    };
  };
  auto noticeText = [d](const char* which) -> Handler {
    // which is kept as a bare pointer for as long as the handler lives, so it must be a string
    // literal or something else that is never freed.
    return [d, which](const BoundedCallRef& c) {
      const auto pid = c->u32();
      replyOptString(c, d->noticeTextForDevice(which, pid));
    };
  };

  // One row per method: interface, name, in and out signature, oneway, handler. A new method also
  // needs a row in the DaemonAccessBounds table, or building this one throws. Choose
  // dispatchChange for a member that changes stored settings; with plain dispatch the caller would
  // be answered before the change is on disk.
  const std::vector<Row> rows = {
      // Device information
      {A, "getDeviceInfoList", "", "aa{sv}", false, dispatch(d, &QBDaemonAPI::getDeviceInfoList)},
      {A, "getVelmoraDeviceInfoList", "", "v", false, dispatch(d, &QBDaemonAPI::getVelmoraDeviceInfoList)},
      {A, "getHalvetDeviceInfoList", "", "a{sv}", false, dispatch(d, &QBDaemonAPI::getHalvetDeviceInfoList)},
      {A, "getNewNonBrivelDeviceInfoList", "", "a{sv}", false,
       dispatch(d, &QBDaemonAPI::getNewNonBrivelDeviceInfoList)},
      {A, "getDeviceInfoByPid", "u", "ba{sv}", false, dispatch(d, &QBDaemonAPI::getDeviceInfoByPid)},
      // Settings and profiles
      {A, "setDeviceSettingsUnitIdSettings", "uua{sv}", "", true,
       dispatchChange(d, &QBDaemonAPI::setDeviceSettingsUnitIdSettings, onceStored)},
      {A, "getDeviceSettingsUnitId", "uu", "a{sv}", false, dispatch(d, &QBDaemonAPI::getDeviceSettingsUnitId)},
      {A, "getDefaultDeviceSettings", "u", "a{sv}", false, dispatch(d, &QBDaemonAPI::getDefaultDeviceSettings)},
      {A, "getDaemonVersion", "", "s", false, dispatch(d, &QBDaemonAPI::getDaemonVersion)},
      {A, "checkCorvMgrUpdates", "", "", true, dispatchOneway(d, &QBDaemonAPI::checkCorvMgrUpdates)},
      {A, "thereArePendingUpdates", "", "b", false, dispatch(d, &QBDaemonAPI::thereArePendingUpdates)},
      {A, "IsRequestsQueueEmpty", "", "b", false, dispatch(d, &QBDaemonAPI::isRequestsQueueEmpty)},
      {A, "notifyPendingUpdates", "", "", true, dispatchOneway(d, &QBDaemonAPI::notifyPendingUpdates)},
      {A, "installPendingUpdates", "", "", true, dispatchOneway(d, &QBDaemonAPI::installPendingUpdates)},
      {A, "systemRestartIsRequired", "", "b", false, dispatch(d, &QBDaemonAPI::systemRestartIsRequired)},
      {A, "getPackagePathForDeviceIdForExtendedModelId", "uu", "bs", false,
       [d](auto& c) {
         // Read in a statement of its own, because the order in which a call's arguments are
         // evaluated is not fixed. With both reads inside the call, the device id and the extended
         // model id could change places.
         auto id = c->u32();
         // Shares its member with the next row and passes false for the flag that the longer
         // method takes from its caller.
         replyOptString(c, d->getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded(id, c->u32(), false));
       }},
      {A, "getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded", "uub", "bs", false,
       [d](auto& c) {
         auto id = c->u32();
         auto ext = c->u32();
         // One read may stay inside the call, as the two before it are already done.
         replyOptString(c, d->getPackagePathForDeviceIdForExtendedModelIdCreateIfNeeded(id, ext, c->boolean()));
       }},
      {A, "checkPackageUpdateForDeviceIdForExtendedModelId", "uu", "", true,
       dispatchOneway(d, &QBDaemonAPI::checkPackageUpdateForDeviceIdForExtendedModelId)},
      {A, "checkAmbrelPackageUpdate", "", "", true, dispatchOneway(d, &QBDaemonAPI::checkAmbrelPackageUpdate)},
      {A, "removeRestartRequiredNotification", "", "", true,
       dispatchChange(d, &QBDaemonAPI::removeRestartRequiredNotification, onceStored)},
      {A, "getProfilesListForPidUnitId", "uu", "v", false, dispatch(d, &QBDaemonAPI::getProfilesListForPidUnitId)},
      {A, "addProfileForPidUnitIdWithNameWithBundleIdWithAppPath", "uusss", "b", false,
       dispatchChange(d, &QBDaemonAPI::addProfileForPidUnitIdWithNameWithBundleIdWithAppPath, onceStored)},
      {A, "removeProfileForPidUnitIdWithAppPath", "uus", "b", false,
       dispatchChange(d, &QBDaemonAPI::removeProfileForPidUnitIdWithAppPath, onceStored)},
      {A, "getDeviceSettingsUnitIdForAppPathForSettingsGroup", "uuss", "a{sv}", false,
       dispatch(d, &QBDaemonAPI::getDeviceSettingsUnitIdForAppPathForSettingsGroup)},
      {A, "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroup", "uua{sv}ss", "", true,
       [d, onceStored](auto& c) {
         auto pid = c->u32();
         auto unit = c->u32();
         auto settings = c->dictionary();
         auto path = c->string();
         auto group = c->string();
         // Follows the same order as dispatch: all reads, then the mark, then the change, then the
         // answer.
         const std::uint64_t mark = onceStored->mark();
         // The member has one parameter more than this bus method, so dispatchChange does not fit;
         // the refresh context is filled in as 0.
         d->setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext(pid, unit, settings, path, group,
                                                                                    0);
         onceStored->answer(c, mark);
       }},
      {A, "setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext", "uua{sv}ssi", "", true,
       dispatchChange(d, &QBDaemonAPI::setDeviceSettingsUnitIdSettingsForAppPathForSettingsGroupRefreshContext,
                      onceStored)},
      // Device state
      {A, "getCurrentHostIndexForPidUnitId", "uu", "i", false,
       [d](auto& c) {
         // Answered once the device's pass has read it.
         auto pid = c->u32();
         // The callback holds its own reference to the call, which keeps it alive after the
         // handler returns. Nothing is sent here, so the caller waits until the callback runs.
         d->getCurrentHostIndexForPidUnitId(pid, c->u32(), [c](std::int32_t index) { replyI32(c, index); });
       }},
      {A, "getPairedHostIndexForPidUnitId", "uu", "i", false,
       dispatch(d, &QBDaemonAPI::getPairedHostIndexForPidUnitId)},
      // Plug-ins
      {A, "getManifestFilePathForModelIdManifestNamePluginGUID", "uss", "bs", false,
       dispatch(d, &QBDaemonAPI::getManifestFilePathForModelIdManifestNamePluginGUID)},
      {A, "languagesFolderForPluginGUID", "s", "bs", false, dispatch(d, &QBDaemonAPI::languagesFolderForPluginGUID)},
      {A, "enableDeveloperMode", "b", "", true, dispatchOneway(d, &QBDaemonAPI::enableDeveloperMode)},
      {A, "isDeveloperMode", "", "b", false, dispatch(d, &QBDaemonAPI::isDeveloperMode)},
      {A, "isUSBCableAttachedForDeviceWithUnitId", "uu", "b", false,
       dispatch(d, &QBDaemonAPI::isUSBCableAttachedForDeviceWithUnitId)},
      {A, "requestInstallPlugins", "", "", true, dispatchOneway(d, &QBDaemonAPI::requestInstallPlugins)},
      {A, "installPlugins", "aa{sv}", "", true, dispatchOneway(d, &QBDaemonAPI::installPlugins)},
      // Logging
      {A, "enableLoggingWithOptions", "bu", "", false,
       [d](const BoundedCallRef& c) {
         // The switch writes the log settings as it is made: a failure is its answer.
         auto on = c->boolean();
         // The member returns a text on failure and nothing on success. The error carries the same
         // name as a failed write in AnswersOnceStored, so callers can treat both alike.
         if (auto failure = d->enableLoggingWithOptions(on, c->u32()))
           c->fail(AnswersOnceStored::kWriteFailed, *failure);
         else
           c->reply();
       }},
      {A, "collectLogsFromDate", "d", "", false,
       [d](const BoundedCallRef& c) {
         // Replies once the script has finished, with an error when the logs could not be
         // collected; the loop goes on meanwhile.
         d->collectLogsFromDate(c->real(), [c](const std::optional<std::string>& failure) {
           // A value in failure is the error text; an empty optional means success and gives an
           // empty reply.
           failure ? c->fail("org.freedesktop.DBus.Error.Failed", *failure) : c->reply();
         });
       }},
      {A, "defaultAssignmentDataForTask", "i", "ba{sv}", false,
       dispatch(d, &QBDaemonAPI::defaultAssignmentDataForTask)},
      {A, "getPluginInfoAtIndexWithModelId", "iu", "ba{sv}", false,
       dispatch(d, &QBDaemonAPI::getPluginInfoAtIndexWithModelId)},
      {A, "getPluginInfoForApplicationPath", "s", "ba{sv}", false,
       dispatch(d, &QBDaemonAPI::getPluginInfoForApplicationPath)},
      {A, "getPluginInfoForPluginGuid", "s", "ba{sv}", false, dispatch(d, &QBDaemonAPI::getPluginInfoForPluginGuid)},
      {A, "reloadPluginWithModelIdWithExecutablePath", "sus", "", false,
       [d](auto& c) {
         auto guid = c->string();
         auto model = c->u32();
         auto path = c->string();
         // The member runs first, whatever the guid. A false result is reported as an error only
         // when a guid was given: with guid "g" the caller gets AccessDenied, with an empty guid
         // it gets a plain reply.
         if (!d->reloadPluginWithModelIdWithExecutablePath(guid, model, path) && !guid.empty())
           c->fail("org.freedesktop.DBus.Error.AccessDenied", "not the executable of a known plug-in");
         else
           c->reply();
       }},
      {A, "isPluginInstalledForModelIdUnitIdMatchGUID", "suub", "i", false,
       dispatch(d, &QBDaemonAPI::isPluginInstalledForModelIdUnitIdMatchGUID)},
      {A, "restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath", "uuss", "", false,
       dispatchChange(d, &QBDaemonAPI::restorePluginAssignmentsToDefaultForModelIdUnitIdPluginApplicationPath, onceStored)},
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
      {A, "didAutomaticallySignout", "", "b", false, dispatch(d, &QBDaemonAPI::didAutomaticallySignout)},
      {A, "setAutomaticallySignout", "b", "", false, dispatchChange(d, &QBDaemonAPI::setAutomaticallySignout, onceStored)},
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
      {A, "SSOCachedAccountInfo", "", "a{sv}", false, dispatch(d, &QBDaemonAPI::ssoCachedAccountInfo)},
      {A, "SSOValidateLogin", "s", "", false, sso("validateLoggedInSession", "", {'r'})},
      {A, "SSOIsUserLoggedIn", "", "b", false, dispatch(d, &QBDaemonAPI::ssoIsUserLoggedIn)},
      {A, "SSORequestCancelOperation", "s", "", false, dispatch(d, &QBDaemonAPI::ssoCancelOperation)},
      {A, "resetNotificationEntryForKey", "s", "", true, dispatchChange(d, &QBDaemonAPI::resetNotificationEntryForKey, onceStored)},
      {A, "convertedSpeedForModelIdUnitId", "iuu", "q", false,
       [d](auto& c) {
         auto speed = c->i32();
         auto model = c->u32();
         // Speed and model are read beforehand to keep the signature's order "iuu". The answer
         // comes from the callback, which shares ownership of the call.
         d->convertedSpeedForModelIdUnitId(speed, model, c->u32(), [c](std::uint16_t value) {
           // Written directly instead of through replyResult: a std::uint16_t would be promoted to
           // the std::int32_t overload and go out as "i", while the row promises "q".
           c->replyWith([value](sdbus::Message& m) { m << value; });
         });
       }},
      {A, "toggleMuteMicrophoneNotification", "b", "", false,
       dispatch(d, &QBDaemonAPI::toggleMuteMicrophoneNotification)},
      {A, "checkAccessibility", "i", "", true, [d](auto& c) {
         c->i32();  // ignored
         // Answers before the work, as dispatchOneway would. The row has its own lambda because
         // the bus method carries an argument that the member does not take.
         c->reply();
         d->checkAccessibility();
       }},
      {A, "showInputMonitoringPrompt", "", "", true, dispatchOneway(d, &QBDaemonAPI::showInputMonitoringPrompt)},
      {A, "sendBluetoothReportWithDictionary", "a{sv}", "", true,
       dispatchOneway(d, &QBDaemonAPI::sendBluetoothReportWithDictionary)},
      // New software and config-driven notices
      {N, "activeCampaign", "", "x", false, dispatch(d, &QBDaemonAPI::activeCampaign)},
      {N, "isCampaignDevice", "u", "b", false, dispatch(d, &QBDaemonAPI::isCampaignDevice)},
      {N, "isNewSoftwareInstalled", "", "b", false, dispatch(d, &QBDaemonAPI::isNewSoftwareInstalled)},
      {N, "isNewSoftwareUninstalled", "", "b", false, dispatch(d, &QBDaemonAPI::isNewSoftwareUninstalled)},
      {N, "showNewSoftwareCampaignOSNotification", "", "", false,
       dispatchChange(d, &QBDaemonAPI::showNewSoftwareCampaignOSNotification, onceStored)},
      {N, "showNewSoftwareInstallOSNotification", "", "", false,
       dispatch(d, &QBDaemonAPI::showNewSoftwareInstallOSNotification)},
      {N, "downloadNewSoftwareSettingsFile", "", "", false, dispatch(d, &QBDaemonAPI::downloadNewSoftwareSettingsFile)},
      {N, "setupDaemonStartedCounter", "", "", false, dispatchChange(d, &QBDaemonAPI::setupDaemonStartedCounter, onceStored)},
      {N, "downloadBrivelNewSoftwareInstaller", "", "", false,
       dispatch(d, &QBDaemonAPI::downloadBrivelNewSoftwareInstaller)},
      {N, "installBrivelNewSoftware", "", "", false, dispatch(d, &QBDaemonAPI::installBrivelNewSoftware)},
      {N, "downloadConfigDataFile", "", "", false, dispatch(d, &QBDaemonAPI::downloadConfigDataFile)},
      {N, "titleTextForDevice", "u", "bs", false, noticeText("title")},
      {N, "infoTextForDevice", "u", "bs", false, noticeText("info")},
      {N, "imagePathForDevice", "u", "bs", false, noticeText("image")},
      {N, "cancelButtonTextForDevice", "u", "bs", false, noticeText("cancel")},
      {N, "okButtonTextForDevice", "u", "bs", false, noticeText("ok")},
      {N, "forceShowDialogAgain", "", "b", false, dispatch(d, &QBDaemonAPI::forceShowDialogAgain)},
  };
  std::vector<Method> methods;
  for (const Row& row : rows) {
    // Looked up by method name alone, so a name may occur only once across both interfaces; two
    // methods of the same name would share one row of bounds.
    const MethodBounds* argumentBounds = DaemonAccessBounds::boundsFor(row.name);
    // Stops the server from being built at all, so a method without bounds is noticed at start and
    // never served.
    if (!argumentBounds) throw std::logic_error("the bounds table lacks " + row.name);
    methods.push_back({row.interface, row.name, row.inSignature, row.outSignature, row.oneway,
                       [bounds, argumentBounds, handler = row.handler](const IncomingCallRef& call) {
                         // Each call gets its own BoundedCall, held by a shared pointer so that
                         // handlers which answer later can keep it. The bounds are dereferenced
                         // only here, when a call arrives.
                         handler(std::make_shared<BoundedCall>(call, *bounds, *argumentBounds));
                       }});
  }
  return methods;
}

// The product check keeps a reference to api, and so do the handlers through their pointer, so api
// must outlive this object.
DaemonAccessServer::DaemonAccessServer(QBDaemonAPI& api, sdbus::IConnection& connection, uid_t acceptedUid,
                                       std::unique_ptr<ipc::SenderCheck> senderCheck, std::function<void()> afterSend)
    : bounds_([&api](std::uint32_t productId) { return api.knowsProductId(productId); }),
      server_(connection, kDaemonObjectPath, acceptedUid, std::move(senderCheck), std::move(afterSend),
              [](int level, const std::string& line) { APP_LOG(level, "[DaemonAccessServer] %s", line.c_str()); }),
      onceStored_(api) {
  // Runs in the body, when all members exist. The handlers store the addresses of bounds_ and
  // onceStored_, so this object has to stay where it was built.
  for (auto& method : table(&api, &bounds_, &onceStored_)) server_.add(std::move(method));
}

DaemonAccessServer::~DaemonAccessServer() = default;

void DaemonAccessServer::install() {
  // A second call does nothing. The flag is set after finishRegistration(), so if that throws,
  // install() can be called again.
  if (installed_) return;
  server_.finishRegistration();
  installed_ = true;
}

std::vector<DaemonAccessServer::MethodInfo> DaemonAccessServer::methods() {
  // The table's shape does not depend on the object: build it over no object, never call it.
  std::vector<MethodInfo> out;
  // Every row is still looked up in the bounds table, so this throws for a method that lacks
  // bounds just as the constructor does.
  for (auto& m : table(nullptr, nullptr, nullptr))
    out.push_back({m.interface, m.name, m.inSignature, m.outSignature, m.oneway});
  return out;
}

}  // namespace agent
