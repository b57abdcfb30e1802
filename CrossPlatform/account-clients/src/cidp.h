/*
 * Declares the abstract identity client and the plain structs that pass through it. Settings go in
 * through the setters and the refresh token's storage through key_store. Operations such as login,
 * create and validate answer through a callback that gets a result first, and its code decides
 * whether the values beside it mean anything.
 */
#pragma once
// The agent's identity client: sign-in, account operations and fresh tokens for the
// signed-in user, against the maker's account service.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace corv::sso {

// Base URL of the account service and the suite's OAuth client id: settings installed with
// the suite (see cidp_settings.cpp).
extern const std::string cidp_default_url;
// Initialized in another translation unit. The order between units is not fixed, so initializers
// of globals elsewhere must not rely on its value.
extern const std::string cidp_default_client;
inline const std::string cidp_default_useragent = "corvunknown/1.0";
inline const std::string cidp_default_locale = "en";
inline const std::string CLIENT_ID_UPDATED = "client_id_updated";

class cidp {
 public:
  // 200 success; another HTTP status as received ("HTTP<status> <reply>"); 600 no HTTP
  // exchange ("CPR<code> <text>") or an unreadable reply; 601 no refresh token.
  struct result {
    // 0 is none of the codes above, so a result nobody filled in does not pass for success.
    std::int32_t code = 0;
    std::string message;
  };
  // Holds no refresh token; that one goes through key_store_api.
  struct token {
    std::string id_token;
    std::string access_token;
  };
  struct credentials {
    // Has to be spelled out, because the constructor below suppresses the implicit one.
    credentials() = default;
    credentials(std::string username, std::string password)
        : username(std::move(username)), password(std::move(password)) {}
    std::string username;  // the e-mail address
    std::string password;
  };
  struct claims {
    claims() = default;
    claims(std::string given, std::string family) : given(std::move(given)), family(std::move(family)) {}
    std::string given;
    std::string family;
  };
  struct social {
    social() = default;
    // Three strings in a row: swapped arguments compile without complaint, so keep to provider, id
    // token, access token.
    social(std::string provider, std::string id_token, std::string access_token)
        : provider(std::move(provider)), id_token(std::move(id_token)), access_token(std::move(access_token)) {}
    std::string provider;
    std::string id_token;  // the provider's tokens
    std::string access_token;
  };
  struct web_sso {
    web_sso() = default;
    web_sso(std::string code, std::string verifier, std::string challenge)
        : code(std::move(code)), verifier(std::move(verifier)), challenge(std::move(challenge)) {}
    std::string code;
    std::string verifier;
    std::string challenge;
  };
  struct userinfo {
    std::string email;
    std::string given_name;
    std::string family_name;
    // 0 is also a real coordinate, so the value alone does not tell whether a position was
    // received.
    float longitude = 0;
    float latitude = 0;
    std::string country;
    std::string zoneinfo;
    std::string locale;
    std::string sub;
    // Assigns a fresh object, so a field added later is reset without a change here.
    void clear() { *this = userinfo(); }
  };
  // Persistent home of the refresh token.
  class key_store_api {
   public:
    virtual ~key_store_api() = default;
    virtual void store(const std::string& refresh_token) = 0;  // empty forgets it
    virtual std::string fetch() = 0;
  };

  using token_callback = std::function<void(const result&, const token&)>;
  using signin_callback = std::function<void(const result&, const token&, bool flag)>;
  using userinfo_callback = std::function<void(const result&, const token&, bool verified, const userinfo&)>;
  using result_callback = std::function<void(const result&)>;
  using signout_callback = std::function<void()>;

  // Virtual so that deleting an implementation through this interface runs its own destructor.
  virtual ~cidp() = default;
  virtual void set_locale(const std::string& locale) = 0;
  virtual void set_useragent(const std::string& useragent) = 0;
  virtual void set_url(const std::string& url) = 0;
  virtual void set_client(const std::string& client) = 0;
  // Ownership is shared, so the caller may keep its own pointer to the store.
  virtual void key_store(std::shared_ptr<key_store_api> store) = 0;
  virtual bool is_logged_out() = 0;
  virtual void create(const credentials& user, const claims& names, token_callback callback) = 0;
  virtual void login(const credentials& user, signin_callback callback) = 0;
  // With a braced first argument the number of strings picks the overload: two make credentials,
  // three make social.
  virtual void login(const social& identity, signin_callback callback) = 0;
  virtual void login_web_sso(const web_sso& exchange, signin_callback callback) = 0;
  virtual void get_id(token_callback callback) = 0;
  virtual void get_userinfo(userinfo_callback callback) = 0;
  virtual void validate(token_callback callback) = 0;
  virtual void resend(result_callback callback) = 0;
  // The callback takes no result, so a failed sign-out cannot be told from a successful one
  // through it.
  virtual void logout(signout_callback callback) = 0;
  virtual void delete_account(result_callback callback) = 0;
  virtual void forgot(const std::string& email, result_callback callback) = 0;
  virtual std::int32_t get_rate_limit() = 0;
  virtual void reset_rate_limit() = 0;
  virtual bool is_email_verified() = 0;

};

}  // namespace corv::sso
