#pragma once
// The agent's client of the cloud data service: a per-account store of named texts, reached
// with the signed-in user's access token. Four operations on names (list by pattern, fetch,
// store, delete) and a compound one (delete what a caller's selector picks of a listing). Every
// request runs, with its callback, on a thread of its own; nothing is retried.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corv::sso {

inline const std::string useragent_default = "corvunknown/1.0";
// The service's base URL: a setting installed with the suite (see ssodata_settings.cpp).
extern const std::string ssodata_default_url;
inline const std::string apiVersion = "v2";

class ssodata {
 public:
  struct token {
    token() = default;
    token(std::string id, std::string access) : id_token(std::move(id)), access_token(std::move(access)) {}
    std::string id_token;
    std::string access_token;  // the only one that goes on the wire
  };
  // 200 success; another HTTP status as received ("HTTP<status> <reply>"); 600 no HTTP
  // exchange ("CPR<code> <text>") or a reply that cannot be read ("SSD...").
  struct result {
    std::int32_t code = 0;
    std::string message;
  };
  using text_callback = std::function<void(const result&, const std::string&)>;
  using result_callback = std::function<void(const result&)>;
  using selector = std::function<std::vector<std::string>(const std::vector<std::string>&)>;

  virtual ~ssodata() = default;
  // An empty value brings the default back.
  virtual void set_useragent(const std::string& useragent) = 0;
  virtual void set_url(const std::string& url) = 0;
  // The reply text: a JSON array of the names matching `pattern` ("*" for any run).
  virtual void list(const token& access, const std::string& pattern, text_callback callback) = 0;
  // The stored text ("data" of the reply); empty unless the code is 200.
  virtual void fetch(const token& access, const std::string& name, text_callback callback) = 0;
  virtual void store(const token& access, const std::string& name, const std::string& data,
                     result_callback callback) = 0;
  virtual void delete_data(const token& access, const std::string& name, result_callback callback) = 0;
  // Lists `pattern`, asks `pick` which names to delete and deletes them, the last picked first.
  // `completion` receives a failed or unreadable listing; the deletions' replies are traced.
  virtual void delete_if(const token& access, const std::string& pattern, selector pick,
                         result_callback completion) = 0;

};

}  // namespace corv::sso
