#include "CrossPlatform/account-clients/src/cidp_impl.h"

#include "CrossPlatform/account-clients/src/json_text.h"
#include "CrossPlatform/account-clients/src/jwt.h"
#include "CrossPlatform/account-clients/src/trace_redaction.h"
#include "CrossPlatform/xlog/src/xlog.h"

#define CIDP_TRACE(...) XLOG_NAMESPACE::xTrace2a("CidpImpl", 2, __PRETTY_FUNCTION__, __VA_ARGS__)

namespace corv::sso {

namespace {
constexpr double kExpiryMarginSeconds = 60;
}

cidp_impl::cidp_impl() : clock_([] { return std::chrono::system_clock::now(); }) {}

// Callbacks of requests still running use the whole object, so they end before any member goes.
cidp_impl::~cidp_impl() { lib.drain(); }

void cidp_impl::set_locale(const std::string& locale) { lib.set_locale(locale); }
void cidp_impl::set_useragent(const std::string& useragent) { lib.set_useragent(useragent); }
void cidp_impl::set_url(const std::string& url) { lib.set_url(url); }
void cidp_impl::set_client(const std::string& client) { lib.set_client(client); }
std::int32_t cidp_impl::get_rate_limit() { return lib.rate_limit(); }
void cidp_impl::reset_rate_limit() { lib.reset_rate_limit(); }

void cidp_impl::set_clock(clock_function clock) {
  std::lock_guard lock(clock_lock_);
  clock_ = std::move(clock);
}

std::chrono::system_clock::time_point cidp_impl::now() {
  clock_function clock;
  {
    std::lock_guard lock(clock_lock_);
    clock = clock_;
  }
  return clock();
}

std::string cidp_impl::redacted(const std::string& text) { return redact_secrets(text, lib.get_client()); }

void cidp_impl::key_store(std::shared_ptr<key_store_api> store) {
  CIDP_TRACE("api = %p", static_cast<void*>(store.get()));
  {
    std::lock_guard lock(cache_lock_);
    key_store_ = store;
  }
  if (!store) return;
  const std::string refresh = cached_refresh_token();
  if (!refresh.empty()) {
    store->store(refresh);
  } else {
    cache_refresh_token(store->fetch());
  }
}

bool cidp_impl::is_logged_out() { return cached_refresh_token().empty(); }

bool cidp_impl::is_email_verified() {
  std::lock_guard lock(cache_lock_);
  return email_verified_;
}

cidp::token cidp_impl::cached_tokens() {
  std::lock_guard lock(cache_lock_);
  return {id_token_, access_token_};
}

std::string cidp_impl::cached_access_token() {
  std::lock_guard lock(cache_lock_);
  return access_token_;
}

std::string cidp_impl::cached_refresh_token() {
  std::lock_guard lock(cache_lock_);
  return refresh_token_;
}

void cidp_impl::cache_refresh_token(const std::string& refresh) {
  std::lock_guard lock(cache_lock_);
  refresh_token_ = refresh;
}

cidp::userinfo cidp_impl::cached_userinfo() {
  std::lock_guard lock(cache_lock_);
  return userinfo_;
}

bool cidp_impl::is_userinfo_fetched() {
  std::lock_guard lock(cache_lock_);
  return userinfo_fetched_;
}

bool cidp_impl::is_client_id_valid() {
  const std::string access = cached_access_token();
  if (access.empty()) return true;
  try {
    return client_id_validate(access, cidp_default_client);
  } catch (const std::exception&) {
    return false;
  }
}

void cidp_impl::cache_tokens(const std::string& id, const std::string& access, const std::string& refresh) {
  std::lock_guard lock(cache_lock_);
  id_token_ = id;
  access_token_ = access;
  refresh_token_ = refresh;
}

void cidp_impl::cache_email_verified(bool verified) {
  std::lock_guard lock(cache_lock_);
  email_verified_ = verified;
}

void cidp_impl::cache_userinfo(bool verified, const userinfo& info) {
  std::lock_guard lock(cache_lock_);
  email_verified_ = verified;
  userinfo_fetched_ = true;
  userinfo_ = info;
}

void cidp_impl::persist_refresh_token() {
  std::shared_ptr<key_store_api> store;
  std::string refresh;
  {
    std::lock_guard lock(cache_lock_);
    store = key_store_;
    refresh = refresh_token_;
  }
  if (store) store->store(refresh);
}

void cidp_impl::deactivate() {
  {
    std::lock_guard lock(cache_lock_);
    ++session_;
    id_token_.clear();
    access_token_.clear();
    refresh_token_.clear();
    email_verified_ = false;
    userinfo_fetched_ = false;
    userinfo_.clear();
  }
  persist_refresh_token();
}

cidp_impl::token_reply cidp_impl::read_token_reply(const std::string& reply) {
  token_reply tokens;
  tokens.document = parse_json_text(reply);
  tokens.id_token = tokens.document.at("id_token").get<std::string>();
  tokens.access_token = tokens.document.at("access_token").get<std::string>();
  tokens.refresh_token = tokens.document.at("refresh_token").get<std::string>();
  return tokens;
}

// An access token that cannot be read counts as expired: a refresh brings a readable one, or
// the service's answer.
bool cidp_impl::is_expired() {
  const std::string access = cached_access_token();
  const bool empty = access.empty();
  bool expired = true;
  if (!empty) {
    try {
      expired = !exp_validate(access, kExpiryMarginSeconds, now());
    } catch (const std::exception&) {
      expired = true;
    }
  }
  CIDP_TRACE("empty=%d, expired = %d", empty ? 1 : 0, expired ? 1 : 0);
  return expired;
}

void cidp_impl::refresh(token_callback callback) {
  std::size_t waiting = 0;
  {
    std::lock_guard lock(queue_lock_);
    CIDP_TRACE("enter");
    refresh_queue_.push_back(std::move(callback));
    waiting = refresh_queue_.size();
    CIDP_TRACE("total items in queue =%d", static_cast<int>(waiting));
  }
  if (waiting == 1) refresh_token();
  CIDP_TRACE("leave");
}

// The reply of a refresh belongs to the session that sent it: once the user signed out or
// signed in anew meanwhile, it neither brings the old session back nor ends the new one.
void cidp_impl::refresh_token() {
  std::string refresh;
  std::uint64_t session = 0;
  {
    std::lock_guard lock(cache_lock_);
    refresh = refresh_token_;
    session = session_;
  }
  if (refresh.empty()) {
    refresh_token_handler({601, "CIDP030 no refresh token"}, {});
    return;
  }
  lib.perform_cidp_request(
      CIDP_REFRESH, {{"refresh_token", refresh}},
      [this, session](const result& outcome, const std::string& reply) {
        if (outcome.code == 401) {
          if (is_session(session)) deactivate();
          refresh_token_handler(outcome, {});
          return;
        }
        if (outcome.code != 200) {
          refresh_token_handler(outcome, {});
          return;
        }
        result delivered = outcome;
        token tokens;
        try {
          const token_reply accepted = read_token_reply(reply);
          if (cache_tokens_of_session(session, accepted)) {
            persist_refresh_token();
            tokens = cached_tokens();
          } else {
            CIDP_TRACE("session ended while refreshing");
            delivered = {601, "CIDP030 no refresh token"};
          }
        } catch (const nlohmann::json::exception& error) {
          CIDP_TRACE("exception");
          delivered = {600, std::string("CIDP024 response json exception, ") + error.what()};
        }
        refresh_token_handler(delivered, tokens);
      },
      std::string());
}

bool cidp_impl::is_session(std::uint64_t session) {
  std::lock_guard lock(cache_lock_);
  return session_ == session;
}

bool cidp_impl::cache_tokens_of_session(std::uint64_t session, const token_reply& accepted) {
  std::lock_guard lock(cache_lock_);
  if (session_ != session) return false;
  id_token_ = accepted.id_token;
  access_token_ = accepted.access_token;
  refresh_token_ = accepted.refresh_token;
  return true;
}

void cidp_impl::refresh_token_handler(const result& outcome, const token& tokens) {
  std::list<token_callback> batch;
  {
    std::lock_guard lock(queue_lock_);
    batch.swap(refresh_queue_);
  }
  try {
    for (const token_callback& callback : batch) callback(outcome, tokens);
  } catch (...) {
    // A throwing callback ends this batch's delivery and nothing else.
  }
}

void cidp_impl::get_id(token_callback callback) {
  if (!is_expired()) {
    CIDP_TRACE("get_id callback code=200");
    callback({200, {}}, cached_tokens());
    return;
  }
  CIDP_TRACE("get_id sending callback to refresh");
  refresh(std::move(callback));
}

void cidp_impl::validate(token_callback callback) {
  CIDP_TRACE("sending callback to refresh");
  refresh(std::move(callback));
}

void cidp_impl::logout(signout_callback callback) {
  const std::string access = cached_access_token();
  deactivate();
  lib.perform_cidp_request(
      CIDP_SIGNOUT, nullptr,
      [this, callback](const result& outcome, const std::string&) {
        CIDP_TRACE("logout callback (ignored code=%d message=%s)", outcome.code, redacted(outcome.message).c_str());
        callback();
      },
      access);
}

}  // namespace corv::sso
