#pragma once
// The agent as a process with the account service and the cloud data service of the test's
// own HTTPS server (trusted through the test's CA, named in a private identity settings
// file), on private buses, with no Secret Service there: the account's secrets go to the
// 0600 fallback file. A settings window stands in as a bus client that calls the agent and
// listens for the agent's account messages on the same connection.

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "CrossPlatform/account-clients/src/Base64Encode.h"
#include "Mac/Common/tests/TempDir.h"
#include "Mac/Daemon/app/tests/AgentProcess.h"
#include "Platform/ipc/BusNames.h"
#include "Platform/ipc/DaemonAccessClient.h"
#include "Platform/ipc/UserInfoCodec.h"
#include "Mac/Common/Settings/QBSettingsManager.h"
#include "Platform/plist/File.h"
#include "Platform/secrets/FileSecretStore.h"
#include "testing/https/MockHttpsServer.h"
#include "testing/https/TestCertificates.h"

namespace agent::testing {

inline constexpr const char* kAccountMessaging = "com.corvane.manager.sso.messaging";
inline constexpr const char* kAccountEvent = "com.corvane.manager.sso.event";
inline const std::string kTestClient = "7c1d0e2f-3a4b-4c5d-8e6f-a0b1c2d3e4f5";
inline const std::string kTestEmail = "tamsin.vell@example.invalid";

// A settings window's connection: its calls and the account messages addressed to it.
class AccountWindow {
 public:
  explicit AccountWindow(const std::string& address)
      : connection_(sdbus::createSessionBusConnectionWithAddress(address)),
        proxy_(sdbus::createProxy(*connection_, ipc::DaemonAccessClient::kBusName,
                                  ipc::DaemonAccessClient::kObjectPath)) {
    const std::string rule = std::string("type='signal',interface='") + ipc::bus::kInterface + "',member='" +
                             ipc::bus::kSignal + "'";
    match_ = connection_->addMatch(rule, [this](sdbus::Message& message) {
      std::string name, object;
      message >> name >> object;
      plist::Dictionary info = ipc::UserInfoCodec::read(message);
      std::lock_guard lock(mutex_);
      received_.push_back({name, info});
      changed_.notify_all();
    });
    connection_->enterEventLoopAsync();
  }
  ~AccountWindow() { connection_->leaveEventLoop(); }

  void call(const std::string& method, const std::function<void(sdbus::Message&)>& write) {
    auto message = proxy_->createMethodCall(ipc::DaemonAccessClient::kInterface, method);
    if (write) write(message);
    proxy_->callMethod(message);
  }
  // The payload of the reply under the request id, waiting for it (bounded).
  std::optional<plist::Dictionary> reply(const std::string& request) {
    std::unique_lock lock(mutex_);
    std::optional<plist::Dictionary> found;
    changed_.wait_for(lock, kGuard, [&] {
      for (const auto& [name, info] : received_)
        if (name == kAccountMessaging && info.getString("request") == request && info.getDict("payload")) {
          found = *info.getDict("payload");
          return true;
        }
      return false;
    });
    return found;
  }
  // Every account message received so far, in order.
  std::vector<plist::Dictionary> messages() {
    std::lock_guard lock(mutex_);
    std::vector<plist::Dictionary> out;
    for (const auto& [name, info] : received_)
      if (name == kAccountMessaging) out.push_back(info);
    return out;
  }
  // The position of the first notification of that name (or of a message under the request id).
  std::optional<std::size_t> position(const std::string& name, const std::string& request = {}) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < received_.size(); ++i)
      if (received_[i].first == name && (request.empty() || received_[i].second.getString("request") == request))
        return i;
    return std::nullopt;
  }
  std::size_t count(const std::string& name) {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& r : received_) n += r.first == name;
    return n;
  }
  bool waitForCount(const std::string& name, std::size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGuard, [&] {
      std::size_t seen = 0;
      for (const auto& r : received_) seen += r.first == name;
      return seen >= n;
    });
  }

 private:
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<sdbus::IProxy> proxy_;
  sdbus::Slot match_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, plist::Dictionary>> received_;
};

// Holds the server's answers back until opened; opens when it goes away, so that no request
// of the server waits past the test. The server keeps its state for requests still to come.
class ReplyGate {
 public:
  class State {
   public:
    void open() {
      std::lock_guard lock(mutex_);
      open_ = true;
      opened_.notify_all();
    }
    void waitUntilOpen() {
      std::unique_lock lock(mutex_);
      opened_.wait(lock, [this] { return open_; });
    }

   private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
  };

  ReplyGate() = default;
  ReplyGate(const ReplyGate&) = delete;
  ReplyGate& operator=(const ReplyGate&) = delete;
  ~ReplyGate() { open(); }
  void open() { state_->open(); }
  std::shared_ptr<State> state() const { return state_; }

 private:
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class AccountProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = ipc::testing::DbusMockTemplate::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    buses = std::make_unique<AgentBuses>();
    setVariable("XDG_DATA_HOME", std::nullopt);
    setVariable("XDG_CONFIG_HOME", std::nullopt);
    identityFile = home / "identity.conf";
    {
      std::ofstream out(identityFile);
      out << "url=" << server.url() << "\nclient=" << kTestClient << "\ndatastore=" << server.url()
          << "\nca=" << caFile.path() << "\n";
    }
    ::chmod(identityFile.c_str(), 0600);
    setVariable("CORV_IDENTITY_SETTINGS", identityFile.string());
  }
  void TearDown() override {
    agentProcess.reset();
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }
  void setVariable(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }

  // Whether `condition` holds within the guard.
  static bool eventually(const std::function<bool()>& condition) {
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      if (condition()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return condition();
  }
  // How often the agent's log holds `line` so far.
  std::size_t logged(const std::string& line) const {
    const std::string log = agentProcess ? agentProcess->log() : std::string();
    std::size_t n = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size())) ++n;
    return n;
  }

  // What the agent logs once its secret store has read the account's secrets.
  static constexpr const char* kSecretsRead = "[SSO] the secret store has read the account's secrets";

  // The agent, running until its server answers and, unless the test's keyring keeps them
  // from it (`secretsReadable` false), until it has read the account's secrets: whether a
  // user is signed in is known from then on.
  void startAgent(bool secretsReadable = true) {
    agentProcess = std::make_unique<AgentProcess>(home, buses->session.address(), buses->system.address(),
                                                  "agent.log");
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      try {
        ipc::DaemonAccessClient(buses->session.address()).getDaemonVersion();
        if (secretsReadable && !eventually([&] { return logged(kSecretsRead) > 0; }))
          ADD_FAILURE() << "the agent never read the account's secrets: " << agentProcess->log();
        return;
      } catch (const sdbus::Error&) {
        std::this_thread::sleep_for(20ms);  // not serving yet
      }
    }
    ADD_FAILURE() << "the agent does not serve: " << agentProcess->log();
  }
  void stopAgent() {
    agentProcess->signal(SIGTERM);
    EXPECT_EQ(agentProcess->wait(), 0) << agentProcess->log();
    agentProcess.reset();
  }

  // The agent's answer to the window's "is a user signed in".
  bool isUserLoggedIn() {
    bool signedIn = false;
    ipc::DaemonAccessClient(buses->session.address())
        .call(ipc::DaemonAccessClient::kInterface, "SSOIsUserLoggedIn", {}, [&](sdbus::Message& m) { m >> signedIn; });
    return signedIn;
  }

  // The account the agent tells the window it keeps.
  plist::Dictionary cachedAccountInfo() {
    plist::Dictionary cached;
    ipc::DaemonAccessClient(buses->session.address())
        .call(ipc::DaemonAccessClient::kInterface, "SSOCachedAccountInfo", {},
              [&](sdbus::Message& m) { cached = ipc::DaemonAccessClient::readDictionary(m); });
    return cached;
  }

  // An unsigned token for the test's client, valid for an hour from its first use, told
  // apart by `serial`.
  std::string accessToken(const std::string& serial) {
    auto& token = accessTokens[serial];
    if (token.empty()) {
      const nlohmann::json claims{{"aud", kTestClient}, {"exp", std::time(nullptr) + 3600}, {"jti", serial}};
      token = corv::sso::Base64Encode::EncodeUrl(nlohmann::json{{"alg", "RS256"}}.dump()) + "." +
              corv::sso::Base64Encode::EncodeUrl(claims.dump()) + ".c2lnbmF0dXJl";
    }
    return token;
  }
  // The token reply of a sign-in or refresh; its secrets join those no trace may hold.
  nlohmann::json tokenReply(const std::string& serial) {
    const std::string access = accessToken(serial);
    secrets.insert(secrets.end(), {access, "refresh-" + serial, "id-" + serial});
    return {{"id_token", "id-" + serial}, {"access_token", access}, {"refresh_token", "refresh-" + serial}};
  }
  static corv::testing::ScriptedReply userInfoReply(bool verified) {
    return {200,
            nlohmann::json{{"email_verified", verified}, {"email", kTestEmail}, {"given_name", "Tamsin"},
                           {"family_name", "Vell"}, {"sub", "sub-Quill-7"}}
                .dump(),
            {},
            false};
  }
  void serveUserInfo(bool verified) { server.reply("/identity/userinfo", userInfoReply(verified)); }
  // The user information, answered only once `gate` is opened (or goes away): every request
  // that comes before waits for it, every later one is answered at once.
  void serveUserInfoBehind(const ReplyGate& gate, bool verified) {
    server.handle("/identity/userinfo", [state = gate.state(), verified](const corv::testing::RecordedRequest&) {
      state->waitUntilOpen();
      return userInfoReply(verified);
    });
  }
  static std::function<void(sdbus::Message&)> strings(std::vector<std::string> values) {
    return [values](sdbus::Message& m) {
      for (const auto& v : values) m << v;
    };
  }
  // A web sign-in through the window, answered by the server's token and user information.
  void webSignIn(AccountWindow& window, const std::string& request, const std::string& serial, bool verified) {
    server.reply("/identity/oauth2/token", {200, tokenReply(serial).dump(), {}, false});
    serveUserInfo(verified);
    window.call("SSOSignInWithWebSSOCodeVerifierChallangeRequest",
                strings({"code-" + serial, "verifier-" + serial, "challenge-" + serial, request}));
  }
  // A verified web sign-in through a window of the agent started for it, which then stops.
  void signInAndStop(const std::string& serial) {
    startAgent();
    {
      AccountWindow window(buses->session.address());
      webSignIn(window, "WEB-" + serial, serial, true);
      ASSERT_TRUE(window.reply("WEB-" + serial)) << agentProcess->log();
    }
    stopAgent();
  }
  plist::Dictionary globalSettings() const {
    return QBSettingsManager::loadPesistentDictionary(home / ".config/corvane/com.corvane.manager.setting.ffff.plist")
        .value_or(plist::Dictionary{});
  }
  // The global settings file once `settled` accepts it (the agent writes it after the
  // change, on a queue of its own); the last one read when it never does within the guard.
  plist::Dictionary globalSettingsOnce(const std::function<bool(const plist::Dictionary&)>& settled) const {
    plist::Dictionary read;
    for (auto until = std::chrono::steady_clock::now() + kGuard; std::chrono::steady_clock::now() < until;) {
      read = globalSettings();
      if (settled(read)) break;
      std::this_thread::sleep_for(20ms);
    }
    return read;
  }
  // The agent's user defaults.
  void setUserDefaults(const plist::Dictionary& defaults) {
    ASSERT_TRUE(plist::writePropertyListFile(home / ".config/corvane/com.corvane.tarsel.plist", defaults).ok());
  }
  std::filesystem::path secretsFile() const { return home / ".local/share/corvane/account/secrets"; }
  // An item of the fallback secret store, as text.
  std::optional<std::string> storedSecret(const std::string& item) const {
    auto value = secrets::FileSecretStore(secretsFile()).Get(item);
    if (!value) return std::nullopt;
    return std::string(value->begin(), value->end());
  }
  // The item once it is `expected` (the agent stores what a reply brought after sending
  // the reply, on a queue of its own); the last one read when it never is within the guard.
  std::optional<std::string> storedSecretOnce(const std::string& item, const std::optional<std::string>& expected) const {
    std::optional<std::string> read;
    corv::testing::pollUntil([&] { return (read = storedSecret(item)) == expected; },
                             "the stored " + item + " to be " + expected.value_or("(none)"),
                             [&] { return "stored: " + read.value_or("(none)"); }, 20ms, kGuard);
    return read;
  }
  // Nothing of the account is kept: the persisted cache empty, no secret stored, no flag of
  // an automatic sign-out.
  void expectSignedOutByHand() {
    const plist::Dictionary global = globalSettingsOnce(
        [](const plist::Dictionary& g) { return g.getDict("sso.cache") && g.getDict("sso.cache")->empty(); });
    ASSERT_TRUE(global.getDict("sso.cache")) << agentProcess->log();
    EXPECT_TRUE(global.getDict("sso.cache")->empty());
    EXPECT_FALSE(global.contains("sso.automatic.signout"));
    EXPECT_EQ(storedSecretOnce("refresh_token", std::nullopt), std::nullopt);
    EXPECT_EQ(storedSecretOnce("token", std::nullopt), std::nullopt);
  }
  // No line of the agent's log holds a secret of the test.
  void expectNoSecretsLogged() {
    const std::string log = agentProcess ? agentProcess->log() : std::string();
    for (const auto& secret : secrets) EXPECT_EQ(log.find(secret), std::string::npos) << "logged: " << secret;
  }

  corv::testing::TempDir home;
  std::unique_ptr<AgentBuses> buses;
  corv::testing::TestCertificateAuthority ca{"Quillmere Account Test Root"};
  corv::testing::MockHttpsServer server{ca.issueForLoopback()};
  corv::testing::TemporaryFile caFile{ca.certificatePem()};
  std::filesystem::path identityFile;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  std::vector<std::string> secrets;
  std::map<std::string, std::string> accessTokens;
  std::unique_ptr<AgentProcess> agentProcess;
};

}  // namespace agent::testing
