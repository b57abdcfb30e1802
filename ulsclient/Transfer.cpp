#include "ulsclient/Transfer.h"

#include <mutex>

#include "ulsclient/ClientSettings.h"

namespace uls {
namespace {

constexpr long kConnectTimeoutSeconds = 10;

void initialiseLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

}  // namespace

Transfer::Transfer(const ClientSettings& settings, std::chrono::milliseconds timeout,
                   const std::string& pathAndQuery) {
  initialiseLibraryOnce();
  easy_ = curl_easy_init();
  if (!easy_) return;
  const std::string url = "https://" + settings.host + pathAndQuery;
  curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.caFile.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, settings.caFile.c_str());
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::CurlWriteCallback);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_);
}

Transfer::~Transfer() {
  if (easy_) curl_easy_cleanup(easy_);
}

TransferResult Transfer::perform() {
  TransferResult result;
  if (!easy_) {
    result.code = CURLE_FAILED_INIT;
    result.error = curl_easy_strerror(result.code);
    return result;
  }
  result.code = curl_easy_perform(easy_);
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &result.status);
  result.body = std::move(body_);
  result.error = error_[0] ? error_ : curl_easy_strerror(result.code);
  return result;
}

size_t Transfer::CurlWriteCallback(char* bytes, size_t size, size_t count, void* reply) {
  static_cast<std::string*>(reply)->append(bytes, size * count);
  return size * count;
}

}  // namespace uls
