#pragma once
// The identity client's request layer: builds each kind of request to the account service
// (URL, headers, body), sends it on a thread of its own and reports a result code, a message
// and the reply text to a callback.

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "CrossPlatform/account-clients/src/cidp.h"
#include "CrossPlatform/account-clients/src/request_futures.h"
#include "Platform/http/HttpTypes.h"

namespace corv::sso {

inline const std::string channel_id = "brivel";

enum CIDP_REQUEST : std::int32_t {
  CIDP_PING = 0,
  CIDP_KEYS = 1,
  CIDP_SIGNIN = 2,
  CIDP_SIGNUP = 3,
  CIDP_SIGNIN_SOCIAL = 4,
  CIDP_SIGNOUT = 5,
  CIDP_USERINFO = 6,
  CIDP_REFRESH = 7,
  CIDP_RESEND_VERIFICATION = 8,
  CIDP_FORGOT_PASSWORD = 9,
  CIDP_DELETE_ACCOUNT = 10,
  CIDP_CHANGE_CLAIMS = 11,
  CIDP_CHANGE_PASSWORD = 12,
  CIDP_TOKEN = 13,
};

class cidp_lib {
 public:
  using request_callback = std::function<void(const cidp::result&, const std::string& reply)>;

  cidp_lib() = default;
  // Waits for every request still in flight, callbacks included.
  ~cidp_lib();
  cidp_lib(const cidp_lib&) = delete;
  cidp_lib& operator=(const cidp_lib&) = delete;

  // An empty value brings the default back.
  void set_useragent(const std::string& value);
  void set_url(const std::string& value);
  void set_client(const std::string& value);
  void set_locale(const std::string& value);
  std::string get_useragent();
  std::string get_url();
  std::string get_client();
  std::string get_locale();
  std::string get_url_for_request(CIDP_REQUEST kind);

  // Sends one request; `callback` is called exactly once, on the request's own thread (at once
  // for an unknown kind). An empty token sends no "Authorization" header. Raises, without
  // calling back, for a CIDP_TOKEN body that lacks one of its form fields and when no thread
  // can be started.
  void perform_cidp_request(CIDP_REQUEST kind, nlohmann::json body, const request_callback& callback,
                            const std::string& token);

  // Smallest "X-RateLimit-Remaining" seen, -1 when none since the last reset.
  std::int32_t rate_limit() const { return rate_limit_remaining.load(); }
  void reset_rate_limit() { rate_limit_remaining.store(-1); }

  // Connection settings: the system's certificate store and a 30 s time-out unless changed.
  void set_transport(const http::Transport& transport);

  // What carries a request to the service and calls back with its response: the HTTPS
  // client, unless replaced (fuzzers answer from their input without a network).
  using sender = request_channel::sender;
  void set_sender(sender send);

  // Waits until no request is in flight, also those that callbacks start meanwhile.
  void drain() { inflight.drain(); }

 private:
  enum class Completion { JsonPost, Get, FormPost };

  void complete(Completion completion, CIDP_REQUEST kind, const request_callback& callback,
                const http::Response& response);
  void lower_rate_limit(const std::string& value);

  request_futures inflight;
  request_channel channel;
  std::atomic<std::int32_t> rate_limit_remaining{-1};
  std::string client;
  std::string useragent;
  std::string url;
  std::string locale;
  std::mutex settings_mutex;
};

}  // namespace corv::sso
