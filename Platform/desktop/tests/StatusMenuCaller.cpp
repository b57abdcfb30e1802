// The other process of the status-menu tests: calls a status item's menu as a panel would,
// from its own connection (the test may start it as another user), and prints one line per
// call: the method and "answered" or the error's name.
//   corv_desktop_test_status_menu_caller <bus address> <unique name> <menu path>
// Exit status: 0 every call made, 1 no bus, 2 usage.

#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <bus address> <unique name> <menu path>\n", argv[0]);
    return 2;
  }
  std::unique_ptr<sdbus::IConnection> connection;
  try {
    connection = sdbus::createSessionBusConnectionWithAddress(argv[1]);
  } catch (const sdbus::Error& error) {
    std::fprintf(stderr, "status menu caller: %s\n", error.what());
    return 1;
  }
  auto menu = sdbus::createProxy(*connection, argv[2], argv[3]);
  constexpr const char* kMenu = "com.canonical.dbusmenu";
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"AboutToShow", [&] { menu->callMethod("AboutToShow").onInterface(kMenu).withArguments(int32_t(0)); }},
      {"GetLayout",
       [&] {
         menu->callMethod("GetLayout").onInterface(kMenu).withArguments(int32_t(0), int32_t(-1),
                                                                        std::vector<std::string>{});
       }},
      {"GetGroupProperties",
       [&] {
         menu->callMethod("GetGroupProperties")
             .onInterface(kMenu)
             .withArguments(std::vector<int32_t>{0, 1}, std::vector<std::string>{});
       }},
      {"Event",
       [&] {
         menu->callMethod("Event").onInterface(kMenu).withArguments(int32_t(1), std::string("clicked"),
                                                                    sdbus::Variant(int32_t(0)), uint32_t(0));
       }},
  };
  for (const auto& [name, call] : calls) {
    try {
      call();
      std::printf("%s answered\n", name);
    } catch (const sdbus::Error& error) {
      std::printf("%s %s\n", name, error.getName().c_str());
    }
  }
  return 0;
}
