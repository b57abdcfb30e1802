#!/usr/bin/python3
"""A computer of a cross-computer mouse written from the wire layout alone.

It plays the computer on the mouse's host slot (channel) given, in front of an agent that
owns another slot: broadcast discovery (initiation, beacon, ping), the tunnel's accepting
side (hellos under the device's keys, Diffie-Hellman over the 8192-bit MODP group, the
session keys), the device connect, control messages (configuration, host switch), heartbeats
and clipboard messages (hint, header, data). Frames, keys and protection come from the
outside reference (protect_reference.py, named by --reference).

It prints one line per event ("listening", "beacon from ...", "tunnel up", "device
connected", "config received", "heartbeat received", "clipboard <kind>", ...) and reads
commands on standard input: "switch X Y WIDTH HEIGHT EDGE", "hint TEXT", "deep-hint LEVELS"
(a hint whose JSON nests that deep), "deep-error LEVELS" (an error packet of its own
channel whose XML record nests that deep), "fetch" (header and data of the last hint
received, then "pasted TEXT"), "replay-beacon",
"heartbeat", "quit".

With --intrude ADDRESS it plays a third computer that holds the mouse's keys but no slot:
it opens a tunnel to ADDRESS as the connecting side and sends --rounds rounds of device
packets whose XML records nest --levels deep (an error packet on the other computer's
channel and on the free one, a file entry in a transaction answer), printing "intruder
tunnel up", "round N sent" and "intrusion done", or "intruder tunnel closed".
"""
import argparse
import importlib.util
import json
import os
import select
import secrets
import socket
import struct
import sys
import time
import uuid

# The tests' shared waits (testing/waits.py).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "testing"))
from waits import patience  # noqa: E402

DISCOVERY_PORT = 59867
TUNNEL_PORT = 59866


def load_reference(path):
    spec = importlib.util.spec_from_file_location("protect_reference", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def say(line):
    print(line, flush=True)


# Field encodings: u32, u16, i64 big-endian; bool one byte; string and buffer with lengths.
def u32(value):
    return struct.pack(">I", value)


def string(text):
    data = text.encode()
    return u32(len(data)) + data


def buffer(data):
    return struct.pack(">IIII", 1, len(data), 0, len(data)) + data


def nested_record(root_with_attributes, root_name, levels):
    """An XML record `levels` elements deep, the root counting as one."""
    return ("<%s>" % root_with_attributes + "<Nest>" * (levels - 1) + "</Nest>" * (levels - 1) +
            "</%s>" % root_name)


def deep_error_xml(levels):
    return nested_record('Exception ErrorCode = "7" Message = "deep"', "Exception", levels)


def deep_entry_xml(levels):
    return nested_record('Entry Type = "file" Name = "deep" LastStatusDate = "1" LastAccessedDate = "2" '
                         'LastModifiedDate = "3" Size = "4" Mode = "420"', "Entry", levels)


def plain_frame(magic, packet_id, version, body):
    payload = u32(version) + body
    return struct.pack(">IIIIII", magic, 1, packet_id, 0xFFFFFFFF, 0xFFFFFFFF, len(payload)) + payload


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, count):
        if self.at + count > len(self.data):
            raise ValueError("short body")
        part = self.data[self.at:self.at + count]
        self.at += count
        return part

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def u16(self):
        return struct.unpack(">H", self.take(2))[0]

    def i64(self):
        return struct.unpack(">q", self.take(8))[0]

    def bool(self):
        return self.take(1) == b"\x01"

    def string(self):
        return self.take(self.u32()).decode(errors="replace")

    def buffer(self):
        _, length, read, write = struct.unpack(">IIII", self.take(16))
        content = self.take(length)
        return content[read:write]

    def triple(self):
        return (self.u32(), self.u32(), self.u32())


class Peer:
    def __init__(self, args):
        self.ref = load_reference(args.reference)
        self.args = args
        self.device = (args.model, args.unit)
        self.channel = args.channel
        self.host_id = args.host_id
        random = bytes.fromhex(args.random)
        self.static = self.ref.material(args.model, args.unit, random, args.password.encode())
        self.session = None
        self.tunnel = None
        self.pending = b""
        self.tunnel_host = None
        self.last_send = 0
        self.last_beacon = None
        self.config = None
        self.sent_config = False
        self.clip_text = b""
        self.clip_id = None
        self.hint = None
        self.fetching = None

        self.udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.udp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.udp.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        self.udp.bind(("0.0.0.0", DISCOVERY_PORT))
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((args.address, TUNNEL_PORT))
        self.listener.listen(4)

    # Frames.
    def plaintext(self, version, body):
        return u32(version) + body

    def frame(self, secret, packet_id, version, body):
        return self.ref.frame(secret, packet_id, self.plaintext(version, body))

    def open(self, secret, payload):
        """(version, body reader) of a protected payload."""
        plain = self.ref.unprotect(secret, payload)
        reader = Reader(plain)
        return reader.u32(), reader

    def triple(self):
        return u32(self.device[0]) + u32(self.device[1]) + u32(self.channel)

    # Discovery.
    def on_datagram(self, data, source):
        if len(data) < 24:
            return
        magic, version, packet_id, _, _, size = struct.unpack_from(">IIIIII", data, 0)
        if magic != self.ref.MAGIC or version != 1 or len(data) < 24 + size:
            return
        try:
            body_version, body = self.open(self.static, data[24:24 + size])
            device = body.triple()
        except ValueError:
            return
        if device[:2] != self.device:
            return
        if packet_id == 1 and device[2] != self.channel:
            force = body.bool()
            say("initiation from %s force %d" % (source[0], force))
            self.send_beacon(force)
        elif packet_id == 2 and device[2] != self.channel:
            host = body.string()
            force = body.bool()
            port = body.u16() if body_version == 2 else 0
            say("beacon from %s %s" % (host, source[0]))
            ping = (self.triple() + string(self.host_id) + bytes([1 if force else 0]) + struct.pack(">H", TUNNEL_PORT) +
                    struct.pack(">qq", int(time.time()) - 60, int(time.time())))
            self.udp.sendto(self.frame(self.static, 3, 2, ping), (source[0], port))
            say("ping sent")
        elif packet_id == 3 and device[2] != self.channel:
            say("ping from %s" % body.string())

    def send_beacon(self, force):
        beacon = (self.triple() + string(self.host_id) + bytes([1 if force else 0]) +
                  struct.pack(">H", DISCOVERY_PORT) + struct.pack(">qq", int(time.time()) - 60, int(time.time())))
        self.last_beacon = self.frame(self.static, 2, 2, beacon)
        self.udp.sendto(self.last_beacon, (self.args.broadcast, DISCOVERY_PORT))
        say("beacon sent")

    # The tunnel.
    def send(self, packet_id, body, secret=None):
        self.tunnel.sendall(self.frame(secret or self.session, packet_id, 1, body))
        self.last_send = time.time()

    def send_device(self, packet_id, body):
        inner = self.frame(self.static, packet_id, 1, self.triple() + body)
        self.send(12, self.triple() + buffer(inner))

    def on_tunnel_bytes(self, data):
        self.pending += data
        while len(self.pending) >= 24:
            magic, version, packet_id, _, _, size = struct.unpack_from(">IIIIII", self.pending, 0)
            if magic != self.ref.MAGIC or version != 1:
                say("tunnel garbage")
                self.close_tunnel()
                return
            if len(self.pending) < 24 + size:
                return
            payload = self.pending[24:24 + size]
            self.pending = self.pending[24 + size:]
            self.on_frame(packet_id, payload)

    def on_frame(self, packet_id, payload):
        if packet_id == 4:
            _, body = self.open(self.static, payload)
            self.tunnel_host = body.string()
            client_public = int.from_bytes(body.buffer(), "big")
            private = secrets.randbits(512) | 1
            public, shared = self.ref.dh(private, client_public).split()
            self.session = bytes.fromhex(shared)
            self.send(5, string(self.host_id) + buffer(bytes.fromhex(public)), self.static)
            say("client hello from %s" % self.tunnel_host)
        elif packet_id == 6:
            _, body = self.open(self.session, payload)
            say("tunnel up %s" % body.string())
        elif packet_id == 12:
            _, body = self.open(self.session, payload)
            body.triple()
            inner = body.buffer()
            magic, version, inner_id, _, _, size = struct.unpack_from(">IIIIII", inner, 0)
            _, inner_body = self.open(self.static, inner[24:24 + size])
            self.on_device_packet(inner_id, inner_body)
        elif packet_id == 13:
            _, body = self.open(self.session, payload)
            say("heartbeat received %d %d" % (body.i64(), body.i64()))
        elif packet_id == 11:
            _, body = self.open(self.session, payload)
            host = body.string()
            data = body.buffer()
            json_length = struct.unpack_from("<I", data, 0)[0]
            message = json.loads(data[4:4 + json_length].decode())
            binary_length = struct.unpack_from("<I", data, 4 + json_length)[0]
            binary = data[8 + json_length:8 + json_length + binary_length]
            self.on_clipboard(host, message, binary)
        else:
            say("tunnel packet %d" % packet_id)

    def on_device_packet(self, packet_id, body):
        sender = body.triple()
        if packet_id == 7:
            host = body.string()
            say("device connect from %s channel %d" % (host, sender[2]))
            self.send_device(8, string(self.host_id))
            say("device connected")
        elif packet_id == 12:
            envelope = body.buffer()
            content_type, message_id, sender_index = envelope[0], envelope[1], envelope[2]
            text = envelope[3:].decode(errors="replace")
            if content_type == 2 and message_id in (0, 5):
                self.on_config(json.loads(text), sender_index)
            else:
                say("control message %d from %d" % (message_id, sender_index))
        else:
            say("device packet %d" % packet_id)

    def send_control(self, message_id, text):
        envelope = bytes([2, message_id, self.channel]) + text.encode()
        self.send_device(12, buffer(envelope))

    # The configuration: the agent's own, with this computer's entry filled in from the
    # agent's entry, sent back once.
    def on_config(self, config, sender):
        say("config received from %d" % sender)
        self.config = config
        if self.sent_config:
            return
        hosts = config.get("hostsinfos", [])
        template = next((h for h in hosts if h.get("host_index") == sender), None)
        if template is None:
            say("config without the sender's entry")
            return
        mine = dict(template)
        mine.update({"host_index": self.channel, "host_id": self.host_id, "host_name": "Wire Peer",
                     "status": 1, "configured": True, "revision": template.get("revision", 0) + 1, "bridges": []})
        config["hostsinfos"] = [h for h in hosts if h.get("host_index") != self.channel] + [mine]
        self.send_control(0, json.dumps(config, separators=(",", ":")))
        self.sent_config = True
        say("config sent")

    # Clipboard.
    def send_clipboard(self, message, binary=b""):
        text = json.dumps(message, separators=(",", ":")).encode()
        envelope = struct.pack("<I", len(text)) + text + struct.pack("<I", len(binary)) + binary
        self.send(11, string(self.host_id) + buffer(envelope))

    def on_clipboard(self, host, message, binary):
        kind = message.get("message_type")
        say("clipboard %s from %s" % (kind, host))
        common = {key: message.get(key) for key in
                  ("source_host_id", "source_host_name", "pasteboard_id", "target_host_id", "transfer_id")}
        if kind == "pasteboard_hint":
            self.hint = message
        elif kind == "pasteboard_header":
            sizes = [t.get("size", 0) for item in message.get("items", []) if item.get("item_index") == 0
                     for t in item.get("types", []) if t.get("mime_type") == "text/plain"]
            if not sizes:
                say("header without text")
                return
            self.fetching = (common, sizes[0], b"")
            self.request_data(0)
        elif kind == "pasteboard_data" and self.fetching:
            common, size, received = self.fetching
            received += binary
            self.fetching = (common, size, received)
            if len(received) < size:
                self.request_data(len(received))
            else:
                say("pasted %s" % received.decode(errors="replace"))
        elif kind == "pasteboard_request_header":
            reply = dict(common, message_type="pasteboard_header",
                         items=[{"item_index": 0, "types": [{"mime_type": "text/plain", "size": len(self.clip_text)}]}])
            self.send_clipboard(reply)
        elif kind == "pasteboard_request_data":
            offset = int(message.get("offset", 0))
            reply = dict(common, message_type="pasteboard_data", item_index=0, mime_type="text/plain", offset=offset)
            self.send_clipboard(reply, self.clip_text[offset:offset + 1048576])

    def request_data(self, offset):
        common = self.fetching[0]
        self.send_clipboard(dict(common, message_type="pasteboard_request_data", item_index=0, mime_type="text/plain",
                                 offset=offset))

    def command(self, line):
        words = line.split()
        if not words:
            return True
        if words[0] == "quit":
            return False
        if words[0] == "switch" and self.config:
            message = {"device_id": self.device[0], "unit_id": self.device[1], "fw_version": "",
                       "source_host": self.channel, "target_host": int(self.args.agent_channel),
                       "x_pointer": int(words[1]), "y_pointer": int(words[2]),
                       "res_x_pointer": int(words[3]), "res_y_pointer": int(words[4]), "edge": words[5]}
            self.send_control(1, json.dumps(message, separators=(",", ":")))
            say("switch sent")
        elif words[0] == "hint":
            self.clip_text = " ".join(words[1:]).encode()
            self.clip_id = str(uuid.uuid4()).upper()
            self.send_clipboard({"message_type": "pasteboard_hint", "pasteboard_id": self.clip_id,
                                 "items": [{"item_index": 0, "types": [{"mime_type": "text/plain"}]}],
                                 "source_host_id": self.host_id, "source_host_name": "Wire Peer"})
            say("hint sent")
        elif words[0] == "fetch" and self.hint:
            self.send_clipboard({"message_type": "pasteboard_request_header",
                                 "source_host_id": self.hint.get("source_host_id"),
                                 "source_host_name": self.hint.get("source_host_name"),
                                 "pasteboard_id": self.hint.get("pasteboard_id"), "target_host_id": self.host_id,
                                 "transfer_id": str(uuid.uuid4()).upper()})
            say("header requested")
        elif words[0] == "deep-hint":
            levels = int(words[1])
            text = ('{"message_type":"pasteboard_hint","pasteboard_id":"%s","items":' % str(uuid.uuid4()).upper() +
                    "[" * levels + "]" * levels + "}").encode()
            envelope = struct.pack("<I", len(text)) + text + struct.pack("<I", 0)
            self.send(11, string(self.host_id) + buffer(envelope))
            say("deep hint sent")
        elif words[0] == "deep-error" and self.tunnel:
            self.send_device(10, string(deep_error_xml(int(words[1]))))
            say("deep error sent")
        elif words[0] == "replay-beacon" and self.last_beacon:
            self.udp.sendto(self.last_beacon, (self.args.broadcast, DISCOVERY_PORT))
            say("beacon replayed")
        elif words[0] == "heartbeat" and self.tunnel:
            self.send(13, struct.pack(">qq", int(time.time()), int(time.time())))
            say("heartbeat sent")
        else:
            say("cannot %s" % words[0])
        return True

    def close_tunnel(self):
        if self.tunnel:
            self.tunnel.close()
        self.tunnel, self.pending, self.session = None, b"", None
        say("tunnel closed")

    def run(self):
        say("listening %s" % self.args.address)
        while True:
            sources = [self.udp, self.listener, sys.stdin] + ([self.tunnel] if self.tunnel else [])
            ready, _, _ = select.select(sources, [], [], 1.0)
            for source in ready:
                if source is self.udp:
                    data, address = self.udp.recvfrom(65536)
                    self.on_datagram(data, address)
                elif source is self.listener:
                    connection, address = self.listener.accept()
                    if self.tunnel:
                        connection.close()
                        continue
                    self.tunnel = connection
                    say("accepted %s" % address[0])
                elif source is sys.stdin:
                    line = sys.stdin.readline()
                    if not line or not self.command(line):
                        return
                elif source is self.tunnel:
                    data = self.tunnel.recv(16384)
                    if not data:
                        self.close_tunnel()
                        continue
                    try:
                        self.on_tunnel_bytes(data)
                    except (ValueError, struct.error, KeyError) as why:
                        say("tunnel refused: %s" % why)
                        self.close_tunnel()
            # Heartbeats after 10 s of send silence, as the other side expects them.
            if self.session and time.time() - self.last_send > 10:
                self.send(13, struct.pack(">qq", int(time.time()), int(time.time())))
                say("heartbeat sent")


class Intruder:
    """The connecting side of a tunnel, from a computer on no slot of the mouse."""

    def __init__(self, peer, args):
        self.peer, self.args = peer, args
        self.pending = b""

    def read_frame(self):
        while True:
            if len(self.pending) >= 24:
                magic, version, packet_id, _, _, size = struct.unpack_from(">IIIIII", self.pending, 0)
                if len(self.pending) >= 24 + size:
                    payload = self.pending[24:24 + size]
                    self.pending = self.pending[24 + size:]
                    return packet_id, payload
            data = self.tunnel.recv(65536)
            if not data:
                return None, None
            self.pending += data

    def handshake(self):
        ref, peer = self.peer.ref, self.peer
        self.tunnel = socket.create_connection((self.args.intrude, TUNNEL_PORT), timeout=patience(),
                                               source_address=(self.args.address, 0))
        private = secrets.randbits(512) | 1
        public = ref.dh(private, 2).split()[0]
        hello = string(peer.host_id) + buffer(bytes.fromhex(public))
        self.tunnel.sendall(peer.frame(peer.static, 4, 1, hello))
        packet_id, payload = self.read_frame()
        if packet_id != 5:
            return False
        _, body = peer.open(peer.static, payload)
        body.string()
        server_public = int.from_bytes(body.buffer(), "big")
        peer.session = bytes.fromhex(ref.dh(private, server_public).split()[1])
        peer.tunnel = self.tunnel
        peer.send(6, string(peer.host_id))
        return True

    def device_packet(self, inner_id, channel, body):
        peer = self.peer
        triple = u32(peer.device[0]) + u32(peer.device[1]) + u32(channel)
        inner = peer.frame(peer.static, inner_id, 1, triple + body)
        peer.send(12, triple + buffer(inner))

    def run(self):
        if not self.handshake():
            say("intruder tunnel closed")
            return
        say("intruder tunnel up")
        levels = self.args.levels
        error = string(deep_error_xml(levels))
        entry = plain_frame(self.peer.ref.MAGIC, 1030, 1, string("/deep") + string(deep_entry_xml(levels)))
        try:
            for round_number in range(1, self.args.rounds + 1):
                for channel in (1, 2):  # the other computer's slot, then the free one
                    self.device_packet(10, channel, error)
                self.device_packet(22, 2, uuid.uuid4().bytes + buffer(entry))
                say("round %d sent" % round_number)
        except OSError:
            say("intruder tunnel closed")
            return
        say("intrusion done")


def main():
    parser = argparse.ArgumentParser()
    for name in ("--reference", "--host-id", "--address", "--broadcast", "--random", "--password"):
        parser.add_argument(name, required=True)
    parser.add_argument("--model", type=lambda text: int(text, 0), required=True)
    parser.add_argument("--unit", type=lambda text: int(text, 0), required=True)
    parser.add_argument("--channel", type=int, default=1)
    parser.add_argument("--agent-channel", type=int, default=0)
    parser.add_argument("--intrude")
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--levels", type=int, default=100000)
    args = parser.parse_args()
    if args.intrude:
        Intruder(Peer(args), args).run()
        return
    Peer(args).run()


if __name__ == "__main__":
    main()
