#include "CrossPlatform/account-clients/src/ssodata_impl.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "CrossPlatform/account-clients/src/cidp_settings.h"
#include "CrossPlatform/account-clients/src/json_text.h"
#include "CrossPlatform/account-clients/src/trace_redaction.h"
#include "CrossPlatform/xlog/src/xlog.h"
#include "Platform/http/HttpClient.h"

#define SSODATA_TRACE(...) XLOG_NAMESPACE::xTrace2a("SsoDataImpl", 2, __PRETTY_FUNCTION__, __VA_ARGS__)

namespace corv::sso {

// The cloud data service's base URL, beside the account service's in the suite's settings file.
const std::string ssodata_default_url = identity_setting(identity_settings_file(), "datastore");

namespace {

std::string orDefault(const std::string& value, const std::string& fallback) { return value.empty() ? fallback : value; }

const char* methodName(ssodata_impl::request_type type) { return type == ssodata_impl::GET ? "GET" : "POST"; }

}  // namespace

ssodata_impl::~ssodata_impl() { drain(); }

void ssodata_impl::set_useragent(const std::string& value) {
  std::lock_guard lock(settings_mutex);
  useragent = value;
}

void ssodata_impl::set_url(const std::string& value) {
  std::lock_guard lock(settings_mutex);
  url = value;
}

std::string ssodata_impl::get_useragent() {
  std::lock_guard lock(settings_mutex);
  return orDefault(useragent, useragent_default);
}

std::string ssodata_impl::get_url() {
  std::lock_guard lock(settings_mutex);
  return orDefault(url, ssodata_default_url);
}

void ssodata_impl::set_transport(const http::Transport& value) { channel.set_transport(value); }

void ssodata_impl::set_sender(request_channel::sender send) { channel.set_sender(std::move(send)); }

void ssodata_impl::perform_request(const token& access, request_type type, const std::string& endpoint,
                                   const std::string& name, const std::string& body,
                                   const request_callback& callback) {
  SSODATA_TRACE("enter, request_type=%d, name=%s", static_cast<int>(type), endpoint.c_str());
  inflight.prune([](int count) { SSODATA_TRACE("there are %d futures inflight", count); },
                 [](bool completed) { SSODATA_TRACE("completed=%d", completed ? 1 : 0); });
  if (type != GET && type != POST) {
    callback({600, "SSD010 Unknown request type"}, {});
    return;
  }

  http::Request request;
  request.method = type == GET ? http::Method::Get : http::Method::Post;
  request.url = get_url() + "/" + endpoint;
  request.parameters = {{"api", apiVersion}, {"name", name}};
  request.headers = {{"content-type", "application/json"}, {"cache-control", "no-cache"},
                     {"user-agent", get_useragent()}};
  if (!access.access_token.empty()) request.headers.emplace_back("Authorization", "Bearer " + access.access_token);
  if (type == POST) request.body = body;
  request.transport = channel.transport();
  request.transport.timeout = std::chrono::milliseconds(30000);

  const char* method = methodName(type);
  SSODATA_TRACE("cpr %s url = %s", method, request.url.c_str());
  for (const auto& [field, value] : request.headers) {
    const std::string shown(traced_header_value(field, value));
    SSODATA_TRACE("cpr %s hdr = %s:%s", method, field.c_str(), shown.c_str());
  }
  SSODATA_TRACE("cpr %s prm = %s", method, http::encodeFields(request.parameters).c_str());
  if (type == POST) SSODATA_TRACE("cpr POST bdy = %s", request.body.c_str());

  auto onDone = [this, type, callback](http::Response response) { report_results(type, response, callback); };
  std::future<void> future = channel.send(std::move(request), std::move(onDone));
  SSODATA_TRACE("storing future");
  inflight.add(std::move(future));
}

void ssodata_impl::report_results(request_type type, const http::Response& response,
                                  const request_callback& callback) {
  const char* method = methodName(type);
  SSODATA_TRACE("cpr %s completion, status_code=%d, errcode=%d, message=%s", method,
                static_cast<int>(response.status_code), static_cast<int>(response.error.code),
                response.error.message.c_str());
  SSODATA_TRACE("cpr %s response url = %s", method, response.url.c_str());
  for (const auto& [field, value] : response.header) {
    const std::string shown(traced_header_value(field, value));
    SSODATA_TRACE("cpr %s response hdr = %s:%s", method, field.c_str(), shown.c_str());
  }
  SSODATA_TRACE("cpr %s response txt = %s", method, response.text.c_str());

  if (response.status_code == 0) {
    callback({600, "CPR" + std::to_string(static_cast<int>(response.error.code)) + " " + response.error.message}, {});
  } else if (response.status_code != 200) {
    const int status = static_cast<int>(response.status_code);
    callback({status, "HTTP" + std::to_string(status) + " " + response.text}, response.text);
  } else {
    callback({200, {}}, response.text);
  }
}

void ssodata_impl::list(const token& access, const std::string& pattern, text_callback callback) {
  perform_request(access, GET, "list", pattern, {}, [callback](const result& outcome, const std::string& reply) {
    SSODATA_TRACE("callback code=%d message=%s", outcome.code, outcome.message.c_str());
    callback(outcome, reply);
  });
}

void ssodata_impl::fetch(const token& access, const std::string& name, text_callback callback) {
  perform_request(access, GET, "fetch", name, {}, [callback](const result& outcome, const std::string& reply) {
    SSODATA_TRACE("callback code=%d message=%s", outcome.code, outcome.message.c_str());
    if (outcome.code != 200) {
      callback(outcome, {});
      return;
    }
    std::string data;
    try {
      data = parse_json_text(reply).at("data").get<std::string>();
    } catch (const nlohmann::json::exception& error) {
      callback({600, std::string("SSD020 incorrectly formatted response, ") + error.what()}, {});
      return;
    }
    callback(outcome, data);
  });
}

void ssodata_impl::store(const token& access, const std::string& name, const std::string& data,
                         result_callback callback) {
  perform_request(access, POST, "store", name, data, [callback](const result& outcome, const std::string&) {
    SSODATA_TRACE("callback code=%d message=%s", outcome.code, outcome.message.c_str());
    callback(outcome);
  });
}

void ssodata_impl::delete_data(const token& access, const std::string& name, result_callback callback) {
  perform_request(access, GET, "delete", name, {}, [callback](const result& outcome, const std::string&) {
    SSODATA_TRACE("callback code=%d message=%s", outcome.code, outcome.message.c_str());
    callback(outcome);
  });
}

void ssodata_impl::delete_if(const token& access, const std::string& pattern, selector pick,
                             result_callback completion) {
  SSODATA_TRACE("pattern=%s", pattern.c_str());
  list(access, pattern, [this, access, pick, completion](const result& outcome, const std::string& reply) {
    if (outcome.code != 200) {
      completion(outcome);
      return;
    }
    std::vector<std::string> names;
    try {
      const nlohmann::json listed = parse_json_text(reply);
      if (!listed.is_array()) throw nlohmann::json::type_error::create(302, "the listing is no array", &listed);
      for (const auto& element : listed) names.push_back(element.get<std::string>());
    } catch (const nlohmann::json::exception& error) {
      completion({600, std::string("SSD021 incorrectly formatted response, ") + error.what()});
      return;
    }
    SSODATA_TRACE("there are %d matching paths", static_cast<int>(names.size()));
    const std::vector<std::string> doomed = pick(names);
    SSODATA_TRACE("we are to delete %d of them", static_cast<int>(doomed.size()));
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
      delete_data(access, *it, [name = *it](const result& deleted) {
        SSODATA_TRACE("deleted %s: code=%d message=%s", name.c_str(), deleted.code, deleted.message.c_str());
      });
    }
  });
}

}  // namespace corv::sso
