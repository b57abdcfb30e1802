#!/usr/bin/python3
"""A plug-in that registers with the host, for the registration tests. Reports, one line
per event, on standard output:

  open | rejected <HTTP status> | received <text> | closed <code> <reason> | done

  registering_plugin.py --port P --guid G [--pid N] [--app-version V] [--frames N]
                        [--extra-register] [--tool T]

It sends one "register" message declaring process N (its own process id without --pid),
a second one right after with --extra-register, then reports the frames the host sends.
With --frames it closes the connection after N frames; without, it waits for the host to
close. With --tool it reports tool T as its current tool ("tool_change") once the host
acknowledged the registration. Each line on standard input asks it to report its next frames: the test pauses the
client there with --frames and resumes it by writing a line.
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


async def main(args):
    try:
        connection = await websockets.connect(f"ws://127.0.0.1:{args.port}/", open_timeout=patience())
    except websockets.exceptions.InvalidStatusCode as error:
        print(f"rejected {error.status_code}", flush=True)
        return
    print("open", flush=True)
    register = {"message_type": "register", "plugin_guid": args.guid,
                "PID": args.pid if args.pid is not None else os.getpid()}
    if args.app_version is not None:
        register["application_version"] = args.app_version
    try:
        await connection.send(json.dumps(register))
        if args.extra_register:
            await connection.send(json.dumps(register))
        loop = asyncio.get_running_loop()
        for batch in args.frames:
            for _ in range(batch):
                text = await asyncio.wait_for(connection.recv(), timeout=patience())
                print(f"received {text}", flush=True)
            print("batch", flush=True)
            # The test says when to go on.
            await loop.run_in_executor(None, sys.stdin.readline)
        if args.frames:
            await connection.close()
            print("done", flush=True)
            return
        while True:
            text = await asyncio.wait_for(connection.recv(), timeout=patience())
            print(f"received {text}", flush=True)
            frame = json.loads(text)
            if args.tool is not None and frame.get("message_type") == "register_ack":
                await connection.send(json.dumps({"message_type": "tool_change",
                                                  "session_id": frame["session_id"],
                                                  "tool_id": args.tool}))
    except websockets.exceptions.ConnectionClosed:
        await connection.wait_closed()
        print(f"closed {connection.close_code} {connection.close_reason}", flush=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--guid", required=True)
    parser.add_argument("--pid", type=int)
    parser.add_argument("--app-version")
    parser.add_argument("--frames", type=int, action="append", default=[])
    parser.add_argument("--extra-register", action="store_true")
    parser.add_argument("--tool")
    asyncio.run(main(parser.parse_args()))
    sys.exit(0)
