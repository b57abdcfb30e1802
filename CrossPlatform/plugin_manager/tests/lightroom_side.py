#!/usr/bin/env python3
"""Plays the Lightroom-side module: listens on the agent's two loopback ports, prints
what happens on them, and writes on the agent's reading connection what the test says.

Usage: lightroom_side.py SEND_PORT RECEIVE_PORT [--no-receive]

Printed lines: "listening", "accepted tx", "accepted rx", "line TEXT" (a line the agent
wrote, without its line feed), "closed tx", "closed rx".
Commands on standard input: "send TEXT" (TEXT and a line feed to the agent),
"raw N" (N bytes "x" without a line feed), "listen-rx", "quit".
"""
import os
import selectors
import socket
import sys


def out(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def listener(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", port))
    sock.listen(4)
    sock.setblocking(False)
    return sock


def main():
    send_port, receive_port = int(sys.argv[1]), int(sys.argv[2])
    selector = selectors.DefaultSelector()
    selector.register(listener(send_port), selectors.EVENT_READ, ("listen", "tx"))
    if "--no-receive" not in sys.argv[3:]:
        selector.register(listener(receive_port), selectors.EVENT_READ, ("listen", "rx"))
    # Standard input read unbuffered: a buffered reader would keep lines the selector
    # then never reports.
    selector.register(0, selectors.EVENT_READ, ("stdin", None))
    commands = b""
    receivers = []  # the agent's reading connections, newest last
    pending = {}
    out("listening")
    while True:
        for key, _ in selector.select():
            kind, side = key.data
            if kind == "listen":
                conn, _ = key.fileobj.accept()
                conn.setblocking(True)
                out("accepted " + side)
                selector.register(conn, selectors.EVENT_READ, ("conn", side))
                pending[conn] = b""
                if side == "rx":
                    receivers.append(conn)
            elif kind == "conn":
                data = key.fileobj.recv(65536)
                if not data:
                    selector.unregister(key.fileobj)
                    if key.fileobj in receivers:
                        receivers.remove(key.fileobj)
                    key.fileobj.close()
                    out("closed " + side)
                    continue
                buffered = pending[key.fileobj] + data
                *lines, pending[key.fileobj] = buffered.split(b"\n")
                for line in lines:
                    out("line " + line.decode("utf-8", "replace"))
            else:
                data = os.read(0, 65536)
                if not data:
                    return
                commands += data
                *lines, commands = commands.split(b"\n")
                for line in lines:
                    command = line.decode()
                    if command == "quit":
                        return
                    if command.startswith("send ") and receivers:
                        receivers[-1].sendall(command[5:].encode() + b"\n")
                    elif command.startswith("raw ") and receivers:
                        receivers[-1].sendall(b"x" * int(command[4:]))
                    elif command == "listen-rx":
                        selector.register(listener(receive_port), selectors.EVENT_READ, ("listen", "rx"))
                    out("done " + command.split(" ")[0])


if __name__ == "__main__":
    main()
