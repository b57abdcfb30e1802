#!/usr/bin/env python3
"""Plays the Lightroom-side module: listens on the agent's two loopback ports, prints
what happens on them, and writes on the agent's reading connection what the test says.

Usage: lightroom_side.py SEND_PORT RECEIVE_PORT [--no-receive]

A port of 0 is one the system chooses as the socket is bound. Both ports are bound
before anything is printed and stay bound; with --no-receive the receive port is held
without listening (a connection to it is refused) until "listen-rx".

Printed lines: "ports SEND RECEIVE" (the ports bound, first), "listening", "accepted tx", "accepted rx", "line TEXT" (a line the agent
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


def bound(port):
    # SO_REUSEADDR lets a second process listen on a port this one holds without
    # listening (the test of a receive listener of another process).
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", port))
    sock.setblocking(False)
    return sock


def main():
    send_port, receive_port = int(sys.argv[1]), int(sys.argv[2])
    sender, receiver = bound(send_port), bound(receive_port)
    selector = selectors.DefaultSelector()
    sender.listen(4)
    selector.register(sender, selectors.EVENT_READ, ("listen", "tx"))
    if "--no-receive" not in sys.argv[3:]:
        receiver.listen(4)
        selector.register(receiver, selectors.EVENT_READ, ("listen", "rx"))
    # Standard input read unbuffered: a buffered reader would keep lines the selector
    # then never reports.
    selector.register(0, selectors.EVENT_READ, ("stdin", None))
    commands = b""
    receivers = []  # the agent's reading connections, newest last
    pending = {}
    out("ports %d %d" % (sender.getsockname()[1], receiver.getsockname()[1]))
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
                        receiver.listen(4)
                        selector.register(receiver, selectors.EVENT_READ, ("listen", "rx"))
                    out("done " + command.split(" ")[0])


if __name__ == "__main__":
    main()
