/*
 * Runs one HTTPS request through libcurl and turns its outcome into a Response. perform checks the
 * scheme, fills in a fresh handle, blocks in curl_easy_perform and then maps the result. While it
 * blocks, libcurl calls onHeader, onBody and onProgress, which reach the request and the response
 * through a Transfer on perform's stack. Failures of a transfer are reported in Response.error.
 * The performAsync functions run the same perform on a new thread.
 */
#include "Platform/http/HttpClient.h"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <mutex>

namespace corv::http {
namespace {

// One row of the table below. Several curl codes may share an ErrorCode, but a curl code belongs
// in one row, since the first match wins.
struct CurlErrorMapping {
  CURLcode curl;
  ErrorCode code;
};

// libcurl's results, as the error codes of this layer. Anything not listed (an aborted transfer
// among them) is an internal error.
constexpr std::array kCurlErrors{
    CurlErrorMapping{CURLE_OK, ErrorCode::OK},
    CurlErrorMapping{CURLE_COULDNT_CONNECT, ErrorCode::CONNECTION_FAILURE},
    CurlErrorMapping{CURLE_GOT_NOTHING, ErrorCode::EMPTY_RESPONSE},
    CurlErrorMapping{CURLE_COULDNT_RESOLVE_HOST, ErrorCode::HOST_RESOLUTION_FAILURE},
    CurlErrorMapping{CURLE_URL_MALFORMAT, ErrorCode::INVALID_URL_FORMAT},
    CurlErrorMapping{CURLE_RECV_ERROR, ErrorCode::NETWORK_RECEIVE_ERROR},
    CurlErrorMapping{CURLE_PARTIAL_FILE, ErrorCode::NETWORK_RECEIVE_ERROR},
    CurlErrorMapping{CURLE_SEND_ERROR, ErrorCode::NETWORK_SEND_FAILURE},
    CurlErrorMapping{CURLE_OPERATION_TIMEDOUT, ErrorCode::OPERATION_TIMEDOUT},
    CurlErrorMapping{CURLE_COULDNT_RESOLVE_PROXY, ErrorCode::PROXY_RESOLUTION_FAILURE},
    CurlErrorMapping{CURLE_SSL_CONNECT_ERROR, ErrorCode::SSL_CONNECT_ERROR},
    CurlErrorMapping{CURLE_SSL_CERTPROBLEM, ErrorCode::SSL_LOCAL_CERTIFICATE_ERROR},
    CurlErrorMapping{CURLE_PEER_FAILED_VERIFICATION, ErrorCode::SSL_REMOTE_CERTIFICATE_ERROR},
    CurlErrorMapping{CURLE_SSL_CACERT_BADFILE, ErrorCode::SSL_CACERT_ERROR},
    CurlErrorMapping{CURLE_SSL_ENGINE_NOTFOUND, ErrorCode::GENERIC_SSL_ERROR},
    CurlErrorMapping{CURLE_SSL_ENGINE_SETFAILED, ErrorCode::GENERIC_SSL_ERROR},
    CurlErrorMapping{CURLE_SSL_CIPHER, ErrorCode::GENERIC_SSL_ERROR},
    CurlErrorMapping{CURLE_SSL_ENGINE_INITFAILED, ErrorCode::GENERIC_SSL_ERROR},
    CurlErrorMapping{CURLE_SSL_SHUTDOWN_FAILED, ErrorCode::GENERIC_SSL_ERROR},
    CurlErrorMapping{CURLE_SSL_CRL_BADFILE, ErrorCode::GENERIC_SSL_ERROR},
    CurlErrorMapping{CURLE_SSL_ISSUER_ERROR, ErrorCode::GENERIC_SSL_ERROR},
    CurlErrorMapping{CURLE_SSL_PINNEDPUBKEYNOTMATCH, ErrorCode::GENERIC_SSL_ERROR},
    CurlErrorMapping{CURLE_SSL_INVALIDCERTSTATUS, ErrorCode::GENERIC_SSL_ERROR},
    CurlErrorMapping{CURLE_SSL_CLIENTCERT, ErrorCode::GENERIC_SSL_ERROR},
    CurlErrorMapping{CURLE_UNSUPPORTED_PROTOCOL, ErrorCode::UNSUPPORTED_PROTOCOL},
};

// Codes without a row, such as a write error or too many redirects, end up as INTERNAL_ERROR.
ErrorCode errorCodeOf(CURLcode result) {
  for (const CurlErrorMapping& mapping : kCurlErrors) {
    if (mapping.curl == result) return mapping.code;
  }
  return ErrorCode::INTERNAL_ERROR;
}

constexpr std::string_view kHttpsScheme = "https://";

bool isHttps(std::string_view url) {
  return url.size() >= kHttpsScheme.size() && ::strncasecmp(url.data(), kHttpsScheme.data(), kHttpsScheme.size()) == 0;
}

// libcurl's global set-up must be done before a handle is made. call_once makes first requests on
// several threads wait for the one that does it.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks share with perform. It holds references to perform's argument and local, so
// it must not outlive that call.
struct Transfer {
  const Request& request;
  Response& response;
  bool writeFailed = false;
};

// libcurl delivers the body in pieces, hence the append. Returning anything but the full length
// ends the transfer.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (transfer.request.outputFd < 0) {
    transfer.response.text.append(data, length);
    return length;
  }
  size_t written = 0;
  // write may take only part of the data, as a pipe does when nearly full: of 16384 bytes with
  // 4096 taken, the next round starts at data + 4096.
  while (written < length) {
    const ssize_t n = ::write(transfer.request.outputFd, data + written, length - written);
    // A signal came before any byte was written, so the same piece is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Remembered so that perform can give a clearer message than libcurl's.
      transfer.writeFailed = true;
      return 0;  // libcurl ends the transfer with a write error
    }
    written += static_cast<size_t>(n);
  }
  return length;
}

// Returns a view into the same bytes, without copying. Line ends are cut only at the back, where
// header lines carry them.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  // The data has no terminating zero and is valid only during this call, so names and values are
  // copied out of the view below.
  const std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    transfer.response.header.clear();  // a new reply (after a redirect or a 100 Continue)
    return length;
  }
  const size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    transfer.response.header.emplace_back(std::string(trim(line.substr(0, colon))),
                                          std::string(trim(line.substr(colon + 1))));
  }
  return length;
}

// A non-zero return makes libcurl abort, which perform reports as INTERNAL_ERROR. The flag is read
// first, so once it is set the progress function is not called again. An abort takes effect at
// libcurl's next call, not at once.
int onProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
               curl_off_t uploaded) {
  const auto& request = static_cast<Transfer*>(user)->request;
  if (request.abort && request.abort->load()) return 1;
  if (request.progress && !request.progress(downloadTotal, downloaded, uploadTotal, uploaded)) return 1;
  return 0;
}

// Frees the handle and the header list on every return from perform. libcurl does not copy the
// list, so it has to live until the transfer is over.
struct CurlHandles {
  CURL* easy = curl_easy_init();
  curl_slist* headers = nullptr;
  ~CurlHandles() {
    curl_slist_free_all(headers);
    if (easy != nullptr) curl_easy_cleanup(easy);
  }
};

}  // namespace

// The first of several equal names wins. The sizes must match, so Range does not find Range-Unit.
// The pointer leads into `fields` and is valid only as long as that entry is.
const std::string* findField(const Fields& fields, std::string_view name) {
  for (const Field& field : fields) {
    if (field.first.size() == name.size() && ::strncasecmp(field.first.data(), name.data(), name.size()) == 0) {
      return &field.second;
    }
  }
  return nullptr;
}

std::string urlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    // char may be signed, and a negative value would index outside kHex. Byte 0xC3 gives digits 12
    // and 3, so "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
        byte == '.' || byte == '_' || byte == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

std::string encodeFields(const Fields& fields) {
  std::string encoded;
  for (const Field& field : fields) {
    // After the first field the text holds at least "=", even for an empty name, so this puts a
    // separator between all later ones.
    if (!encoded.empty()) encoded += '&';
    encoded += urlEncode(field.first);
    encoded += '=';
    encoded += urlEncode(field.second);
  }
  return encoded;
}

Response perform(const Request& request) {
  Response response;
  // Set first, so that a refused request still tells which URL it was for.
  response.url = request.url;
  if (!isHttps(request.url)) {
    response.error = {ErrorCode::UNSUPPORTED_PROTOCOL, "Refused: only https URLs are allowed"};
    return response;
  }
  initCurlOnce();
  CurlHandles handles;
  if (handles.easy == nullptr) {
    response.error = {ErrorCode::INTERNAL_ERROR, "Could not create a transfer"};
    return response;
  }
  CURL* easy = handles.easy;
  Transfer transfer{request, response};

  std::string url = request.url;
  if (!request.parameters.empty()) {
    // Added without looking for a query already in the URL, so parameters belong with a URL that
    // has none.
    url += '?';
    url += encodeFields(request.parameters);
  }
  for (const Field& field : request.headers) {
    const std::string line = field.first + ": " + field.second;
    // On failure this returns null and leaves the old list alone. Assigning only after the check
    // keeps that list reachable for the destructor.
    curl_slist* grown = curl_slist_append(handles.headers, line.c_str());
    if (grown == nullptr) {
      response.error = {ErrorCode::INTERNAL_ERROR, "Out of memory"};
      return response;
    }
    handles.headers = grown;
  }

  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // libcurl is held to https as well, for the first URL and, by the next option, for each
  // redirect. A redirect to http then fails as UNSUPPORTED_PROTOCOL.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.transport.caFile.empty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, request.transport.caFile.c_str());
  }
  // Zero means no limit on the whole transfer.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.transport.timeout.count()));
  if (const auto stall = request.transport.stallTimeout; stall.count() > 0) {
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(stall.count()));
    // Below one byte a second for the whole span: no progress.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts whole seconds here, and zero would switch the check off. Rounding up turns
    // 1500 ms into 2 and 1 ms into 1.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>((stall.count() + 999) / 1000));
  }
  // Keeps libcurl from using signals for its time-outs, which would not do with transfers on
  // several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handles.headers);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  // Progress calls are off by default; without this neither the abort flag nor the progress
  // function would be looked at.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
  switch (request.method) {
    case Method::Get:
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      if (!request.range.empty()) curl_easy_setopt(easy, CURLOPT_RANGE, request.range.c_str());
      break;
    case Method::Post:
      // The size must be set before the copy is made. Otherwise libcurl measures the body as a C
      // string and stops at a zero byte.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
      break;
    case Method::Head:
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
      break;
  }

  const CURLcode result = curl_easy_perform(easy);
  char* effectiveUrl = nullptr;
  // Asked for after failures too. The text belongs to the handle, so it is copied before the
  // handle is freed.
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effectiveUrl) == CURLE_OK && effectiveUrl != nullptr) {
    response.url = effectiveUrl;
  }
  // Only the status is reset: headers and text received before the failure stay in the response.
  if (result != CURLE_OK) {
    // A transfer cut short is no reply, even when its status line had arrived.
    response.status_code = 0;
    response.error.code = errorCodeOf(result);  // an aborted transfer is an internal error
    response.error.message = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
    if (transfer.writeFailed) response.error.message = "Could not write the reply to its file";
    return response;
  }
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status_code);
  return response;
}

// The thread owns its copy of the request. The future comes from std::async, so destroying it
// waits for the transfer; a caller that drops it blocks there.
std::future<Response> performAsync(Request request) {
  return std::async(std::launch::async, [request = std::move(request)] { return perform(request); });
}

// An exception thrown by onDone is kept in the future and raised by its get().
std::future<void> performAsync(Request request, std::function<void(Response)> onDone) {
  return std::async(std::launch::async, [request = std::move(request), onDone = std::move(onDone)] {
    onDone(perform(request));
  });
}

}  // namespace corv::http
