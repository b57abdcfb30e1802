// Listings of the cloud data service (outside input) into the choice of the backup a
// most-recent restore fetches, and into the data client's delete-by-selection with the
// orchestrator's selector of old backups. Requests are answered at once from the input.

#include <cstddef>
#include <cstdint>
#include <future>
#include <string>

#include "CrossPlatform/account-clients/src/ssodata_impl.h"
#include "CrossPlatform/ssoutil/src/ssoBackup.h"
#include "CrossPlatform/xlog/src/xlog.h"

namespace {

std::string& listing() {
  static std::string current;
  return current;
}

corv::sso::ssodata_impl& client() {
  static corv::sso::ssodata_impl* instance = [] {
    XLOG_NAMESPACE::gStartSettingsRead = true;
    XLOG_NAMESPACE::gEnableTracing = 0;
    auto* made = new corv::sso::ssodata_impl;
    made->set_url("https://corestore.quillmere.example");
    made->set_sender([](corv::http::Request, std::function<void(corv::http::Response)> onDone) {
      corv::http::Response response;
      response.status_code = 200;
      response.text = listing();
      onDone(response);
      std::promise<void> done;
      done.set_value();
      return done.get_future();
    });
    return made;
  }();
  return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  listing().assign(reinterpret_cast<const char*>(data), size);
  corv::ssoUtil::ssoBackup::result failure;
  (void)corv::ssoUtil::ssoBackup::mostRecentPath(listing(), failure);
  client().delete_if(
      {"id", "access"}, "Linux/*/C1/abc/*/*",
      [](const std::vector<std::string>& paths) {
        return corv::ssoUtil::ssoBackup::oldPaths(paths, 5, paths.empty() ? std::string() : paths.front());
      },
      [](const corv::sso::ssodata::result&) {});
  client().drain();
  return 0;
}
