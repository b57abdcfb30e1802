#include "Platform/desktop/SwayTree.h"

#include <nlohmann/json.hpp>

namespace desktop::sway {
namespace {

using nlohmann::json;

// A tree is a few levels deep (root, outputs, workspaces, containers): bound the walk so a
// hostile reply cannot exhaust the stack.
constexpr int kMaxDepth = 64;

std::string stringAt(const json& node, const char* key) {
  const auto it = node.find(key);
  return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const json* findFocused(const json& node, int depth) {
  if (!node.is_object() || depth > kMaxDepth) return nullptr;
  const auto focused = node.find("focused");
  if (focused != node.end() && focused->is_boolean() && focused->get<bool>()) return &node;
  for (const char* children : {"nodes", "floating_nodes"}) {
    const auto list = node.find(children);
    if (list == node.end() || !list->is_array()) continue;
    for (const json& child : *list)
      if (const json* found = findFocused(child, depth + 1)) return found;
  }
  return nullptr;
}

std::optional<json> parse(std::string_view text) {
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<FocusedWindow> focusedWindow(std::string_view tree) {
  const auto root = parse(tree);
  if (!root) return std::nullopt;
  const json* node = findFocused(*root, 0);
  if (!node) return std::nullopt;
  const std::string type = stringAt(*node, "type");
  if (type != "con" && type != "floating_con") return std::nullopt;
  FocusedWindow window;
  if (const auto pid = node->find("pid"); pid != node->end() && pid->is_number_integer()) {
    const auto value = pid->get<long long>();
    if (value > 0 && value <= 0x7fffffff) window.pid = pid_t(value);
  }
  window.applicationId = stringAt(*node, "app_id");
  if (const auto properties = node->find("window_properties");
      properties != node->end() && properties->is_object())
    window.windowClass = stringAt(*properties, "class");
  return window;
}

std::vector<WorkspaceState> workspaces(std::string_view reply) {
  std::vector<WorkspaceState> list;
  const auto value = parse(reply);
  if (!value || !value->is_array()) return list;
  for (const json& item : *value) {
    if (!item.is_object()) continue;
    WorkspaceState state;
    state.output = stringAt(item, "output");
    const auto focused = item.find("focused");
    state.focused = focused != item.end() && focused->is_boolean() && focused->get<bool>();
    list.push_back(std::move(state));
  }
  return list;
}

bool commandsSucceeded(std::string_view reply) {
  const auto value = parse(reply);
  if (!value || !value->is_array() || value->empty()) return false;
  for (const json& result : *value) {
    const auto success = result.is_object() ? result.find("success") : result.end();
    if (!result.is_object() || success == result.end() || !success->is_boolean() || !success->get<bool>()) return false;
  }
  return true;
}

}  // namespace desktop::sway
