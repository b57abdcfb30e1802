#pragma once
// The suite's HTTPS client, a thin layer over libcurl.
//
// Every transfer verifies the server's certificate chain and host name, speaks HTTP/1.1
// (header names keep the server's case), follows redirects to https URLs only (none where
// the request says so) and ends
// after the transport's total time-out. A URL that is not https is refused before any
// connection is made (UNSUPPORTED_PROTOCOL), so nothing is ever sent in the clear.

#include <future>
#include <string>
#include <string_view>

#include "Platform/http/HttpTypes.h"

namespace corv::http {

// Runs one transfer on the calling thread.
Response perform(const Request& request);

// Runs one transfer on a thread of its own.
std::future<Response> performAsync(Request request);
// Same, then calls `onDone` with the response on that thread; the future is ready once
// `onDone` has returned. Raises std::system_error when no thread can be started.
std::future<void> performAsync(Request request, std::function<void(Response)> onDone);

// Percent-encoding of everything but ASCII letters, digits and "-._~".
std::string urlEncode(std::string_view text);
// "name=value&name=value", both sides URL-encoded: a query or a form body.
std::string encodeFields(const Fields& fields);

}  // namespace corv::http
