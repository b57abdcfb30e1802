#!/usr/bin/python3
"""A session bus on which some connections run as another user, for tests run as one user.

Usage: other-user-bus.py BUS_ADDRESS OWN_SOCKET OTHER_SOCKET UID

Listens on two Unix sockets and passes every connection through to the bus at BUS_ADDRESS
(a unix:path= address), byte for byte, but for one question: the bus's answer to
org.freedesktop.DBus.GetConnectionUnixUser about a connection that came through
OTHER_SOCKET is UID, answered here in the bus's name. Everything else (names, calls,
signals, the bus's other answers) is the real bus's. Descriptors are not passed: a client
that asks to pass them is told no, as a bus that cannot would tell it (the bus itself is
told yes, and is sent none).

Prints "ready" on its standard output once both sockets listen.
"""

import os
import socket
import struct
import sys
import threading

METHOD_CALL, METHOD_RETURN = 1, 2
FIELD_PATH, FIELD_INTERFACE, FIELD_MEMBER, FIELD_ERROR_NAME = 1, 2, 3, 4
FIELD_REPLY_SERIAL, FIELD_DESTINATION, FIELD_SENDER, FIELD_SIGNATURE = 5, 6, 7, 8


def align(offset, boundary):
    return (offset + boundary - 1) // boundary * boundary


class Message:
    """One message's header fields and body, read from its bytes."""

    def __init__(self, data):
        self.data = data
        self.endian = "<" if data[0:1] == b"l" else ">"
        self.type = data[1]
        self.body_length, self.serial, fields_length = struct.unpack(self.endian + "III", data[4:16])
        self.fields = {}
        offset, end = 16, 16 + fields_length
        while offset < end:
            offset = align(offset, 8)
            code = data[offset]
            signature_length = data[offset + 1]
            signature = data[offset + 2:offset + 2 + signature_length].decode()
            offset += 3 + signature_length
            if signature in ("s", "o"):
                offset = align(offset, 4)
                (length,) = struct.unpack(self.endian + "I", data[offset:offset + 4])
                self.fields[code] = data[offset + 4:offset + 4 + length].decode()
                offset += 5 + length
            elif signature == "g":
                length = data[offset]
                self.fields[code] = data[offset + 1:offset + 1 + length].decode()
                offset += 2 + length
            elif signature == "u":
                offset = align(offset, 4)
                (self.fields[code],) = struct.unpack(self.endian + "I", data[offset:offset + 4])
                offset += 4
            else:
                break  # no field the proxy reads follows an unknown one
        self.body = data[align(end, 8):]

    def first_string(self):
        if self.fields.get(FIELD_SIGNATURE, "")[:1] != "s" or len(self.body) < 4:
            return None
        (length,) = struct.unpack(self.endian + "I", self.body[:4])
        return self.body[4:4 + length].decode()


def message_length(data):
    """The length of the message at the start of `data`, or None while its header is short."""
    if len(data) < 16:
        return None
    endian = "<" if data[0:1] == b"l" else ">"
    body_length, _, fields_length = struct.unpack(endian + "III", data[4:16])
    return align(16 + fields_length, 8) + body_length


def field(code, signature, value):
    """One header field (code, variant) at an offset aligned to 8, little-endian."""
    out = struct.pack("<BB", code, len(signature)) + signature.encode() + b"\0"
    if signature == "u":
        out += b"\0" * (align(len(out), 4) - len(out)) + struct.pack("<I", value)
    elif signature == "g":
        out += struct.pack("<B", len(value)) + value.encode() + b"\0"
    else:
        out += b"\0" * (align(len(out), 4) - len(out)) + struct.pack("<I", len(value)) + value.encode() + b"\0"
    return out


def uid_reply(serial, reply_to, destination, uid):
    """The bus's answer `uid` to the call `reply_to` of `destination` (None: a client whose
    name the bus has not told yet, as one that sends calls before the answer to its Hello)."""
    fields = b""
    header_fields = [(FIELD_REPLY_SERIAL, "u", reply_to), (FIELD_SENDER, "s", "org.freedesktop.DBus"),
                     (FIELD_SIGNATURE, "g", "u")]
    if destination:
        header_fields.append((FIELD_DESTINATION, "s", destination))
    for code, signature, value in header_fields:
        fields += b"\0" * (align(len(fields), 8) - len(fields)) + field(code, signature, value)
    body = struct.pack("<I", uid)
    header = struct.pack("<cBBBIII", b"l", METHOD_RETURN, 1, 1, len(body), serial, len(fields)) + fields
    return header + b"\0" * (align(len(header), 8) - len(header)) + body


class Bus:
    def __init__(self, bus_path, uid):
        self.bus_path = bus_path
        self.uid = uid
        self.lock = threading.Lock()
        self.others = set()  # unique names of the connections through the other socket
        self.serial = 0x7F000000

    def next_serial(self):
        with self.lock:
            self.serial += 1
            return self.serial

    def serve(self, listener, other):
        while True:
            client, _ = listener.accept()
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            upstream.connect(self.bus_path)
            Connection(self, client, upstream, other).start()


class Connection:
    """One client's connection, passed through to the bus."""

    def __init__(self, bus, client, upstream, other):
        self.bus, self.client, self.upstream, self.other = bus, client, upstream, other
        self.name = None
        self.send_lock = threading.Lock()

    def start(self):
        threading.Thread(target=self.from_client, daemon=True).start()
        threading.Thread(target=self.from_bus, daemon=True).start()

    def to_client(self, data):
        with self.send_lock:
            self.client.sendall(data)

    def close(self):
        for end in (self.client, self.upstream):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def from_client(self):
        data = b""
        try:
            # The authentication's lines, passed on until BEGIN; descriptors are refused.
            while True:
                line_end = data.find(b"\r\n")
                if line_end < 0:
                    chunk = self.client.recv(65536)
                    if not chunk:
                        return self.close()
                    data += chunk
                    continue
                line, data = data[:line_end + 2], data[line_end + 2:]
                self.upstream.sendall(line)
                if line.strip(b"\0") == b"BEGIN\r\n":
                    break
            while True:
                length = message_length(data)
                if length is None or len(data) < length:
                    chunk = self.client.recv(65536)
                    if not chunk:
                        return self.close()
                    data += chunk
                    continue
                message, data = data[:length], data[length:]
                if not self.answered_here(Message(message)):
                    self.upstream.sendall(message)
        except OSError:
            self.close()

    def answered_here(self, message):
        if message.type != METHOD_CALL or message.fields.get(FIELD_DESTINATION) != "org.freedesktop.DBus":
            return False
        if message.fields.get(FIELD_MEMBER) != "GetConnectionUnixUser":
            return False
        with self.bus.lock:
            other = message.first_string() in self.bus.others
        if not other:
            return False
        self.to_client(uid_reply(self.bus.next_serial(), message.serial, self.name, self.bus.uid))
        return True

    def from_bus(self):
        data = b""
        began = False
        try:
            while True:
                chunk = self.upstream.recv(65536)
                if not chunk:
                    return self.close()
                data += chunk
                # The bus's authentication lines come first; its messages (each starting
                # with its byte order, "l" or "B", where no line does) only after BEGIN.
                while not began and data:
                    if data[:1] in (b"l", b"B"):
                        began = True
                        break
                    line_end = data.find(b"\r\n")
                    if line_end < 0:
                        break
                    line, data = data[:line_end + 2], data[line_end + 2:]
                    if line.startswith(b"AGREE_UNIX_FD"):
                        line = b"ERROR descriptors are not passed here\r\n"
                    self.to_client(line)
                while began:
                    length = message_length(data)
                    if length is None or len(data) < length:
                        break
                    message, data = data[:length], data[length:]
                    if self.name is None:
                        self.name = Message(message).fields.get(FIELD_DESTINATION)
                        if self.other and self.name:
                            with self.bus.lock:
                                self.bus.others.add(self.name)
                    self.to_client(message)
        except OSError:
            self.close()


def listen(path):
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(16)
    return listener


def main():
    address, own_path, other_path, uid = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    bus_path = next(part[len("path="):] for entry in address.split(";") for part in entry.split(":", 1)[-1].split(",")
                    if part.startswith("path="))
    bus = Bus(bus_path, uid)
    own, other = listen(own_path), listen(other_path)
    threading.Thread(target=bus.serve, args=(other, True), daemon=True).start()
    print("ready", flush=True)
    bus.serve(own, False)


if __name__ == "__main__":
    main()
