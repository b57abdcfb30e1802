#pragma once
// The lookup of the agent's translated texts (operating-system and platform names, notice
// texts, file names): the agent's composition loads its texts once and hands the lookup to
// the parts that show them, through what each part is made with. A key without a
// translation gives empty text; each part keeps its own fallback for that.

#include <functional>
#include <string>

namespace device_strings {

using Lookup = std::function<std::string(const std::string& key)>;

}  // namespace device_strings
