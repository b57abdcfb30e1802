#pragma once
// One HTTPS request of the client to the analytics host over libcurl: the peer's
// certificate and host name verified (against the test build's CA when one is set), a
// connect time-out of 10 s and the total time-out it is given (the seams'), no
// redirect followed, the reply body collected as text.

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>

#include "ulsclient/ClientSettings.h"

namespace uls {

// The reply of a transfer: libcurl's result code, the HTTP status (0 without one) and the body.
struct TransferResult {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::string error;  // libcurl's message for the code
  bool delivered() const { return code == CURLE_OK && status >= 200 && status < 300; }
};

class Transfer {
 public:
  // "https://<host><pathAndQuery>" with the host and CA certificates of `settings`, ended
  // after `timeout` in all.
  Transfer(const ClientSettings& settings, std::chrono::milliseconds timeout, const std::string& pathAndQuery);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // The handle, for the options of a particular request (a form post, its headers).
  CURL* handle() { return easy_; }
  TransferResult perform();

  // Appends received bytes to the reply text.
  static size_t CurlWriteCallback(char* bytes, size_t size, size_t count, void* reply);

 private:
  CURL* easy_;
  std::string body_;
  char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace uls
