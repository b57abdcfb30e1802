/*
 * Answers the orchestrator's calls inside the call itself, with no threads of its own, so a test
 * has to wait only for timers. Requests are logged and state is changed under a mutex, and the
 * callback runs after the mutex is released, because it may lead straight to another request on
 * the same object. Tests script the answers through the public fields before an event and read the
 * logs afterwards.
 */
#pragma once
// Stand-ins for what the backup orchestrator drives: an identity client with fresh tokens,
// an in-memory cloud data service that matches "*" patterns, and a settings provider with
// records and snapshots per device. Each records what it was asked.

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CrossPlatform/account-clients/src/cidp.h"
#include "CrossPlatform/account-clients/src/ssodata.h"
#include "CrossPlatform/ssoutil/src/ssoBackup.h"

namespace corv::ssoUtil::testing {

class FreshTokenIdentity : public sso::cidp {
 public:
  // Code 200 hands out the tokens below; with another code get_id passes the answer on with empty
  // tokens, which is how a test plays a failed sign-in.
  result answer{200, {}};
  token tokens{"it-5e0c", "at-91b7"};

  void get_id(token_callback callback) override {
    if (answer.code == 200) {
      callback(answer, tokens);
    } else {
      callback(answer, {});
    }
  }
  void set_locale(const std::string&) override {}
  void set_useragent(const std::string&) override {}
  void set_url(const std::string&) override {}
  void set_client(const std::string&) override {}
  void key_store(std::shared_ptr<key_store_api>) override {}
  bool is_logged_out() override { return false; }
  void create(const credentials&, const claims&, token_callback) override {}
  void login(const credentials&, signin_callback) override {}
  void login(const social&, signin_callback) override {}
  void login_web_sso(const web_sso&, signin_callback) override {}
  void get_userinfo(userinfo_callback) override {}
  void validate(token_callback) override {}
  void resend(result_callback) override {}
  void logout(signout_callback) override {}
  void delete_account(result_callback) override {}
  void forgot(const std::string&, result_callback) override {}
  std::int32_t get_rate_limit() override { return -1; }
  void reset_rate_limit() override {}
  bool is_email_verified() override { return true; }
};

// "*" stands for any run of characters, "/" included.
inline bool matchesPattern(const std::string& pattern, const std::string& name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (matchesPattern(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  return !name.empty() && name[0] == pattern[0] && matchesPattern(pattern.substr(1), name.substr(1));
}

// Keys are stored without a leading "/", while listings add one, as in "/a/b" for the record
// "a/b". Code that fetches a listed path therefore has to strip it, or the lookup ends in 404.
class InMemoryDataService : public sso::ssodata {
 public:
  void set_useragent(const std::string&) override {}
  void set_url(const std::string&) override {}

  // Listings answer the stored names in name order, each with a leading "/", unless a reply
  // is scripted.
  void list(const token& access, const std::string& pattern, text_callback callback) override {
    std::string reply;
    {
      std::lock_guard lock(mutex);
      asked.push_back("list " + pattern);
      tokens.push_back(access.access_token);
      if (listingReply) {
        // A scripted reply is returned as it stands, whatever the pattern and without a check that
        // it is JSON, so malformed listings can be played.
        reply = *listingReply;
      } else {
        nlohmann::json names = nlohmann::json::array();
        for (const auto& [name, data] : records) {
          if (matchesPattern(pattern, name)) names.push_back("/" + name);
        }
        reply = names.dump();
      }
    }
    // Called outside the lock: the callback may delete or list at once, and the mutex is not
    // recursive.
    callback({200, {}}, reply);
  }
  void fetch(const token&, const std::string& name, text_callback callback) override {
    std::string data;
    bool found = false;
    {
      std::lock_guard lock(mutex);
      asked.push_back("fetch " + name);
      const auto stored = records.find(name);
      found = stored != records.end();
      if (found) data = stored->second;
    }
    if (found) {
      callback({200, {}}, data);
    } else {
      callback({404, "HTTP404 not found"}, {});
    }
  }
  void store(const token& access, const std::string& name, const std::string& data,
             result_callback callback) override {
    result answer{200, {}};
    {
      std::lock_guard lock(mutex);
      // Logged before the outcome is chosen, so a refused store counts as a request too.
      asked.push_back("store " + name);
      tokens.push_back(access.access_token);
      if (!storeFailures.empty()) {
        answer = storeFailures.front();
        // Each scripted failure serves one store and leaves the records untouched; when the list
        // is used up, stores succeed again.
        storeFailures.erase(storeFailures.begin());
      } else {
        records[name] = data;
      }
    }
    callback(answer);
  }
  void delete_data(const token&, const std::string& name, result_callback callback) override {
    {
      std::lock_guard lock(mutex);
      asked.push_back("delete " + name);
      // Accepts a path as listed or as stored: "/a/b" and "a/b" both erase the record "a/b".
      records.erase(name.starts_with("/") ? name.substr(1) : name);
    }
    callback({200, {}});
  }
  void delete_if(const token& access, const std::string& pattern, selector pick, result_callback) override {
    std::vector<std::string> names;
    // Capturing by reference works because list calls back before it returns. The mutex is free
    // again when pick runs, and each deletion takes it anew.
    list(access, pattern, [&names](const result&, const std::string& reply) {
      for (const auto& name : nlohmann::json::parse(reply)) names.push_back(name.get<std::string>());
    });
    const std::vector<std::string> doomed = pick(names);
    // Deletes from the back of what pick returned, so the request log shows the reverse of its
    // order.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) delete_data(access, *it, [](const result&) {});
  }

  std::vector<std::string> requests() {
    std::lock_guard lock(mutex);
    return asked;
  }
  std::vector<std::string> names() {
    std::lock_guard lock(mutex);
    std::vector<std::string> all;
    for (const auto& [name, data] : records) all.push_back(name);
    return all;
  }

  std::mutex mutex;
  std::map<std::string, std::string> records;
  std::vector<result> storeFailures;  // answers of the next stores, in turn
  std::optional<std::string> listingReply;
  std::vector<std::string> asked;
  std::vector<std::string> tokens;
};

class RecordingProvider : public ssoBackup::setting_interface {
 public:
  using Device = std::pair<std::uint32_t, std::uint32_t>;

  std::string getPackagedSettings(std::uint32_t productId, std::uint32_t unitId) override {
    std::lock_guard lock(mutex);
    // An unknown device yields an empty string, since the map creates the entry on access.
    // readSnapshot does the same, so "no snapshot yet" reads as "".
    return settings[{productId, unitId}];
  }
  bool settingsAreDefault(std::uint32_t, std::uint32_t) override { return false; }
  bool settingsMatch(std::uint32_t, const std::string& current, const std::string& snapshot) override {
    std::lock_guard lock(mutex);
    // Tells a comparison that found a difference from one that was skipped; both end in a store.
    ++matchCalls;
    return current == snapshot;
  }
  void writeSnapshot(std::uint32_t productId, std::uint32_t unitId, const std::string& text) override {
    std::lock_guard lock(mutex);
    snapshots[{productId, unitId}] = text;
  }
  std::string readSnapshot(std::uint32_t productId, std::uint32_t unitId) override {
    std::lock_guard lock(mutex);
    return snapshots[{productId, unitId}];
  }
  void restoreBackup(const std::string& token, std::uint32_t, std::uint32_t, const std::string& record,
                     ssoBackup::completion done) override {
    {
      std::lock_guard lock(mutex);
      restored.push_back(record);
    }
    // Runs with the lock released and before the import reports, the window in which a restore can
    // be cancelled.
    if (duringImport) duringImport(token);
    done(importResult);
  }

  std::mutex mutex;
  std::map<Device, std::string> settings;
  std::map<Device, std::string> snapshots;
  int matchCalls = 0;
  std::vector<std::string> restored;
  std::function<void(const std::string& token)> duringImport;
  // Reported after every import, even if the hook above asked for a cancellation.
  ssoBackup::result importResult{200, "Device settings restored successfully", 1, {}};
};

}  // namespace corv::ssoUtil::testing
