#pragma once
// The cloud data client over the suite's HTTPS client (see ssodata.h for the operations).

#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>

#include "CrossPlatform/account-clients/src/ssodata.h"
#include "CrossPlatform/account-clients/src/request_futures.h"
#include "Platform/http/HttpTypes.h"

namespace corv::sso {

class ssodata_impl : public ssodata {
 public:
  enum request_type : std::int32_t { POST = 0, GET = 1 };
  using request_callback = std::function<void(const ssodata::result&, const std::string& reply)>;

  ssodata_impl() = default;
  // Waits for every request still in flight, callbacks included.
  ~ssodata_impl() override;
  ssodata_impl(const ssodata_impl&) = delete;
  ssodata_impl& operator=(const ssodata_impl&) = delete;

  void set_useragent(const std::string& value) override;
  void set_url(const std::string& value) override;
  std::string get_useragent();
  std::string get_url();

  void list(const token& access, const std::string& pattern, text_callback callback) override;
  void fetch(const token& access, const std::string& name, text_callback callback) override;
  void store(const token& access, const std::string& name, const std::string& data,
             result_callback callback) override;
  void delete_data(const token& access, const std::string& name, result_callback callback) override;
  void delete_if(const token& access, const std::string& pattern, selector pick, result_callback completion) override;

  // Connection settings: the system's certificate store and a 30 s time-out unless changed
  // (tests trust their own CA).
  void set_transport(const http::Transport& transport);

  // What carries a request to the service and calls back with its response: the HTTPS
  // client, unless replaced (fuzzers answer from their input; tests watch the order of starts).
  void set_sender(request_channel::sender send);

  // Sends one request; `callback` runs once on the request's thread, or at once on the
  // caller's for an unknown type. Raises std::system_error when no thread can be started.
  void perform_request(const token& access, request_type type, const std::string& endpoint, const std::string& name,
                       const std::string& body, const request_callback& callback);

  // Waits until no request is in flight, also those that callbacks start meanwhile.
  void drain() { inflight.drain(); }

 private:
  void report_results(request_type type, const http::Response& response, const request_callback& callback);

  std::string useragent;
  std::string url;
  std::mutex settings_mutex;
  request_channel channel;
  request_futures inflight;
};

}  // namespace corv::sso
