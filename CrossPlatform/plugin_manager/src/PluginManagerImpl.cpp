/*
 * Runs the loopback WebSocket server on its own thread and carries each plug-in message from the
 * socket to the part that handles it. A frame passes from on_message through the parser to
 * Dispatch, which lets a registration through and checks the session of the other kinds against
 * connections_. Work for the main thread goes back through HandOver, tagged with the stop count.
 * Starting and stopping meet in three shared things: serverState_, the stop event of the current
 * run and serverEnded_. A stop only asks the server thread to end; the next StartServer, or the
 * destructor, waits for it.
 */
#include "CrossPlatform/plugin_manager/src/PluginManagerImpl.h"

#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/ip/address_v4.hpp>
#include <filesystem>

#include "CrossPlatform/plugin_manager/src/InboundMessages.h"
#include "CrossPlatform/plugin_manager/src/OriginRule.h"
#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "CrossPlatform/plugin_manager/src/PluginWebSocketServer.h"

namespace websocket = boost::beast::websocket;
using plugin_log::kPluginManager;

namespace {

// StartServer blocks its caller for at most about five seconds (5 waits of 1 s) while an earlier
// run ends.
constexpr int kStartWaitAttempts = 5;
constexpr std::chrono::seconds kStartWaitPerAttempt{1};
// The first 20 failed listens are 3 s apart, about a minute in all; from attempt 21 on the wait is
// 120 s.
constexpr int kQuickListenAttempts = 20;
constexpr std::chrono::seconds kQuickListenWait{3};
constexpr std::chrono::seconds kSlowListenWait{120};
// How long the closing handshakes of a stop may take before the server thread ends anyway.
constexpr std::chrono::seconds kCloseGrace{1};
constexpr const char* kTooLongReason = "Connection rejected.";

// An expired handle equals nothing, not even itself: without the test of `first`, two expired
// handles would both lock to null and count as the same connection.
bool sameConnection(const ConnectionHandle& a, const ConnectionHandle& b) {
  const auto first = a.lock();
  return first && first == b.lock();
}

}  // namespace

// Members are built in the order the header declares them, so state_ and overlay_ exist before
// dial_ takes references to them. The clock is moved into state_, so later code has to read
// state_.clock and not the parameter.
PluginManager::PluginManagerImpl::PluginManagerImpl(host_clock::Clock clock, runloop::RunLoop& loop)
    : loop_(loop),
      state_(std::move(clock)),
      dial_(state_, overlay_, loop),
      listenRetryWait_([](std::chrono::seconds wanted, SignalEvent& stopRequested) {
        // Waiting on the stop event instead of sleeping lets a stop cut even the 120 s wait short;
        // true means that the stop came.
        return stopRequested.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(wanted));
      }) {}

// Handlers and posted work hold a plain `this`, so the server thread has to be joined before any
// member goes. In state kStopping the closing was already requested by StopServer and only the
// join remains.
PluginManager::PluginManagerImpl::~PluginManagerImpl() {
  // The process's host lives to the end; an instance a test made stops its thread here.
  if (serverState_ == kStarted) {
    serverState_ = kStopping;
    stopRequested_->Signal();
    if (const auto server = Server()) PostClosing(server);
  }
  // Joins the run before it too, which the run joins first.
  if (thread_.joinable()) thread_.join();
}

// Has to run on the main thread, because the calling thread is recorded as such. The SDK folder,
// key trust and renderer factory are set beforehand, since the scan and the renderer's creation
// happen here. The event handler is kept as a plain pointer and stays the caller's.
void PluginManager::PluginManagerImpl::Initialize(const std::string& pluginsFolder,
                                                  PluginManager::EventHandler* eventHandler) {
  state_.mainThread = std::this_thread::get_id();
  state_.folders.plugins = pluginsFolder;
  state_.eventHandler = eventHandler;
  registry_.Initialize();

  PLUGIN_LOG(kPluginManager, 2, "Creating renderer");
  // The old renderer is let go before the factory runs, so a missing factory or a null result
  // leaves no renderer instead of a stale one.
  state_.renderer.reset();
  if (rendererFactory_) {
    if (auto renderer = rendererFactory_(*this))
      state_.renderer = std::make_shared<MacVaridivoWrapper>(std::move(renderer));
  }
  if (!state_.renderer) PLUGIN_LOG(kPluginManager, 1, "No overlay renderer: dial overlays are not shown.");

  PLUGIN_LOG(kPluginManager, 2, "Registering global plugin with renderer");
  const IPlugin::Ptr global = state_.FindGlobalPlugin();
  // Both may be missing: the global package need not be installed, and the host works without a
  // renderer.
  if (global && state_.renderer) {
    const std::string guid = global->PluginGUID().ToString();
    state_.renderer->pluginRegister(guid, "", guid, global->ToolsManifestPath(PluginHostState::kDialModelId), false);
  }
}

// The model only reaches the log; a connect or disconnect of whatever model has the same effect.
void PluginManager::PluginManagerImpl::DeviceConnected(std::uint32_t modelId, bool connected) {
  PLUGIN_LOG(kPluginManager, 2, "Model 0x%08x %s", modelId, connected ? "Connected" : "Disconnected");
  if (connected) {
    dial_.setRatchetModeSent(false);
  } else {
    overlay_.sendDismissalToOverlayManager();
  }
}

// Hands out a shared reference taken under the lock, so the server stays alive for the caller even
// if Run drops server_ meanwhile. Null before a run has created it and after the run has ended.
std::shared_ptr<PluginWebSocketServer> PluginManager::PluginManagerImpl::Server() const {
  std::lock_guard lock(serverMutex_);
  return server_;
}

// A start in state kStopping first completes the earlier stop, then begins a new run. The server
// is created and listens later, on the new thread, so returning from here does not mean that the
// port is open.
void PluginManager::PluginManagerImpl::StartServer() {
  PLUGIN_LOG(kPluginManager, 3, "Plugin manager was requested to start");
  if (serverState_ == kStarted) {
    PLUGIN_LOG(kPluginManager, 2, "Already started.");
    return;
  }
  if (serverState_ == kStopping) {
    PLUGIN_LOG(kPluginManager, 2, "Not fully stopped yet, will wait for asynchronous stop actions to complete.");
    bool ended = false;
    for (int attempt = 1; attempt <= kStartWaitAttempts && !ended; ++attempt) {
      ended = serverEnded_.Wait(kStartWaitPerAttempt);
      if (ended) break;
      const auto server = Server();
      PLUGIN_LOG(kPluginManager, 1, "Couldn't shut down WebSockets Server, trying again (retry number %d, ptr %s).",
                 attempt, server ? "valid" : "invalid");
      // Each fruitless wait asks the server to stop outright, without waiting for the remaining
      // closing handshakes. The weak reference serves the same end as in PostClosing.
      if (server) server->Post([weak = std::weak_ptr(server)] {
        if (const auto running = weak.lock()) running->Stop();
      });
    }
    if (!ended) {
      PLUGIN_LOG(kPluginManager, 1,
                 "Couldn't shut down WebSockets Server after 5 attempts; the new one starts once it has ended.");
    }
    // Jobs of the ended run still queued on the main loop become stale here: one tagged 0 finds
    // the count at 1 and is skipped. That includes removals of registered plug-ins, which is why
    // the list is cleared as a whole next.
    ++stopCount_;
    state_.registeredPlugins.Clear();
    OnStopped();
  }
  PLUGIN_LOG(kPluginManager, 2, "Starting.");
  RaiseDescriptorLimit();
  // A registration whose job never ran must not lock its plug-in out.
  registry_.ClearPending();
  serverState_ = kStarted;
  PLUGIN_LOG(kPluginManager, 2, "Creating thread");
  // Each run has its own stop event: the earlier run, if it is still ending, keeps its own
  // signalled one.
  auto stop = std::make_shared<SignalEvent>();
  std::uint32_t run = 0;
  {
    // The number, the stop event and the reset of serverEnded_ change under one lock. An ending
    // run therefore signals either before the reset, which wipes it, or afterwards, when its
    // number no longer matches.
    std::lock_guard lock(runMutex_);
    run = ++run_;
    stopRequested_ = stop;
    serverEnded_.Reset();
  }
  // The new run starts once the earlier one has ended (at once when it has): the two never
  // share the server or the connections map.
  thread_ = std::thread([this, previous = std::move(thread_), stop, run]() mutable {
    if (previous.joinable()) previous.join();
    Run(*stop, run);
  });
  PLUGIN_LOG(kPluginManager, 2, "Done");
}

// The limit belongs to the whole process, not just to the server. Failure is tolerated: the server
// then starts with the limit it has.
void PluginManager::PluginManagerImpl::RaiseDescriptorLimit() {
  // Each plug-in connection is a descriptor: the soft limit goes up to the hard one.
  rlimit limit{};
  // Nothing to do when the soft limit is at the hard one already; with 256 soft and 4096 hard, the
  // soft limit becomes 4096.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  const rlim_t before = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) == 0)
    PLUGIN_LOG(kPluginManager, 2, "Descriptor limit raised from %llu to %llu.", static_cast<unsigned long long>(before),
               static_cast<unsigned long long>(limit.rlim_max));
}

// Returns without waiting for the server thread. The state stays kStopping even after the thread
// has ended, until the next StartServer finishes the stop.
void PluginManager::PluginManagerImpl::StopServer() {
  PLUGIN_LOG(kPluginManager, 3, "Plugin manager was requested to stop");
  if (serverState_ != kStarted) {
    PLUGIN_LOG(kPluginManager, 2, "Already stopped.");
    return;
  }
  serverState_ = kStopping;
  // Native plug-ins have no connection whose closing would remove them, so they are unregistered
  // here. The first one is looked up anew each time, because unregistering changes the list.
  while (const auto native = state_.registeredPlugins.FirstNative())
    registry_.UnregisterNativePlugin(native->PluginGUID());
  // Signal first, then look for the server. Run does the reverse, publishing server_ before it
  // tests the event, so either the closing is posted here or the run sees the signal; neither
  // order loses the stop.
  stopRequested_->Signal();
  if (const auto server = Server()) PostClosing(server);
}

void PluginManager::PluginManagerImpl::PostClosing(const std::shared_ptr<PluginWebSocketServer>& server) {
  // The closure holds the server weakly: work left in a stopped I/O service must not keep
  // the service that holds it alive.
  server->Post([this, weak = std::weak_ptr(server)] {
    if (const auto running = weak.lock()) CloseAllConnections(running);
  });
}

// Runs on the server thread, which owns connections_.
void PluginManager::PluginManagerImpl::CloseAllConnections(const std::shared_ptr<PluginWebSocketServer>& server) {
  // The listener goes first so that no new connection comes in while the existing ones are being
  // closed.
  server->CloseListener();
  while (!connections_.empty()) {
    // The entry is copied, not referenced: on_close erases it from the map, and both the session
    // and the handle are still used afterwards.
    const auto [session, handle] = *connections_.begin();
    PLUGIN_LOG(kPluginManager, 3, "-- terminating connection to plugin GUID: %s", session.ToString().c_str());
    if (const auto connection = handle.lock()) {
      // Reading ends before the close is sent, so that frames still arriving are not dispatched
      // for a session about to be removed.
      connection->StopReading();
      connection->Close(websocket::close_code::going_away, "");
    }
    on_close(handle);
    // An entry whose connection is gone already would stay: on_close finds it by
    // connection, so drop it here in that case.
    connections_.erase(session);
  }
  // Connections that never registered are told the same; the I/O service stops once every
  // closing handshake is done, or after the grace.
  server->CloseAll(websocket::close_code::going_away);
  server->StopWhenConnectionsEnded(kCloseGrace);
}

void PluginManager::PluginManagerImpl::OnStopped() {
  PLUGIN_LOG(kPluginManager, 2, "Actions to perform after WebSockets Server thread has terminated");
}

void PluginManager::PluginManagerImpl::HandOver(HandOverJob job, std::function<void()> body) {
  HandOver(job, std::move(body), {});
}

// While the host lives, `ended` runs whether the body ran or was skipped, so a caller can put its
// bookkeeping there. Once the host is gone neither runs.
void PluginManager::PluginManagerImpl::HandOver(HandOverJob job, std::function<void()> body,
                                                std::function<void()> ended) {
  // The count is read when the job is handed over, not when it runs; the comparison of the two is
  // what shows that a newer start lies between them.
  const std::uint32_t stopCount = stopCount_;
  // A job handed over by a host that is gone by the time the loop gets to it is dropped.
  std::weak_ptr<const bool> alive = alive_;
  // The lines of work a connection's frame handed over are that connection's, up to the
  // end of what the work holds (a message copy's destructor writes one).
  EnqRunLoopJob(loop_, [this, alive, job, stopCount, cause = plugin_log::currentCause(), body = std::move(body),
                        ended = std::move(ended)]() mutable {
    // This check comes before the cause scope, because the cause points into state_. It is made
    // just once, so the host has to be destroyed on the loop's own thread and not while a job
    // runs.
    if (alive.expired()) return;
    const plugin_log::CauseScope scope(cause);
    const std::uint32_t current = stopCount_;
    if (stopCount != current) {
      PLUGIN_LOG(kPluginManager, 2, "Skipping invalidated %s (stop count %d does not match current %d).",
                 HandOverJobName(job), static_cast<int>(stopCount), static_cast<int>(current));
    } else {
      body();
    }
    // Frees what the body captured now, inside the cause scope and before `ended`, instead of when
    // the loop destroys the job.
    body = nullptr;
    if (ended) ended();
  });
}

// Tries until the port is free or a stop comes; there is no last attempt. True means listening,
// false means that a stop was requested.
bool PluginManager::PluginManagerImpl::RetryListening(const std::shared_ptr<PluginWebSocketServer>& server,
                                                      SignalEvent& stopRequested) {
  const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::address_v4::loopback(), port_);
  for (int attempt = 1;; ++attempt) {
    PLUGIN_LOG(kPluginManager, 3,
               "-- WebSockets Server: attempting to listen to port (attempt %d with the first %d being quick)",
               attempt, kQuickListenAttempts);
    const boost::system::error_code error = server->Listen(endpoint);
    if (!error) {
      // Read back from the socket because port_ may be 0, in which case just the system knows the
      // number. Atomic, since other threads ask for it.
      listeningPort_ = server->LocalEndpoint().port();
      PLUGIN_LOG(kPluginManager, 3, "-- WebSockets Server: we succeded listening to the port.");
      return true;
    }
    PLUGIN_LOG(kPluginManager, 2, "-- websocketpp::server::listen exception: %s", error.message().c_str());
    const std::chrono::seconds wait = attempt <= kQuickListenAttempts ? kQuickListenWait : kSlowListenWait;
    PLUGIN_LOG(kPluginManager, 3, "-- WebSockets Server: waiting for another %d [s] before retrying",
               static_cast<int>(wait.count()));
    if (listenRetryWait_(wait, stopRequested)) {
      PLUGIN_LOG(kPluginManager, 3,
                 "-- WebSockets Server has been requested to stop. Breaking out of retry loop.");
      return false;
    }
  }
}

// The body of the server thread. It creates the server, serves until the I/O service stops, then
// clears what the thread owns before it reports its end.
void PluginManager::PluginManagerImpl::Run(SignalEvent& stopRequested, std::uint32_t run) {
  PLUGIN_LOG(kPluginManager, 2, "PluginManager::Run()");
  std::shared_ptr<PluginWebSocketServer> server = Server();
  if (!server) {
    PLUGIN_LOG(kPluginManager, 3, "-- WebSockets Server object has not been created yet. Creating it.");
    ConnectionHandlers handlers;
    // The handlers capture the host plainly; that holds because the destructor joins this thread.
    handlers.validate = [this](const ConnectionHandle& c, const std::optional<std::string>& origin) {
      return on_validate(c, origin);
    };
    handlers.open = [this](const ConnectionHandle& c) { on_open(c); };
    handlers.message = [this](const ConnectionHandle& c, const std::string& payload) { on_message(c, payload); };
    handlers.close = [this](const ConnectionHandle& c) { on_close(c); };
    server = std::make_shared<PluginWebSocketServer>(
        std::move(handlers), state_.connectionLines, state_.clock,
        [this](const ConnectionHandle& c) { return registry_.PeerUidOf(c); });
    std::lock_guard lock(serverMutex_);
    server_ = server;
  }
  // A stop that came before the server existed found nothing to post to.
  if (!stopRequested.IsSignalled() && RetryListening(server, stopRequested)) {
    server->StartAccepting();
    // Blocks until the I/O service stops. A closing posted while the server was still trying to
    // listen waits in the service and is carried out from here.
    server->Run();
  }
  PLUGIN_LOG(kPluginManager, 3, "-- ...WebSockets Server thread has terminated.");
  {
    std::lock_guard lock(serverMutex_);
    if (server_) {
      PLUGIN_LOG(kPluginManager, 3, "-- WebSockets Server object exists. Deleting it.");
      server_.reset();
    }
  }
  // No handler or posted work runs any more at this point, so the map can be emptied without a
  // lock.
  connections_.clear();
  server.reset();
  // Handed over before serverEnded_ is signalled: a StartServer waiting for that signal raises the
  // count afterwards, so this job carries the old count and is skipped, and StartServer calls
  // OnStopped itself.
  HandOver(HandOverJob::Stop, [this] { OnStopped(); });
  PLUGIN_LOG(kPluginManager, 2, "The WebSockets Server has stopped.");
  // A run that ended after a newer start leaves the newer run's event alone.
  std::lock_guard lock(runMutex_);
  // If run 2 began while run 1 was still ending, run_ is 2 and run 1 stays silent; otherwise a
  // later start would take run 2 for ended.
  if (run == run_) serverEnded_.Signal();
}

// The lookup is posted because connections_ belongs to the server thread; the closure carries its
// own copy of the text. A message for a session that has gone by then is dropped silently.
void PluginManager::PluginManagerImpl::SendMessageToPlugin(const GUID& sessionGUID, const std::string& message) {
  const auto server = Server();
  if (!server) return;
  server->Post([this, sessionGUID, message] {
    const auto entry = connections_.find(sessionGUID);
    if (entry == connections_.end()) return;
    if (const auto connection = entry->second.lock()) connection->Send(message);
  });
}

void PluginManager::PluginManagerImpl::AddConnection(const GUID& sessionGUID, const ConnectionHandle& connection) {
  const auto open = connection.lock();
  // on_close has already run for such a connection and found no entry to remove, so without this
  // job the registered plug-in would stay in the list for good.
  if (!open || open->HasEnded()) {
    // The connection closed while its registration was on the main loop.
    HandOver(HandOverJob::PluginRemoval, [this, sessionGUID] { registry_.RemoveRegisteredPlugin(sessionGUID); });
    return;
  }
  connections_[sessionGUID] = connection;
  open->MarkRegistered();
  PLUGIN_LOG(kPluginManager, 3, "Connection entered for session %s", sessionGUID.ToString().c_str());
}

void PluginManager::PluginManagerImpl::PostToServer(std::function<void()> work) {
  if (const auto server = Server()) server->Post(std::move(work));
}

void PluginManager::PluginManagerImpl::CloseConnection(const ConnectionHandle& connection, std::uint16_t code,
                                                       const std::string& reason) {
  if (const auto open = connection.lock()) open->Close(static_cast<websocket::close_code>(code), reason);
}

namespace {
// The user of a connection's peer, as the server found it (nullopt: unknown or gone).
std::optional<uid_t> peerOf(const ConnectionHandle& connection) {
  const auto open = connection.lock();
  return open ? open->PeerUid() : std::nullopt;
}
}  // namespace

bool PluginManager::PluginManagerImpl::on_validate(const ConnectionHandle& connection,
                                                   const std::optional<std::string>& origin) {
  const OriginVerdict verdict = JudgeOrigin(origin);
  const plugin_log::CauseScope scope(CauseOf(connection));
  PLUGIN_LOG(kPluginManager, 3, "-- WebSockets Server, on_validate: origin scheme: %s", verdict.scheme.c_str());
  PLUGIN_LOG(kPluginManager, 3, "-- WebSockets Server, on_validate: origin host: %s", verdict.host.c_str());
  // A missing origin and an empty one look alike in the log, but JudgeOrigin receives the optional
  // itself and can tell them apart.
  const std::string shown = origin.value_or("");
  if (verdict.accepted) {
    PLUGIN_LOG(kPluginManager, 2, "-- WebSockets Server, on_validate: validated connection from %s", shown.c_str());
    return true;
  }
  PLUGIN_LOG(kPluginManager, 0, "-- WebSockets Server, on_validate: rejecting connection from %s", shown.c_str());
  return false;
}

void PluginManager::PluginManagerImpl::on_open(const ConnectionHandle&) {}

void PluginManager::PluginManagerImpl::on_message(const ConnectionHandle& connection, const std::string& payload) {
  // Every line the frame causes, here, in its parser, its message's destructor and its
  // handlers, is the connection's.
  const plugin_log::CauseScope scope(CauseOf(connection));
  // Checked before the payload is logged or parsed. 2048 bytes still pass; 2049 close the
  // connection.
  if (payload.size() > kMaxMessageLength) {
    PLUGIN_LOG(kPluginManager, 0, "Message too long received. Closing connection.");
    CloseConnection(connection, static_cast<std::uint16_t>(websocket::close_code::internal_error), kTooLongReason);
    return;
  }
  PLUGIN_LOG(kPluginManager, 4, "%s", payload.c_str());
  std::string why;
  const std::shared_ptr<JSONMessage> message(PluginMessage::ParsePluginMessage(payload, &why));
  // Unlike an overlong frame, one that cannot be parsed is just dropped; the connection stays open
  // and may send further messages.
  if (!message) {
    if (!why.empty()) PLUGIN_LOG(plugin_log::kPluginMessage, 0, "%s", why.c_str());
    PLUGIN_LOG(kPluginManager, 0, "Invalid message received.");
    return;
  }
  Dispatch(message, connection);
}

plugin_log::Cause PluginManager::PluginManagerImpl::CauseOf(const ConnectionHandle& connection) const {
  return {&state_.connectionLines, peerOf(connection)};
}

// The handlers are called directly on the server thread. A message of a type not listed here is
// ignored.
void PluginManager::PluginManagerImpl::Dispatch(const std::shared_ptr<JSONMessage>& message,
                                                const ConnectionHandle& connection) {
  // No session check here: the session enters connections_ through AddConnection, after
  // registration. Ownership is shared so that the message can outlive this call.
  if (auto registration = std::dynamic_pointer_cast<RegistrationMessage>(message)) {
    registry_.HandleRegistrationMessage(registration, connection);
  } else if (const auto* toolChange = dynamic_cast<const ToolChangeMessage*>(message.get())) {
    if (SessionBelongsTo(toolChange->SessionGUID(), connection, "tool change")) HandleToolChangeMessage(*toolChange);
  } else if (const auto* toolUpdate = dynamic_cast<const ToolUpdateMessage*>(message.get())) {
    if (SessionBelongsTo(toolUpdate->SessionGUID(), connection, "tool update")) HandleToolUpdateMessage(*toolUpdate);
  } else if (const auto* response = dynamic_cast<const GenericResponseMessage*>(message.get())) {
    if (SessionBelongsTo(response->SessionGUID(), connection, "generic response"))
      HandleGenericResponseMessage(*response);
  }
}

// Ties a session to the connection that registered it, so a plug-in that names another's session
// GUID has its message dropped. Reads connections_, hence server thread only.
bool PluginManager::PluginManagerImpl::SessionBelongsTo(const GUID& sessionGUID, const ConnectionHandle& connection,
                                                        const char* kind) const {
  const auto entry = connections_.find(sessionGUID);
  if (entry != connections_.end() && sameConnection(entry->second, connection)) return true;
  PLUGIN_LOG_FROM(state_.connectionLines, peerOf(connection), kPluginManager, 1,
                  "Dropping %s message for session %s: not registered on this connection.", kind,
                  sessionGUID.ToString().c_str());
  return false;
}

// Reached both from the server's close handler and from CloseAllConnections; a second call for the
// same connection finds no entries and hands over nothing.
void PluginManager::PluginManagerImpl::on_close(const ConnectionHandle& connection) {
  const plugin_log::CauseScope scope(CauseOf(connection));
  // One connection may carry several sessions (a plug-in that registered again): all go.
  for (auto entry = connections_.begin(); entry != connections_.end();) {
    if (!sameConnection(entry->second, connection)) {
      ++entry;
      continue;
    }
    // Copied before the erase, which destroys the key. The removal itself is handed over because
    // the registered plug-in list belongs to the main thread.
    const GUID session = entry->first;
    entry = connections_.erase(entry);
    HandOver(HandOverJob::PluginRemoval, [this, session] { registry_.RemoveRegisteredPlugin(session); });
  }
}
