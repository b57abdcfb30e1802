/*
 * Puts each status item on the session bus as two objects, the item and its menu, and asks the
 * panel's watcher to show it. Each item's state sits in one shared Shown, which the property
 * getters and menu methods read at the time of a call, so an update swaps the data and signals
 * what differs. Menu calls pass through the sender gate, then are served from a copy of the
 * entries under a root with id 0. Calls may be let through and clicks delivered after an item is
 * gone, so both hold weak pointers. An item removed while its own aboutToShow handler runs is
 * parked until a later add or remove made outside such a handler.
 */
#include "Platform/desktop/StatusNotifierItems.h"

#include <sdbus-c++/sdbus-c++.h>

#include <unistd.h>

#include <unordered_map>

#include "Platform/desktop/BoundedBusArray.h"
#include "Platform/log/LastingFailure.h"
#include "Platform/log/PlatformLog.h"
#include "Platform/runloop/RunLoop.h"

namespace desktop {

namespace {
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kTag = "status items";

// The text goes through "%s" because bus error messages may hold percent signs, which must not be
// read as a format.
void warn(const char* what) { platform_log::write(platform_log::Level::Warning, kTag, "%s", what); }

using Properties = std::map<std::string, sdbus::Variant>;
// A menu entry of the layout: its id, its properties, its children (each one such entry).
using LayoutEntry = sdbus::Struct<int32_t, Properties, std::vector<sdbus::Variant>>;

// An empty list of names asks for every property, so it matches whatever name is given.
bool wanted(const std::vector<std::string>& names, const char* name) {
  if (names.empty()) return true;
  for (const auto& wantedName : names)
    if (wantedName == name) return true;
  return false;
}

// The properties of one entry, cut down to the asked names. A separator gives a type and no label,
// so asking it for "label" alone gives an empty map, which GetProperty answers as an unknown
// property.
Properties propertiesOf(const MenuEntry& entry, const std::vector<std::string>& names) {
  Properties properties;
  if (entry.separator) {
    if (wanted(names, "type")) properties["type"] = sdbus::Variant(std::string("separator"));
  } else if (wanted(names, "label")) {
    properties["label"] = sdbus::Variant(entry.label);
  }
  if (wanted(names, "enabled")) properties["enabled"] = sdbus::Variant(entry.enabled);
  if (wanted(names, "visible")) properties["visible"] = sdbus::Variant(entry.visible);
  // Told from the entry itself, not from the layout sent, so a panel that asked for a shallow
  // layout still learns that there is a submenu to fetch.
  if (!entry.children.empty() && wanted(names, "children-display"))
    properties["children-display"] = sdbus::Variant(std::string("submenu"));
  return properties;
}

// Every entry of a menu by its id, for calls that name many ids.
std::unordered_map<int, const MenuEntry*> entriesById(const MenuEntry& root) {
  std::unordered_map<int, const MenuEntry*> entries;
  // Walks with its own stack instead of recursion. The map points into `root`, so the caller has
  // to keep that menu alive and unchanged while using it.
  std::vector<const MenuEntry*> pending{&root};
  while (!pending.empty()) {
    const MenuEntry* entry = pending.back();
    pending.pop_back();
    // emplace keeps the first entry met for an id. The root is taken first, so id 0 stays the root
    // whatever the entries below it hold.
    entries.emplace(entry->id, entry);
    for (const MenuEntry& child : entry->children) pending.push_back(&child);
  }
  return entries;
}

const MenuEntry* entryWithId(const std::unordered_map<int, const MenuEntry*>& entries, int id) {
  const auto found = entries.find(id);
  return found == entries.end() ? nullptr : found->second;
}

// The entry with its subtree down to `depth` levels: 0 gives the entry alone, 1 adds its children
// without theirs. A depth of -1 counts on to -2, -3 and so on without meeting 0, which gives the
// whole subtree.
LayoutEntry layoutOf(const MenuEntry& entry, int depth, const std::vector<std::string>& names) {
  std::vector<sdbus::Variant> children;
  if (depth != 0)
    for (const MenuEntry& child : entry.children) children.emplace_back(layoutOf(child, depth - 1, names));
  return LayoutEntry(int32_t(entry.id), propertiesOf(entry, names), std::move(children));
}

// Depth-first search for a single id, the entry itself included; null when the id is not there.
// Calls that name many ids build entriesById once instead of searching for each.
const MenuEntry* find(const MenuEntry& root, int id) {
  if (root.id == id) return &root;
  for (const MenuEntry& child : root.children)
    if (const MenuEntry* found = find(child, id)) return found;
  return nullptr;
}
}  // namespace

// Everything that belongs to one item. It owns its bus objects, and their callbacks point back to
// it by raw or weak pointers; a shared pointer held there would keep the item alive through
// itself.
struct StatusNotifierItems::Shown {
  StatusItem item;
  StatusItemHandlers handlers;
  // Goes up by one with each change of the menu. GetLayout and LayoutUpdated carry it, and
  // aboutToShow compares it to see whether its handler changed something.
  std::uint32_t revision = 1;
  // Null once the item is removed, even while the rest of the struct lives on; a click still
  // waiting on the loop checks this.
  std::unique_ptr<sdbus::IObject> object;
  std::unique_ptr<sdbus::IObject> menu;

  // The menu's root (id 0) over the item's entries.
  MenuEntry root() const {
    // A fresh copy on each call, so a handler that updates the item in the middle of a call does
    // not pull the entries from under the code reading them. A default entry already has id 0.
    MenuEntry root;
    root.children = item.menu;
    return root;
  }
};

// The everyday setup: accepts the effective user of this process, has the bus name each caller's
// user, and sends the gate's lines to the platform log.
StatusNotifierItems::StatusNotifierItems(sdbus::IConnection& connection, runloop::RunLoop& loop,
                                         std::string applicationId, std::function<void()> afterCall)
    : StatusNotifierItems(connection, loop, std::move(applicationId), afterCall, ::geteuid(),
                          std::make_unique<ipc::BusSenderCheck>(connection, afterCall),
                          [](int level, const std::string& line) {
                            platform_log::write(static_cast<platform_log::Level>(level), kTag, "%s", line.c_str());
                          }) {}

// afterCall is copied into the member before it is moved into the gate. Members are initialised in
// the order the class declares them, where afterCall_ comes ahead of gate_; declaring them the
// other way round would leave afterCall_ with a moved-from function.
StatusNotifierItems::StatusNotifierItems(sdbus::IConnection& connection, runloop::RunLoop& loop,
                                         std::string applicationId, std::function<void()> afterCall, uid_t acceptedUid,
                                         std::unique_ptr<ipc::SenderCheck> senderCheck, ipc::SenderGate::Log log,
                                         ipc::RefusalLog::Clock clock)
    : connection_(connection),
      loop_(loop),
      applicationId_(std::move(applicationId)),
      afterCall_(afterCall),
      noPanel_(std::make_shared<platform_log::LastingFailure>(platform_log::Level::Warning, kTag)),
      gate_(connection, acceptedUid, std::move(senderCheck), std::move(afterCall), std::move(log), std::move(clock)) {}

// Defined here because Shown and the other types held by unique_ptr and forward declared in the
// header are complete only in this file.
StatusNotifierItems::~StatusNotifierItems() = default;

// Id 3 gives /StatusNotifierItem/3, with its menu at /StatusNotifierItem/3/Menu.
std::string StatusNotifierItems::objectPath(std::uint32_t id) { return "/StatusNotifierItem/" + std::to_string(id); }
std::string StatusNotifierItems::menuPath(std::uint32_t id) { return objectPath(id) + "/Menu"; }

std::uint32_t StatusNotifierItems::add(const StatusItem& item) { return add(item, {}); }

// Builds the item's object. The getters read `shown` at each request, so update() only has to
// replace the item and signal, without registering anything again.
void StatusNotifierItems::registerItem(std::uint32_t id, Shown& shown) {
  auto object = sdbus::createObject(connection_, objectPath(id));
  const std::string appId = applicationId_;
  Shown* state = &shown;  // the objects go with `shown`
  object->registerProperty("Category").onInterface(kItemInterface).withGetter([] {
    return std::string("ApplicationStatus");
  });
  object->registerProperty("Id").onInterface(kItemInterface).withGetter([appId] { return appId; });
  object->registerProperty("Title").onInterface(kItemInterface).withGetter([state] { return state->item.title; });
  object->registerProperty("Status").onInterface(kItemInterface).withGetter([] { return std::string("Active"); });
  object->registerProperty("IconName").onInterface(kItemInterface).withGetter([state] { return state->item.iconName; });
  object->registerProperty("IconThemePath").onInterface(kItemInterface).withGetter([state] {
    return state->item.iconThemePath;
  });
  object->registerProperty("ItemIsMenu").onInterface(kItemInterface).withGetter([state] {
    return !state->item.menu.empty();
  });
  // The menu object is registered for every item, but its path is given out only while there are
  // entries; otherwise the panel gets "/". An update can therefore give an item its first menu
  // without a new object.
  const sdbus::ObjectPath menu(menuPath(id));
  object->registerProperty("Menu").onInterface(kItemInterface).withGetter([state, menu] {
    return state->item.menu.empty() ? sdbus::ObjectPath("/") : menu;
  });
  object->registerSignal("NewIcon").onInterface(kItemInterface);
  object->registerSignal("NewTitle").onInterface(kItemInterface);
  object->finishRegistration();
  shown.object = std::move(object);
}

// Wraps `serve` with what the menu methods share: the gate, the check that the item still exists,
// the reply or error reply, and afterCall_. The item is looked up only once the gate lets the call
// through, which may be after its removal.
void StatusNotifierItems::registerMenuMethod(sdbus::IObject& menu, const std::weak_ptr<Shown>& shown,
                                             const char* name, const char* inSignature, const char* outSignature,
                                             MenuMethod serve) {
  const std::string method = name;
  auto answer = [this, shown, serve = std::move(serve)](const sdbus::MethodCall& admitted) {
    // Reading arguments changes the message, so `>>` needs a call that is not const.
    sdbus::MethodCall call = admitted;
    // Held to the end of the answer, so the state outlives a handler that removes the item during
    // this call.
    const auto state = shown.lock();
    try {
      // Let through after the item went: the menu is no longer there.
      if (!state || !state->menu) throw sdbus::Error("org.freedesktop.DBus.Error.UnknownObject", "no such menu");
      // All the work is done before a reply is made. A bad argument or unknown id throws here and
      // is answered by an error, not by a half-written reply.
      const Answer write = serve(*state, call);
      // A caller may ask for no reply; the work is still done, and only the sending is left out.
      if (!call.doesntExpectReply()) {
        auto reply = call.createReply();
        if (write) write(reply);
        reply.send();
      }
    } catch (const sdbus::Error& error) {
      if (!call.doesntExpectReply()) call.createErrorReply(error).send();
    }
    if (afterCall_) afterCall_();
  };
  menu.registerMethod(kMenuInterface, name, inSignature, outSignature,
                      [this, method, answer](sdbus::MethodCall call) { gate_.admit(call, method, answer); });
}

// Registers the dbusmenu methods, signals and properties of one item. The object is handed to
// `shown` last, after finishRegistration has made it complete.
void StatusNotifierItems::registerMenu(std::uint32_t id, const std::shared_ptr<Shown>& shown) {
  auto menu = sdbus::createObject(connection_, menuPath(id));
  const std::weak_ptr<Shown> weak = shown;
  registerMenuMethod(*menu, weak, "GetLayout", "iias", "u(ia{sv}av)",
                     [](Shown& state, sdbus::MethodCall& call) -> Answer {
                       int32_t parentId = 0, depth = 0;
                       // Arguments have to be read in the order of the signature: "iias" is the
                       // parent, the depth, then the array of names.
                       call >> parentId >> depth;
                       const auto names = readBoundedArray<std::string>(call, kMaxPropertyNames, "property names");
                       const MenuEntry root = state.root();
                       const MenuEntry* parent = find(root, parentId);
                       if (!parent) throw sdbus::Error("com.canonical.dbusmenu.Error.UnknownId", "no such menu entry");
                       // The layout is built now and captured by value, since `root` and the entry
                       // found in it end with this function.
                       return [revision = state.revision, layout = layoutOf(*parent, depth, names)](
                                  sdbus::Message& reply) { reply << revision << layout; };
                     });
  registerMenuMethod(*menu, weak, "GetGroupProperties", "aias", "a(ia{sv})",
                     [](Shown& state, sdbus::MethodCall& call) -> Answer {
                       const auto ids = readBoundedArray<int32_t>(call, kMaxGroupIds, "ids");
                       const auto names = readBoundedArray<std::string>(call, kMaxPropertyNames, "property names");
                       const MenuEntry root = state.root();
                       const auto entries = entriesById(root);
                       std::vector<sdbus::Struct<int32_t, Properties>> result;
                       // Unknown ids are left out without an error, and a repeated id is answered
                       // again: with an entry 3 and no entry 99, the ids 3, 99, 3 give two
                       // results, both for 3.
                       for (int32_t id : ids)
                         if (const MenuEntry* entry = entryWithId(entries, id))
                           result.emplace_back(id, propertiesOf(*entry, names));
                       return [result](sdbus::Message& reply) { reply << result; };
                     });
  registerMenuMethod(*menu, weak, "GetProperty", "is", "v",
                     [](Shown& state, sdbus::MethodCall& call) -> Answer {
                       int32_t id = 0;
                       std::string name;
                       call >> id >> name;
                       const MenuEntry root = state.root();
                       const MenuEntry* entry = find(root, id);
                       // One name is asked for, so the map holds at most one property and begin()
                       // below is that one. An unknown entry and an unknown name both end in the
                       // same error.
                       Properties properties = entry ? propertiesOf(*entry, {name}) : Properties{};
                       if (properties.empty())
                         throw sdbus::Error("com.canonical.dbusmenu.Error.UnknownProperty", "no such property");
                       return [value = properties.begin()->second](sdbus::Message& reply) { reply << value; };
                     });
  // Shared by Event and EventGroup. Events other than "clicked" are dropped quietly, as are clicks
  // on the root, a separator, or a disabled or hidden entry: the panel may still show an older
  // menu than the one kept here.
  auto event = [weak, &loop = loop_](Shown& state, int32_t id, const std::string& eventId) {
    if (eventId != "clicked" || !state.handlers.activated) return;
    const MenuEntry root = state.root();
    const MenuEntry* entry = find(root, id);
    if (!entry || id == 0 || !entry->enabled || !entry->visible || entry->separator) return;
    // Told on a later turn, unless the item went in between.
    loop.perform([weak, id] {
      // The object is checked too, because a removed item can live on in retired_ with its object
      // gone. The local pointer keeps the handlers alive while one runs, even if it removes its
      // own item.
      if (auto shown = weak.lock(); shown && shown->object) shown->handlers.activated(id);
    });
  };
  registerMenuMethod(*menu, weak, "Event", "isvu", "",
                     [event](Shown& state, sdbus::MethodCall& call) -> Answer {
                       int32_t id = 0;
                       std::string eventId;
                       sdbus::Variant data;
                       uint32_t timestamp = 0;
                       call >> id >> eventId >> data >> timestamp;
                       event(state, id, eventId);
                       // An empty answer sends a reply without values, also for an event that was
                       // ignored.
                       return {};
                     });
  registerMenuMethod(*menu, weak, "EventGroup", "a(isvu)", "ai",
                     [event](Shown& state, sdbus::MethodCall& call) -> Answer {
                       using Event = sdbus::Struct<int32_t, std::string, sdbus::Variant, uint32_t>;
                       const auto events = readBoundedArray<Event>(call, kMaxGroupIds, "events");
                       const MenuEntry root = state.root();
                       const auto entries = entriesById(root);
                       std::vector<int32_t> unknown;
                       // Only ids missing from the menu are reported back. With an entry 2 and no
                       // entry 99, events for both give the answer [99], and the one for 2 is
                       // handled as if sent alone.
                       for (const auto& one : events) {
                         if (!entryWithId(entries, one.get<0>()))
                           unknown.push_back(one.get<0>());
                         else
                           event(state, one.get<0>(), one.get<1>());
                       }
                       return [unknown](sdbus::Message& reply) { reply << unknown; };
                     });
  // The menu is brought up to date before it opens: the answer says whether it changed.
  auto aboutToShow = [this](Shown& state) {
    const std::uint32_t before = state.revision;
    // While this count is above 0, remove() parks items instead of destroying them, and add() and
    // remove() leave the parked ones alone. Otherwise a handler that removes its own item would
    // destroy the menu object whose method is still running.
    ++inMenuCall_;
    if (state.handlers.aboutToShow) state.handlers.aboutToShow();
    --inMenuCall_;
    // With revision 4 before, a handler that calls update() with a different menu leaves 5 and the
    // answer is true; the same menu again leaves 4 and gives false.
    return state.revision != before;
  };
  registerMenuMethod(*menu, weak, "AboutToShow", "i", "b",
                     [aboutToShow](Shown& state, sdbus::MethodCall& call) -> Answer {
                       int32_t id = 0;
                       call >> id;
                       // Only the root brings the menu up to date. For a submenu the answer is
                       // false and the handler does not run.
                       const bool changed = id == 0 && aboutToShow(state);
                       return [changed](sdbus::Message& reply) { reply << changed; };
                     });
  registerMenuMethod(*menu, weak, "AboutToShowGroup", "ai", "aiai",
                     [aboutToShow](Shown& state, sdbus::MethodCall& call) -> Answer {
                       const auto ids = readBoundedArray<int32_t>(call, kMaxGroupIds, "ids");
                       std::vector<int32_t> updates, unknown;
                       // Taken before the handler runs, so ids are judged by the menu the panel
                       // knew when it called.
                       const MenuEntry root = state.root();
                       const auto entries = entriesById(root);
                       bool shown = false;  // the menu is brought up to date once, however often its root is named
                       for (int32_t id : ids) {
                         // The flag is set before the handler is called, and the root is listed
                         // only if the menu changed. The ids 0, 0, 5 run the handler once; 5 is
                         // neither an update nor unknown if the menu has it.
                         if (!entryWithId(entries, id))
                           unknown.push_back(id);
                         else if (id == 0 && !shown && (shown = true, aboutToShow(state)))
                           updates.push_back(id);
                       }
                       return [updates, unknown](sdbus::Message& reply) { reply << updates << unknown; };
                     });
  menu->registerSignal("LayoutUpdated").onInterface(kMenuInterface).withParameters<uint32_t, int32_t>("revision",
                                                                                                       "parent");
  menu->registerSignal("ItemsPropertiesUpdated")
      .onInterface(kMenuInterface)
      .withParameters<std::vector<sdbus::Struct<int32_t, Properties>>,
                      std::vector<sdbus::Struct<int32_t, std::vector<std::string>>>>("updatedProps", "removedProps");
  menu->registerSignal("ItemActivationRequested").onInterface(kMenuInterface).withParameters<int32_t, uint32_t>(
      "id", "timestamp");
  menu->registerProperty("Version").onInterface(kMenuInterface).withGetter([] { return uint32_t(3); });
  menu->registerProperty("TextDirection").onInterface(kMenuInterface).withGetter([] { return std::string("ltr"); });
  menu->registerProperty("Status").onInterface(kMenuInterface).withGetter([] { return std::string("normal"); });
  menu->registerProperty("IconThemePath").onInterface(kMenuInterface).withGetter([] {
    return std::vector<std::string>{};
  });
  menu->finishRegistration();
  shown->menu = std::move(menu);
}

std::uint32_t StatusNotifierItems::add(const StatusItem& item, StatusItemHandlers handlers) {
  // Outside a menu handler no parked menu object is in use by one, so the parked items can go now.
  if (!inMenuCall_) retired_.clear();
  // Counted up before use, so ids start at 1. The id of a removed item is not handed out again,
  // and one is used up even if the registration below fails.
  const std::uint32_t id = ++lastId_;
  auto shown = std::make_shared<Shown>();
  shown->item = item;
  shown->handlers = std::move(handlers);
  try {
    registerItem(id, *shown);
    registerMenu(id, shown);
    // Stored only once both objects are registered, so update() can use them without a null check.
    // If either registration throws, the caller still gets an id, which update() and remove() then
    // ignore.
    shown_[id] = shown;
    if (!watcher_) watcher_ = sdbus::createProxy(connection_, kWatcher, kWatcherPath);
    // The answer comes later on the loop, so a missing panel does not hold up the caller. It
    // captures the shared failure record and not `this`, which may be gone by then.
    watcher_->callMethodAsync("RegisterStatusNotifierItem")
        .onInterface(kWatcher)
        .withArguments(objectPath(id))
        .uponReplyInvoke([noPanel = noPanel_](const sdbus::Error* error) {
          if (error)
            noPanel->failed("no panel shows them: " + error->getMessage());
          else
            noPanel->recovered();
        });
  } catch (const sdbus::Error& e) {
    warn(e.what());
  }
  if (afterCall_) afterCall_();
  return id;
}

void StatusNotifierItems::update(std::uint32_t id, const StatusItem& item) {
  const auto it = shown_.find(id);
  if (it == shown_.end()) return;
  Shown& shown = *it->second;
  // The new data is in place before a signal goes out, so a panel that reads the properties in
  // response gets the new values.
  const StatusItem before = std::exchange(shown.item, item);
  try {
    if (before.iconName != item.iconName || before.iconThemePath != item.iconThemePath)
      shown.object->emitSignal("NewIcon").onInterface(kItemInterface);
    if (before.title != item.title) shown.object->emitSignal("NewTitle").onInterface(kItemInterface);
    // Any difference, down to one label in a submenu, counts as a new layout from the root (parent
    // 0). An equal menu sends nothing and keeps the revision.
    if (before.menu != item.menu) {
      ++shown.revision;
      shown.menu->emitSignal("LayoutUpdated").onInterface(kMenuInterface).withArguments(shown.revision, int32_t(0));
    }
  } catch (const sdbus::Error& e) {
    warn(e.what());
  }
  if (afterCall_) afterCall_();
}

void StatusNotifierItems::remove(std::uint32_t id) {
  // Dropping the objects takes them off the bus: a panel that asks for the item finds it
  // gone (the protocol has no unregistering; the watcher forgets the agent's items when it
  // ends). An item removed by its own menu's call goes at the next call from outside.
  if (!inMenuCall_) retired_.clear();
  const auto it = shown_.find(id);
  if (it == shown_.end()) return;
  std::shared_ptr<Shown> shown = std::move(it->second);
  shown_.erase(it);
  // Done at once even when the rest is parked: the item leaves the bus now, and waiting clicks see
  // the null object and are dropped.
  shown->object.reset();
  // Outside a menu handler the item is not parked, and its menu object goes when the last pointer
  // to the state does.
  if (inMenuCall_) retired_.push_back(std::move(shown));
  if (afterCall_) afterCall_();
}

}  // namespace desktop
