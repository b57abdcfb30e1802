#pragma once
// The account front in this process, for what the running agent does not let a test count:
// the backend and the automatic backups over an identity client that is signed in with one
// token pair, a cloud data client with a scripted listing that records what is stored, and
// the real backup orchestrator over a settings provider that packs one fixed record. The
// clients answer on the run loop, after the call returned, as the real ones answer later
// from their own threads; everything runs on a manual run loop.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CrossPlatform/account-clients/src/cidp.h"
#include "CrossPlatform/account-clients/src/ssodata.h"
#include "CrossPlatform/ssoutil/src/ssoBackup.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/account/QBSSOBackend.h"
#include "Mac/Daemon/account/QBSSOBackups.h"
#include "Platform/ipc/InProcessNotificationCenter.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/secrets/SecretStore.h"

namespace agent::testing {

// Signed in for good, with a verified account (unless told otherwise; signed out until a
// sign-in where `signedOut`).
class SignedInIdentity final : public corv::sso::cidp {
 public:
  bool verified = true;
  bool signedOut = false;
  std::vector<std::string> locales;  // every locale set, in order
  void set_locale(const std::string& locale) override { locales.push_back(locale); }
  void set_useragent(const std::string&) override {}
  void set_url(const std::string&) override {}
  void set_client(const std::string&) override {}
  void key_store(std::shared_ptr<key_store_api> store) override { keys_ = std::move(store); }
  bool is_logged_out() override { return signedOut; }
  void create(const credentials&, const claims&, token_callback callback) override { callback(ok(), tokens()); }
  void login(const credentials&, signin_callback callback) override { callback(ok(), tokens(), false); }
  void login(const social&, signin_callback callback) override { callback(ok(), tokens(), false); }
  void login_web_sso(const web_sso&, signin_callback callback) override {
    signedOut = false;
    callback(ok(), tokens(), false);
  }
  void get_id(token_callback callback) override { callback(ok(), tokens()); }
  void get_userinfo(userinfo_callback callback) override {
    userinfo user;
    user.email = "odile.frane@example.invalid";
    user.given_name = "Odile";
    callback(ok(), tokens(), verified, user);
  }
  void validate(token_callback callback) override { callback(ok(), tokens()); }
  void resend(result_callback callback) override { callback(ok()); }
  void logout(signout_callback callback) override { callback(); }
  void delete_account(result_callback callback) override { callback(ok()); }
  void forgot(const std::string&, result_callback callback) override { callback(ok()); }
  std::int32_t get_rate_limit() override { return 0; }
  void reset_rate_limit() override {}
  bool is_email_verified() override { return verified; }

 private:
  static result ok() { return {200, {}}; }
  static token tokens() { return {"id-front", "access-front"}; }
  std::shared_ptr<key_store_api> keys_;
};

// A cloud data store with a scripted listing; stores are recorded by name.
class ScriptedCloudData final : public corv::sso::ssodata {
 public:
  explicit ScriptedCloudData(runloop::RunLoop& loop) : loop_(loop) {}
  result listed{200, {}};
  std::string listing = "[]";
  // Product ids (lower-case hexadecimal) whose stores the service refuses.
  std::set<std::string> refusedProducts;
  std::vector<std::string> patterns;  // of every listing asked for
  std::vector<std::string> stored;    // names, in order

  void set_useragent(const std::string&) override {}
  void set_url(const std::string&) override {}
  void list(const token&, const std::string& pattern, text_callback callback) override {
    patterns.push_back(pattern);
    later([callback, r = listed, text = listing] { callback(r, r.code == 200 ? text : std::string()); });
  }
  void fetch(const token&, const std::string&, text_callback callback) override {
    later([callback] { callback({404, "HTTP404 not found"}, {}); });
  }
  void store(const token&, const std::string& name, const std::string&, result_callback callback) override {
    stored.push_back(name);
    const bool refused = refusedProducts.count(corv::ssoUtil::ssoBackup::getElementFromPath(name, 3)) > 0;
    later([callback, refused] { callback(refused ? result{507, "HTTP507 full"} : result{200, {}}); });
  }
  void delete_data(const token&, const std::string&, result_callback callback) override {
    later([callback] { callback({200, {}}); });
  }
  void delete_if(const token&, const std::string&, selector, result_callback completion) override {
    later([completion] { completion({200, {}}); });
  }

 private:
  void later(std::function<void()> answer) { loop_.perform(std::move(answer)); }
  runloop::RunLoop& loop_;
};

// Packs every device's settings as one small record.
class FixedSettingsProvider final : public corv::ssoUtil::ssoBackup::setting_interface {
 public:
  std::string getPackagedSettings(std::uint32_t, std::uint32_t) override { return R"({"pointerSpeed":7})"; }
  bool settingsAreDefault(std::uint32_t, std::uint32_t) override { return false; }
  bool settingsMatch(std::uint32_t, const std::string&, const std::string&) override { return false; }
  void writeSnapshot(std::uint32_t, std::uint32_t, const std::string&) override {}
  std::string readSnapshot(std::uint32_t, std::uint32_t) override { return {}; }
  void restoreBackup(const std::string&, std::uint32_t, std::uint32_t, const std::string&,
                     corv::ssoUtil::ssoBackup::completion done) override {
    done({200, "Device settings restored successfully", 1, {}});
  }
};

class AccountFrontRig {
 public:
  static constexpr const char* kComputer = "5eedc0de5eedc0de5eedc0de5eedc0de";

  AccountFrontRig() {
    QBSettingsManager::Configuration c;
    c.settingsFolder = folder / "settings";
    c.root = folder / "root";
    c.bundleVersion = "10.26.0";
    c.osVersionLegacy = "120";
    settings = std::make_unique<QBSettingsManager>(c);
    orchestrator.registerInterface(&provider);

    QBSSOBackend::Services s;
    s.mainLoop = &loop;
    s.settings = settings.get();
    s.notifications = &notifications;
    s.secrets = std::make_shared<secrets::MemorySecretStore>();
    s.identity = &identity;
    s.data = &data;
    s.orchestrator = &orchestrator;
    s.identityUrl = "https://accounts.quillmere.invalid";
    s.userAgent = "Brivel/10.26.0 (Linux 12)";
    s.reachable = [](const ServiceEndpoint&, int) { return true; };
    s.devices = [this] { return devices; };
    s.computerIdentifier = [] { return std::string(kComputer); };
    s.backupDevicesAsNeeded = [this] {
      if (backups) backups->backupDevicesAsNeeded();
    };
    s.userDidSignOut = [this] {
      if (backups) backups->userDidSignOut();
    };
    front = std::make_shared<QBSSOBackend>(std::move(s));
    backups = std::make_unique<QBSSOBackups>(
        *front, QBSSOBackups::Services{settings.get(), [this] { return devices; },
                                       [] { return std::string(kComputer); },
                                       [this] { return "UUID-" + std::to_string(++uuids); }});
  }
  ~AccountFrontRig() { loop.runUntilIdle(); }

  // The user information of the signed-in account: the front caches it (verified or not),
  // and the first-backup pass follows.
  plist::Dictionary getInfo() {
    const std::string id = "INFO-" + std::to_string(++infos);
    plist::Array arguments;
    arguments.emplace_back(id);  // the server hands the request id on among the arguments
    return ask("getInfo", arguments, id);
  }
  // The reply to a request as the settings server hands it on (`arguments` in its order, the
  // request id among them), once everything it started has run.
  plist::Dictionary ask(const std::string& operation, const plist::Array& arguments, const std::string& id) {
    plist::Dictionary answer;
    front->request(operation, arguments, id, [&](const plist::Dictionary& p) { answer = p; });
    loop.runUntilIdle();
    return answer;
  }
  // The name of a backup of `product` listed for this computer (or another one).
  static std::string listedBackup(const std::string& product, const std::string& computer = kComputer) {
    return "/Linux/12/" + computer + "/" + product + "/0/20261102T101500Z/quill-desk::Quillmere::QM-7::";
  }

  corv::testing::TempDir folder;
  runloop::ManualRunLoop loop;
  ipc::InProcessNotificationCenter notifications;
  std::unique_ptr<QBSettingsManager> settings;
  SignedInIdentity identity;
  ScriptedCloudData data{loop};
  FixedSettingsProvider provider;
  corv::ssoUtil::ssoBackup orchestrator{[this] {
    corv::ssoUtil::ssoBackup::Environment environment;
    environment.identitySources = {folder / "root", {}, [] { return std::string("Quill Desk"); }};
    return environment;
  }()};
  std::vector<QBSSOBackend::Device> devices;
  std::shared_ptr<QBSSOBackend> front;
  std::unique_ptr<QBSSOBackups> backups;

 private:
  int uuids = 0;
  int infos = 0;
};

}  // namespace agent::testing
