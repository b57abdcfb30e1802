// What the relay between the agent's windows and their X server costs: a request's round
// trip and a window's worth of pixels (a 400 x 300 image), each straight to a private X
// server and through the relay in the same run.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/tests/PrivateXServer.h"
#include "Platform/desktop/X11DisplayRelay.h"

namespace {

struct Displays {
  corv::testing::PrivateXServer server{"640x480x24"};
  std::unique_ptr<desktop::X11DisplayRelay> relay;
  Displays() {
    std::string error;
    if (!server.name().empty()) relay = desktop::X11DisplayRelay::start(server.name(), "the benchmark", &error);
  }
  // range 0: straight to the server, 1: through the relay.
  std::string name(int64_t relayed) const { return relayed ? relay->name() : server.name(); }
};

Displays& displays() {
  static Displays shared;
  return shared;
}

void BM_RoundTrip(benchmark::State& state) {
  if (!displays().relay) return state.SkipWithError("no X server");
  xcb_connection_t* c = xcb_connect(displays().name(state.range(0)).c_str(), nullptr);
  for (auto _ : state) std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}
BENCHMARK(BM_RoundTrip)->ArgName("relayed")->Arg(0)->Arg(1);

void BM_WindowImage(benchmark::State& state) {
  if (!displays().relay) return state.SkipWithError("no X server");
  xcb_connection_t* c = xcb_connect(displays().name(state.range(0)).c_str(), nullptr);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, 400, 300);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, pixmap, 0, nullptr);
  const std::vector<uint8_t> pixels(400 * 300 * 4, 0x5a);
  for (auto _ : state) {
    // Two requests of 200 rows each keep under the core request limit; the round trip
    // waits until the server has drawn them.
    for (int half = 0; half < 2; ++half)
      xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, 400, 150, 0, static_cast<int16_t>(150 * half), 0,
                    screen->root_depth, static_cast<uint32_t>(pixels.size() / 2), pixels.data());
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels.size()));
  xcb_disconnect(c);
}
BENCHMARK(BM_WindowImage)->ArgName("relayed")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
