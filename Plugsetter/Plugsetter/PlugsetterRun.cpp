#include "Plugsetter/Plugsetter/PlugsetterRun.h"

#include "Mac/SetupCommon/PlugsetterTable.h"
#include "Plugsetter/Plugsetter/PlugIns.h"
#include "Plugsetter/Plugsetter/PlugsetterArguments.h"

namespace plugsetter {

int runPlugsetter(const std::vector<std::string>& arguments, bool underPkexec, std::ostream& out, std::ostream& err) {
  const PlugsetterArguments parsed = PlugsetterArguments::parse(arguments);
  if (underPkexec && (parsed.table || parsed.root)) {
    err << "Plugsetter: refusing " << (parsed.table ? "--table" : "--root") << " when started through pkexec\n";
    return 2;
  }
  if (parsed.mode == PlugsetterMode::None) return 0;
  auto table = PlugsetterTable::load(parsed.table.value_or(kTablePath));
  if (!table) {
    err << "Plugsetter: " << table.error() << "\n";
    if (parsed.mode == PlugsetterMode::Install) {
      // Nothing can be installed: each requested plug-in hears so rather than nothing.
      PlugIns reporter(PlugsetterTable{}, out);
      reporter.notificationName = parsed.notificationName;
      reporter.modelId = parsed.modelId;
      for (const char* id : {kPhotoshopId, kIllustratorId, kInDesignId, kPremiereProId, kLightroomId}) {
        if (parsed.has(id)) reporter.notifyOnBoarding(PlugIns::kFailure, id);
      }
    }
    return 2;
  }
  table->placeBelow(parsed.root.value_or("/"));
  PlugIns plugIns(std::move(*table), out);
  plugIns.notificationName = parsed.notificationName;
  plugIns.modelId = parsed.modelId;
  const auto requested = [&](const char* id) { return parsed.has(id) ? std::string(id) : std::string(); };
  switch (parsed.mode) {
    case PlugsetterMode::Install:
      if (parsed.has(kPhotoshopId) || parsed.has(kIllustratorId) || parsed.has(kInDesignId) ||
          parsed.has(kPremiereProId)) {
        plugIns.installPhotoShopPlugIn(false, requested(kPhotoshopId), requested(kIllustratorId),
                                       requested(kInDesignId), requested(kPremiereProId));
      }
      if (parsed.has(kLightroomId)) plugIns.installLightRoomPlugIn(false, kLightroomId);
      break;
    case PlugsetterMode::Uninstall:
      if (parsed.has(kPhotoshopId)) plugIns.unInstallPhotoShopPlugIn();
      break;
    case PlugsetterMode::UpgradeCheck:
      plugIns.installPhotoShopPlugIn(true, "", kIllustratorId, "", "");
      plugIns.installLightRoomPlugIn(true, kLightroomId);
      break;
    case PlugsetterMode::None:
      break;
  }
  return 0;
}

}  // namespace plugsetter
