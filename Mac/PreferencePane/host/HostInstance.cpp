#include "Mac/PreferencePane/host/HostInstance.h"

#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include "Mac/PaneLog/PaneLog.h"
#include "Platform/ipc/BusDriver.h"
#include "Platform/ipc/MethodServer.h"
#include "Platform/ipc/NameOwner.h"
#include "Platform/ipc/SenderCheck.h"
#include "Platform/ipc/UserInfoCodec.h"

namespace brivel {

namespace {
constexpr const char* kTag = "CorvBrivel";
constexpr size_t kMaxArguments = 64;
constexpr size_t kMaxArgumentBytes = 64 * 1024;
}  // namespace

HostInstance::HostInstance(runloop::RunLoop& loop, const std::string& address)
    : loop_(loop),
      connection_(address.empty() ? sdbus::createSessionBusConnection()
                                  : sdbus::createSessionBusConnectionWithAddress(address)) {
  driver_ = std::make_unique<ipc::BusDriver>(*connection_, loop_, [](const std::string& why) {
    prefpane::paneLog(kTag, 0, "session bus connection lost: %s", why.c_str());
  });
}

HostInstance::~HostInstance() {
  server_.reset();
  driver_.reset();
}

bool HostInstance::claim(HandOver onHandOver) {
  try {
    connection_->requestName(kBusName);
  } catch (const sdbus::Error& e) {
    driver_->refresh();
    if (e.getName() == "org.freedesktop.DBus.Error.FileExists" || e.getName() == "System.Error.EEXIST") return false;
    throw;
  }
  auto refresh = [this] { driver_->refresh(); };
  server_ = std::make_unique<ipc::MethodServer>(*connection_, kObjectPath, ::geteuid(),
                                                std::make_unique<ipc::BusSenderCheck>(*connection_, refresh), refresh);
  server_->add({kInterface, "HandOver", "v", "", false, [this, onHandOver](const ipc::IncomingCallRef& call) {
                  const plist::Value value = call->variant();
                  const plist::Array* list = value.asArray();
                  if (!list || list->size() > kMaxArguments)
                    throw ipc::ArgumentError("an array of at most 64 strings is expected");
                  std::vector<std::string> arguments;
                  for (const plist::Value& item : *list) {
                    if (!item.isString() || item.asString()->size() > kMaxArgumentBytes)
                      throw ipc::ArgumentError("arguments are strings of at most 64 KiB");
                    arguments.push_back(*item.asString());
                  }
                  call->reply();
                  loop_.perform([onHandOver, arguments] { onHandOver(arguments); });
                }});
  server_->finishRegistration();
  driver_->refresh();
  return true;
}

bool HostInstance::handOver(const std::vector<std::string>& arguments) {
  plist::Array list;
  for (const std::string& a : arguments) list.push_back(plist::Value(a));
  plist::Dictionary check;
  check.set("arguments", plist::Value(list));
  ipc::UserInfoCodec::validate(check);
  std::optional<ipc::NameOwner> owner;
  try {
    owner = ipc::ownerOfName(*connection_, kBusName);
  } catch (const sdbus::Error&) {
    driver_->refresh();
    throw;
  }
  driver_->refresh();
  if (!owner) throw sdbus::Error("org.freedesktop.DBus.Error.NameHasNoOwner", std::string(kBusName) + " has no owner");
  if (owner->uid != ::geteuid()) {
    prefpane::paneLog(kTag, 0, "the owner %s of %s runs as user %u, not as this user: the arguments are not handed to it",
                      owner->uniqueName.c_str(), kBusName, static_cast<unsigned>(owner->uid));
    return false;
  }
  // The owner checked, not whoever holds the name by the time the call arrives.
  auto proxy = sdbus::createProxy(*connection_, owner->uniqueName, kObjectPath);
  auto message = proxy->createMethodCall(kInterface, "HandOver");
  ipc::UserInfoCodec::writeVariant(message, plist::Value(list));
  proxy->callMethod(message, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::seconds(10)).count());
  driver_->refresh();
  return true;
}

}  // namespace brivel
