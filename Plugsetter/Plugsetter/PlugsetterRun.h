#pragma once
// One run of the plug-in installer: its command line, table and root, then the mode.
// Exits 0 whatever the plug-ins' results (those are in the result lines); 2 when it
// refuses to run: a test override under pkexec, or a table it cannot read (then each
// requested plug-in is reported failed first).

#include <ostream>
#include <string>
#include <vector>

namespace plugsetter {

int runPlugsetter(const std::vector<std::string>& arguments, bool underPkexec, std::ostream& out, std::ostream& err);

}  // namespace plugsetter
