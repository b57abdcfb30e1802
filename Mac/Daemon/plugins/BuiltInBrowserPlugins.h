#pragma once
// The agent's own browser plug-in implementation classes, by plug-in GUID: the table the
// agent's composition makes its browser plug-in classes from.

#include <vector>

#include "Mac/Daemon/plugins/BrowserPluginImplementationFactory.h"

namespace agent {

const std::vector<BrowserPluginImplementationFactory::Row>& builtInBrowserPlugins();

}  // namespace agent
