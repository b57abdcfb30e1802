#pragma once
// The identity client: holds the signed-in user's tokens, keeps the refresh token in the key
// store that the account front attaches, refreshes an expired access token once for every
// caller waiting for it, and carries out the sign-in and account operations.
//
// Callbacks run on the thread of the request that answered, except where an answer needs no
// request (fresh tokens, no refresh token, cached user information): then on the caller's.
// The cache lock and the queue lock are never held together, nor while a request, a callback
// or a key store operation runs.

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "CrossPlatform/account-clients/src/cidp.h"
#include "CrossPlatform/account-clients/src/cidp_lib.h"

namespace corv::sso {

class cidp_impl : public cidp {
 public:
  using clock_function = std::function<std::chrono::system_clock::time_point()>;

  cidp_impl();
  // Waits for the requests still in flight.
  ~cidp_impl() override;

  void set_locale(const std::string& locale) override;
  void set_useragent(const std::string& useragent) override;
  void set_url(const std::string& url) override;
  void set_client(const std::string& client) override;
  void key_store(std::shared_ptr<key_store_api> store) override;
  bool is_logged_out() override;
  void create(const credentials& user, const claims& names, token_callback callback) override;
  void login(const credentials& user, signin_callback callback) override;
  void login(const social& identity, signin_callback callback) override;
  void login_web_sso(const web_sso& exchange, signin_callback callback) override;
  void get_id(token_callback callback) override;
  void get_userinfo(userinfo_callback callback) override;
  void validate(token_callback callback) override;
  void resend(result_callback callback) override;
  void logout(signout_callback callback) override;
  void delete_account(result_callback callback) override;
  void forgot(const std::string& email, result_callback callback) override;
  std::int32_t get_rate_limit() override;
  void reset_rate_limit() override;
  bool is_email_verified() override;

  void get_userinfo_active(const std::string& access_token, userinfo_callback callback);
  void resend_active(const std::string& access_token, result_callback callback);
  void delete_account_active(const std::string& access_token, result_callback callback);

  void deactivate();
  void cache_tokens(const std::string& id, const std::string& access, const std::string& refresh);
  void cache_email_verified(bool verified);
  void cache_userinfo(bool verified, const userinfo& info);
  void persist_refresh_token();
  bool is_expired();
  void refresh(token_callback callback);
  void refresh_token();
  void refresh_token_handler(const result& outcome, const token& tokens);

  token cached_tokens();
  std::string cached_access_token();
  std::string cached_refresh_token();
  void cache_refresh_token(const std::string& refresh);
  userinfo cached_userinfo();
  bool is_userinfo_fetched();
  bool is_client_id_valid();

  // Connection settings and the clock of the expiry test (tests hand in their own).
  void set_transport(const http::Transport& transport) { lib.set_transport(transport); }
  void set_sender(cidp_lib::sender send) { lib.set_sender(std::move(send)); }
  void set_clock(clock_function clock);

 private:
  enum class SignInFlag { None, EmailVerified, ResetPassword };
  struct SignIn {
    CIDP_REQUEST kind;
    const char* name;    // for the trace lines
    const char* prefix;  // of the message of an unreadable reply
    SignInFlag flag;
    bool retry_with_create;  // a 401 is answered by one more attempt with "create" true
  };

  // The three tokens of a token reply, all required; raises the JSON error otherwise.
  struct token_reply {
    std::string id_token;
    std::string access_token;
    std::string refresh_token;
    nlohmann::json document;
  };
  static token_reply read_token_reply(const std::string& reply);

  bool is_session(std::uint64_t session);
  // Caches the tokens unless the session ended since `session` was read.
  bool cache_tokens_of_session(std::uint64_t session, const token_reply& accepted);

  void send_sign_in(const SignIn& how, nlohmann::json body, signin_callback callback);
  // Caches the reply's tokens unless the session ended since `session` (read when the
  // sign-in was sent).
  void accept_sign_in_reply(const SignIn& how, std::uint64_t session, const result& outcome,
                            const std::string& reply, const signin_callback& callback);
  // Runs `active` with a fresh access token, refreshing first when needed; a failed refresh
  // goes to `failed`.
  void with_fresh_access_token(const char* name, std::function<void(const std::string&)> active,
                               std::function<void(const result&)> failed);
  std::chrono::system_clock::time_point now();
  std::string redacted(const std::string& text);

  std::string id_token_;
  std::string access_token_;
  std::string refresh_token_;
  cidp_lib lib;
  bool email_verified_ = false;
  bool userinfo_fetched_ = false;
  userinfo userinfo_;
  std::shared_ptr<key_store_api> key_store_;
  std::uint64_t session_ = 0;  // counts deactivations
  std::list<token_callback> refresh_queue_;
  std::mutex cache_lock_;
  std::mutex queue_lock_;
  std::mutex clock_lock_;
  clock_function clock_;
};

}  // namespace corv::sso
