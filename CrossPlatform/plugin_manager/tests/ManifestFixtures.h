#pragma once
// Manifest texts the tests of both manifest versions share.

namespace plugin_test {

// Tools and tasks with the traps of the searches: repeated tool and option names, a null
// "builtin_action", "mac_params" overrides, tasks without "mac_id", a hexadecimal text id.
inline constexpr const char* kTools = R"({
  "tools": [
    {"name": "Brush", "tool_options": [
      {"name": "Size", "ratchet_enabled": true, "builtin_action": null, "task": "none"},
      {"name": "Size", "ratchet_enabled": false, "builtin_action": true, "task": "grow"}]},
    {"name": "Brush", "tool_options": [
      {"name": "Flow", "ratchet_enabled": false, "task": "hexa",
       "mac_params": [{"value": false}, {"name": "ratchet_enabled", "value": true},
                      {"name": "ratchet_enabled", "value": false}]}]},
    {"name": "Eraser", "tool_options": [
      {"name": "Hardness", "mac_params": [{"name": "ratchet_enabled", "value": true}]}]}],
  "tasks": [
    {"name": "grow", "ratchet_enabled": true},
    {"name": "grow", "mac_id": 12},
    {"name": "hexa", "mac_id": "0x10", "ratchet_enabled": false},
    {"name": "bad", "mac_id": "twelve"}]})";

}  // namespace plugin_test
