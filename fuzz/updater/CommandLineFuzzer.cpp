// An updater command line from outside: NUL-separated arguments into the request, made
// whole and judged; a usable request's paths and query hold no way out of their places.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CorvMgrUpdater/CommandLineParser.h"
#include "CorvMgrUpdater/PurvekRequest.h"

// Builds one argument list from the input and runs it twice, without and then with developer mode,
// each time with a fresh stream and request info. The parsed info is joined with a fixed
// environment into a request, and only a valid request has its target path and download location
// checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments{"CorvMgrUpdater"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  arguments.push_back(current);
  std::vector<const char*> argv;
  // These pointers borrow the strings' buffers, so arguments must stay unchanged while argv is in
  // use.
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  for (const bool developer : {false, true}) {
    updater::option::CommandLineStream stream(static_cast<int>(argv.size()), argv.data());
    purvek::RequestInfo info;
    updater::option::deserialize(stream, info, updater::CommandLineParser(developer));
    // Outside developer mode, no argument may set the server host or key path.
    if (!developer && (!info.serverHost.empty() || !info.publicKeyPath.empty())) std::abort();
    purvek::UpdaterEnvironment environment;
    environment.defaultServerHost = "https://updates.corvane.test";
    environment.downloadsRoot = "/cache/updater";
    // Must follow the check above, which needs the parsed value that this replaces.
    info.publicKeyPath = "/key.pem";
    const purvek::PurvekRequest request(info, environment);
    if (!request.isValid()) continue;
    // rfind from position 0 is a prefix test, so the path must begin with the downloads root.
    const std::string target = request.createTargetPath();
    if (target.find("/../") != std::string::npos || target.rfind("/cache/updater/", 0) != 0) std::abort();
    const std::string location = request.createDownloadLocation() + request.createQueryStringParameters();
    if (location.find("..") != std::string::npos || location.find('#') != std::string::npos) std::abort();
  }
  return 0;
}
