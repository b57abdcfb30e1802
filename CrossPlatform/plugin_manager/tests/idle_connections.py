#!/usr/bin/python3
"""Opens connections to the host that upgrade to WebSocket and then say nothing, for the
host's tests. Prints "ready" once every connection has sent its upgrade request, and keeps
them until standard input ends.

  idle_connections.py --port P --count N
"""
import argparse
import base64
import os
import socket
import sys


def main(args):
    held = []
    for _ in range(args.count):
        connection = socket.create_connection(("127.0.0.1", args.port))
        key = base64.b64encode(os.urandom(16)).decode()
        connection.sendall((f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{args.port}\r\nUpgrade: websocket\r\n"
                            f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                            "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        held.append(connection)
    print("ready", flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--count", type=int, required=True)
    main(parser.parse_args())
