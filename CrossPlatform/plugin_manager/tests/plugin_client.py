#!/usr/bin/python3
"""An outside plug-in for the host's tests: opens a WebSocket connection to the host,
sends frames and reports what happened, one line per event, on standard output:

  open | rejected <HTTP status> | received <text> | closed <code> <reason> | open-after-frames

  plugin_client.py --port P [--origin TEXT] [--frame TEXT]... [--frame-size N]...

Frames of --frame-size are JSON objects of exactly N bytes. After the frames, the client
pings the host: the host reads frames in order, so the pong comes after it handled them all.
A connection still open then reports the frames the host sent and "open-after-frames";
one the host closed reports its close code and reason.
"""
import argparse
import asyncio
import json
import os
import sys

import websockets

# The tests' shared waits (testing/waits.py).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
from waits import patience  # noqa: E402


def sized_frame(size):
    base = json.dumps({"message_type": "register", "padding": ""}, separators=(",", ":"))
    if size < len(base):
        raise SystemExit("frame size too small")
    return base[:-2] + "x" * (size - len(base)) + '"}'


async def main(args):
    frames = list(args.frame) + [sized_frame(n) for n in args.frame_size]
    extra = {}
    if args.origin is not None:
        extra["origin"] = args.origin
    try:
        connection = await websockets.connect(f"ws://127.0.0.1:{args.port}/", open_timeout=patience(), **extra)
    except websockets.exceptions.InvalidStatusCode as error:
        print(f"rejected {error.status_code}", flush=True)
        return
    print("open", flush=True)
    try:
        for frame in frames:
            await connection.send(frame)
        pong = await connection.ping()
        await asyncio.wait_for(pong, timeout=patience())
        # Frames the host sent before the pong are queued already.
        while connection.messages:
            print(f"received {await connection.recv()}", flush=True)
        print("open-after-frames", flush=True)
        await connection.close()
    except websockets.exceptions.ConnectionClosed:
        await connection.wait_closed()
        print(f"closed {connection.close_code} {connection.close_reason}", flush=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--origin")
    parser.add_argument("--frame", action="append", default=[])
    parser.add_argument("--frame-size", type=int, action="append", default=[])
    asyncio.run(main(parser.parse_args()))
    sys.exit(0)
