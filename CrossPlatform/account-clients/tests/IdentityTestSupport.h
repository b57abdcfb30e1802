#pragma once
// Shared pieces of the identity client's tests: made-up tokens, an in-memory key store, a
// capture of every trace line, and a waiter for callbacks that arrive on request threads.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CrossPlatform/account-clients/src/Base64Encode.h"
#include "CrossPlatform/account-clients/src/cidp.h"
#include "CrossPlatform/xlog/src/xlog.h"
#include "testing/Patience.h"

namespace corv::sso::testing {

inline const std::string kClient = "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0";
inline const std::string kOtherClient = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";

// An unsigned JSON Web Token with these claims.
inline std::string makeJwt(const nlohmann::json& claims, const nlohmann::json& header = {{"alg", "RS256"}}) {
  return Base64Encode::EncodeUrl(header.dump()) + "." + Base64Encode::EncodeUrl(claims.dump()) + ".c2lnbmF0dXJl";
}

// An access token for `client` that expires `seconds` after `now`, told apart by `serial`.
inline std::string accessToken(std::int64_t now, std::int64_t seconds, const std::string& serial,
                               const std::string& client = kClient) {
  return makeJwt({{"aud", client}, {"exp", now + seconds}, {"jti", serial}});
}

class InMemoryKeyStore : public cidp::key_store_api {
 public:
  explicit InMemoryKeyStore(std::string initial = {}) : value_(std::move(initial)) {}
  void store(const std::string& refresh_token) override {
    std::lock_guard lock(mutex_);
    value_ = refresh_token;
    stored_.push_back(refresh_token);
  }
  std::string fetch() override {
    std::lock_guard lock(mutex_);
    return value_;
  }
  std::vector<std::string> stored() {
    std::lock_guard lock(mutex_);
    return stored_;
  }

 private:
  std::mutex mutex_;
  std::string value_;
  std::vector<std::string> stored_;
};

// Every trace line of every tag, written to standard output and captured there.
class TraceCapture {
 public:
  TraceCapture() {
    using namespace XLOG_NAMESPACE;
    gStartSettingsRead = true;
    gInitialized = true;
    gTracingOutput = XLOG_OUTPUT_STDOUT;
    gTracingLevel = XLOG_LEVEL_VERBOSE;
    gLogTagLevel = XLOG_LEVEL_VERBOSE;
    gEnableTracing = 1;
    ::testing::internal::CaptureStdout();
  }
  std::string finish() {
    XLOG_NAMESPACE::gEnableTracing = 0;
    return ::testing::internal::GetCapturedStdout();
  }
};

// The value a callback hands over on another thread, with a generous safety limit. The
// state lives apart from the object, so the waiter may go as soon as the value is there
// while the setting thread is still on its way out.
template <typename T>
class Awaited {
 public:
  void set(T value) {
    const std::shared_ptr<State> state = state_;
    std::lock_guard lock(state->mutex);
    if (!state->done) {
      state->done = true;
      state->promise.set_value(std::move(value));
    }
  }
  T get() {
    if (future_.wait_for(corv::testing::patience()) != std::future_status::ready) {
      ADD_FAILURE() << "no callback";
      return T{};
    }
    return future_.get();
  }

 private:
  struct State {
    std::mutex mutex;
    bool done = false;
    std::promise<T> promise;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::future<T> future_ = state_->promise.get_future();
};

}  // namespace corv::sso::testing
