#pragma once
// Requests and responses of the suite's HTTPS client (HttpClient.h).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corv::http {

// Why no HTTP exchange took place. The numbers are the ones the account layers put into
// their "CPR<code> <text>" messages, so they never change.
enum class ErrorCode : std::int32_t {
  OK = 0,
  CONNECTION_FAILURE = 1,
  EMPTY_RESPONSE = 2,
  HOST_RESOLUTION_FAILURE = 3,
  INTERNAL_ERROR = 4,
  INVALID_URL_FORMAT = 5,
  NETWORK_RECEIVE_ERROR = 6,
  NETWORK_SEND_FAILURE = 7,
  OPERATION_TIMEDOUT = 8,
  PROXY_RESOLUTION_FAILURE = 9,
  SSL_CONNECT_ERROR = 10,
  SSL_LOCAL_CERTIFICATE_ERROR = 11,
  SSL_REMOTE_CERTIFICATE_ERROR = 12,
  SSL_CACERT_ERROR = 13,
  GENERIC_SSL_ERROR = 14,
  UNSUPPORTED_PROTOCOL = 15,
};

struct Error {
  ErrorCode code = ErrorCode::OK;
  std::string message;
};

// A header or a query/form parameter, name first. Lists keep their order and the case of names.
using Field = std::pair<std::string, std::string>;
using Fields = std::vector<Field>;

// The case-insensitive lookup of a header name; null when absent.
const std::string* findField(const Fields& fields, std::string_view name);

enum class Method { Get, Post, Head };

// Connection settings. The defaults are the suite's: a total time-out of 30 s and the
// system's certificate store. `caFile` replaces the store (tests hand in their own CA).
// A transfer that may rightly take long (a large download on a slow link) sets `timeout`
// to 0 (no bound on the whole request) and bounds the time without progress instead:
// with `stallTimeout` set, the connection must be made within it, and the transfer ends
// once no byte has flowed for that long (whole seconds, rounded up).
struct Transport {
  std::string caFile;
  std::chrono::milliseconds timeout{30000};
  std::chrono::milliseconds stallTimeout{0};
};

// Called during a transfer with the byte counts known so far; returning false aborts it.
using Progress = std::function<bool(std::int64_t downloadTotal, std::int64_t downloaded, std::int64_t uploadTotal,
                                    std::int64_t uploaded)>;

struct Request {
  Method method = Method::Get;
  std::string url;  // https only: anything else is refused before a connection is made
  Fields parameters;  // query, URL-encoded and appended after "?"
  Fields headers;
  std::string body;  // POST body, sent as it stands (see encodeFields for a form)
  Transport transport;
  std::string range;  // "first-last" byte range of a GET, empty for the whole resource
  int outputFd = -1;  // when set, the reply body is written to this descriptor, not kept in `text`
  Progress progress;
  std::shared_ptr<std::atomic<bool>> abort;  // set to true to end the transfer early
  // False: a redirect is not followed but answered as the reply itself (its 3xx status and
  // headers), so a body with secrets goes only to the URL it was meant for.
  bool followRedirects = true;
};

struct Response {
  long status_code = 0;  // 0 when no complete HTTP exchange took place (see `error`)
  Fields header;         // headers of the final reply, in order, names as the server wrote them
  std::string text;
  std::string url;  // the final URL after redirects
  Error error;
};

}  // namespace corv::http
