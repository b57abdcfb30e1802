#!/usr/bin/python3
"""A Secret Service for tests, on the session bus named in DBUS_SESSION_BUS_ADDRESS.

One collection ("login", also the "default" alias) in one of five behaviours, switched with
SetBehaviour on the control interface com.corvane.test.FakeSecrets at "/" (or named as the
first argument):

  keeping    unlocked; items are created, read and deleted at once
  prompting  unlocked, but every change (CreateItem, Delete, Unlock) answers with a prompt
             whose Prompt call returns and whose Completed signal never comes
  locked     locked with its items; reads find them locked, changes are refused as locked,
             and Unlock answers with a prompt that never completes
  silent     the session opens and properties answer, every other call is never answered
  mute       owns the name, and no call of the Secret Service is ever answered at all

Leaving "locked" signals the unlock as a keyring does: the collection's Locked property
changes (PropertiesChanged) and the service says the collection changed.

The control interface also seeds items (Seed), lists what the collection holds whatever the
behaviour (Held), empties it (Clear) and lists the calls the service was asked (Calls).
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.freedesktop.Secret.Service"
COLLECTION = "org.freedesktop.Secret.Collection"
ITEM = "org.freedesktop.Secret.Item"
PROMPT = "org.freedesktop.Secret.Prompt"
PROPERTIES = "org.freedesktop.DBus.Properties"
CONTROL = "com.corvane.test.FakeSecrets"
ROOT = "/org/freedesktop/secrets"
LOGIN = ROOT + "/collection/login"
ALIAS = ROOT + "/aliases/default"


class State:
    def __init__(self):
        self.behaviour = "keeping"
        self.items = {}  # path -> {"attributes": dict, "secret": bytes, "label": str}
        self.next_item = 1
        self.next_prompt = 1
        self.calls = []
        self.unanswered = []  # reply callbacks kept so that nothing answers them
        self.collections = []


def locked_error():
    return dbus.exceptions.DBusException("the collection is locked", name="org.freedesktop.Secret.Error.IsLocked")


def muted(state, name, ok, err):
    """Whether a mute service keeps the call unanswered (it is recorded either way)."""
    if state.behaviour != "mute":
        return False
    state.calls.append(name)
    state.unanswered.append((ok, err))
    return True


class PropertiesObject(dbus.service.Object):
    """An object whose properties are a dictionary per interface."""

    def properties(self, interface):
        return {}

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v", async_callbacks=("ok", "err"))
    def Get(self, interface, name, ok, err):
        if not muted(self.state, "Get", ok, err):
            ok(self.properties(interface)[name])

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}", async_callbacks=("ok", "err"))
    def GetAll(self, interface, ok, err):
        if not muted(self.state, "GetAll", ok, err):
            ok(dbus.Dictionary(self.properties(interface), signature="sv"))

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    @dbus.service.method(PROPERTIES, in_signature="ssv")
    def Set(self, interface, name, value):
        pass


class Prompt(dbus.service.Object):
    def __init__(self, bus, path, state):
        super().__init__(bus, path)
        self.state = state

    @dbus.service.method(PROMPT, in_signature="s")
    def Prompt(self, window_id):
        self.state.calls.append("Prompt")  # the question is shown; nobody ever answers it

    @dbus.service.method(PROMPT)
    def Dismiss(self):
        pass

    @dbus.service.signal(PROMPT, signature="bv")
    def Completed(self, dismissed, result):
        pass


class Service(PropertiesObject):
    def __init__(self, bus, state):
        super().__init__(bus, ROOT)
        self.bus = bus
        self.state = state
        self.prompts = []

    def properties(self, interface):
        if interface == SERVICE:
            return {"Collections": dbus.Array([dbus.ObjectPath(LOGIN)], signature="o")}
        return {}

    def new_prompt(self):
        path = "%s/prompt/p%d" % (ROOT, self.state.next_prompt)
        self.state.next_prompt += 1
        self.prompts.append(Prompt(self.bus, path, self.state))
        return dbus.ObjectPath(path)

    # Calls that a silent service never answers come through here.
    def answer(self, name, ok, err, result):
        self.state.calls.append(name)
        if self.state.behaviour in ("silent", "mute"):
            self.state.unanswered.append((ok, err))
            return
        try:
            value = result()
        except dbus.exceptions.DBusException as e:
            err(e)
            return
        if value is None:
            ok()
        else:
            ok(*value)

    @dbus.service.method(SERVICE, in_signature="sv", out_signature="vo", async_callbacks=("ok", "err"))
    def OpenSession(self, algorithm, argument, ok, err):
        if muted(self.state, "OpenSession", ok, err):
            return
        self.state.calls.append("OpenSession")
        if algorithm != "plain":
            err(dbus.exceptions.DBusException("only plain", name="org.freedesktop.DBus.Error.NotSupported"))
            return
        ok(dbus.String("", variant_level=1), dbus.ObjectPath(ROOT + "/session/s1"))

    @dbus.service.signal(SERVICE, signature="o")
    def CollectionChanged(self, collection):
        pass

    @dbus.service.method(SERVICE, in_signature="a{ss}", out_signature="aoao", async_callbacks=("ok", "err"))
    def SearchItems(self, attributes, ok, err):
        def search():
            found = [dbus.ObjectPath(p) for p, item in sorted(self.state.items.items())
                     if all(item["attributes"].get(k) == v for k, v in attributes.items())]
            if self.state.behaviour == "locked":
                return (dbus.Array([], signature="o"), dbus.Array(found, signature="o"))
            return (dbus.Array(found, signature="o"), dbus.Array([], signature="o"))
        self.answer("SearchItems", ok, err, search)

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo", async_callbacks=("ok", "err"))
    def Unlock(self, objects, ok, err):
        def unlock():
            if self.state.behaviour in ("locked", "prompting"):
                return (dbus.Array([], signature="o"), self.new_prompt())
            return (dbus.Array(objects, signature="o"), dbus.ObjectPath("/"))
        self.answer("Unlock", ok, err, unlock)

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo", async_callbacks=("ok", "err"))
    def Lock(self, objects, ok, err):
        self.answer("Lock", ok, err, lambda: (dbus.Array(objects, signature="o"), dbus.ObjectPath("/")))

    @dbus.service.method(SERVICE, in_signature="aoo", out_signature="a{o(oayays)}", async_callbacks=("ok", "err"))
    def GetSecrets(self, items, session, ok, err):
        def secrets():
            if self.state.behaviour == "locked":
                raise locked_error()
            result = dbus.Dictionary({}, signature="o(oayays)")
            for path in items:
                if path in self.state.items:
                    result[path] = secret_struct(session, self.state.items[path]["secret"])
            return (result,)
        self.answer("GetSecrets", ok, err, secrets)

    @dbus.service.method(SERVICE, in_signature="s", out_signature="o", async_callbacks=("ok", "err"))
    def ReadAlias(self, name, ok, err):
        self.answer("ReadAlias", ok, err, lambda: (dbus.ObjectPath(LOGIN if name == "default" else "/"),))

    @dbus.service.method(SERVICE, in_signature="a{sv}s", out_signature="oo", async_callbacks=("ok", "err"))
    def CreateCollection(self, properties, alias, ok, err):
        self.answer("CreateCollection", ok, err, lambda: (dbus.ObjectPath("/"), self.new_prompt()))


def secret_struct(session, secret):
    return dbus.Struct((dbus.ObjectPath(session), dbus.ByteArray(b""), dbus.ByteArray(secret),
                        dbus.String("application/octet-stream")), signature="oayays")


class Collection(PropertiesObject):
    def __init__(self, bus, path, state, service):
        super().__init__(bus, path)
        self.bus = bus
        self.state = state
        self.service = service

    def properties(self, interface):
        if interface != COLLECTION:
            return {}
        return {
            "Items": dbus.Array([dbus.ObjectPath(p) for p in sorted(self.state.items)], signature="o"),
            "Label": dbus.String("Login"),
            "Locked": dbus.Boolean(self.state.behaviour == "locked"),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    @dbus.service.method(COLLECTION, in_signature="a{sv}(oayays)b", out_signature="oo", async_callbacks=("ok", "err"))
    def CreateItem(self, properties, secret, replace, ok, err):
        def create():
            if self.state.behaviour == "locked":
                raise locked_error()
            if self.state.behaviour == "prompting":
                return (dbus.ObjectPath("/"), self.service.new_prompt())
            attributes = dict(properties.get(ITEM + ".Attributes", {}))
            label = str(properties.get(ITEM + ".Label", ""))
            path = None
            if replace:
                for p, item in self.state.items.items():
                    if item["attributes"] == attributes:
                        path = p
            if path is None:
                path = "%s/%d" % (LOGIN, self.state.next_item)
                self.state.next_item += 1
                Item(self.bus, path, self.state, self.service)
            self.state.items[path] = {"attributes": attributes, "secret": bytes(secret[2]), "label": label}
            return (dbus.ObjectPath(path), dbus.ObjectPath("/"))
        self.service.answer("CreateItem", ok, err, create)

    @dbus.service.method(COLLECTION, in_signature="a{ss}", out_signature="ao", async_callbacks=("ok", "err"))
    def SearchItems(self, attributes, ok, err):
        def search():
            return (dbus.Array([dbus.ObjectPath(p) for p, item in sorted(self.state.items.items())
                                if all(item["attributes"].get(k) == v for k, v in attributes.items())],
                               signature="o"),)
        self.service.answer("Collection.SearchItems", ok, err, search)


class Item(PropertiesObject):
    def __init__(self, bus, path, state, service):
        super().__init__(bus, path)
        self.path = path
        self.state = state
        self.service = service

    def properties(self, interface):
        item = self.state.items.get(self.path, {"attributes": {}, "label": ""})
        if interface != ITEM:
            return {}
        return {
            "Attributes": dbus.Dictionary(item["attributes"], signature="ss"),
            "Label": dbus.String(item["label"]),
            "Locked": dbus.Boolean(self.state.behaviour == "locked"),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    @dbus.service.method(ITEM, in_signature="", out_signature="o", async_callbacks=("ok", "err"))
    def Delete(self, ok, err):
        def delete():
            if self.state.behaviour == "locked":
                raise locked_error()
            if self.state.behaviour == "prompting":
                return (self.service.new_prompt(),)
            self.state.items.pop(self.path, None)
            return (dbus.ObjectPath("/"),)
        self.service.answer("Item.Delete", ok, err, delete)

    @dbus.service.method(ITEM, in_signature="o", out_signature="(oayays)", async_callbacks=("ok", "err"))
    def GetSecret(self, session, ok, err):
        def secret():
            if self.state.behaviour == "locked":
                raise locked_error()
            return (secret_struct(session, self.state.items[self.path]["secret"]),)
        self.service.answer("Item.GetSecret", ok, err, secret)


class Control(dbus.service.Object):
    def __init__(self, bus, state, service):
        super().__init__(bus, "/")
        self.bus = bus
        self.state = state
        self.service = service

    @dbus.service.method(CONTROL, in_signature="s")
    def SetBehaviour(self, behaviour):
        if behaviour not in ("keeping", "prompting", "locked", "silent", "mute"):
            raise dbus.exceptions.DBusException("no such behaviour: " + behaviour)
        unlocked = self.state.behaviour == "locked" and behaviour != "locked"
        self.state.behaviour = behaviour
        if unlocked:
            for collection in self.state.collections:
                collection.PropertiesChanged(COLLECTION, {"Locked": dbus.Boolean(False)}, dbus.Array([], signature="s"))
            self.service.CollectionChanged(dbus.ObjectPath(LOGIN))

    @dbus.service.method(CONTROL, in_signature="a{ss}ay")
    def Seed(self, attributes, secret):
        path = "%s/%d" % (LOGIN, self.state.next_item)
        self.state.next_item += 1
        Item(self.bus, path, self.state, self.service)
        self.state.items[path] = {"attributes": dict(attributes), "secret": bytes(secret), "label": "seeded"}

    @dbus.service.method(CONTROL, in_signature="")
    def Clear(self):
        self.state.items.clear()
        self.state.calls.clear()

    @dbus.service.method(CONTROL, in_signature="", out_signature="aa{ss}")
    def Held(self):
        # Each item's attributes, with its secret as text under "secret".
        held = []
        for _, item in sorted(self.state.items.items()):
            entry = dict(item["attributes"])
            entry["secret"] = item["secret"].decode("utf-8", "replace")
            held.append(dbus.Dictionary(entry, signature="ss"))
        return dbus.Array(held, signature="a{ss}")

    @dbus.service.method(CONTROL, in_signature="", out_signature="as")
    def Calls(self):
        return dbus.Array(self.state.calls, signature="s")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    state = State()
    if len(sys.argv) > 1:
        state.behaviour = sys.argv[1]
    service = Service(bus, state)
    state.collections = [Collection(bus, LOGIN, state, service), Collection(bus, ALIAS, state, service)]
    Control(bus, state, service)
    # The name last: a test that sees it owned finds every object in place.
    name = dbus.service.BusName("org.freedesktop.secrets", bus, do_not_queue=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)
    loop.run()
    del name


if __name__ == "__main__":
    main()
