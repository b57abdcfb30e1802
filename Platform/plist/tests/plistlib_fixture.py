#!/usr/bin/python3
"""The outside reference for the property-list interop test: Python's plistlib.

  plistlib_fixture.py write DIR   writes fixture.xml and fixture.bin (keys unsorted),
                                  dates.bin (fractional and far dates, binary only) and
                                  shared.bin (one list referenced a thousand times)
  plistlib_fixture.py check FILE  reads FILE written by our writer, compares it with the
                                  fixture (dates*: with the date fixture, noncharacters*:
                                  with the noncharacter fixture) and exits 0 when equal,
                                  else prints the difference and exits 1

The C++ side of the test builds the same fixture; keep the two in step.
"""
import datetime
import math
import os
import plistlib
import sys


def nested(depth):
    v = "bottom"
    for i in range(depth):
        v = [v] if i % 2 else {"k": v}
    return v


def fixture():
    return {
        "ascii": "hello",
        "unicode": "Grüße, 世界 🐦 \t\n <&> \"'",
        "empty string": "",
        "long string": "x" * 300,
        "ints": [0, 1, -1, 255, 256, 65535, 65536, 2**31, -2**31, 2**32,
                 2**63 - 1, -2**63, 2**63, 2**64 - 1],
        "reals": [0.0, -0.0, 1.5, -2.25, 1e300, 5e-324, 0.1,
                  float("inf"), float("-inf")],
        "bools": [True, False],
        "data": bytes(range(256)) * 300,
        "empty data": b"",
        "dates": [datetime.datetime(2001, 1, 1), datetime.datetime(1900, 1, 1),
                  datetime.datetime(2100, 12, 31, 23, 59, 59),
                  datetime.datetime(1969, 7, 20, 20, 17, 40),
                  datetime.datetime(1, 1, 1), datetime.datetime(9999, 12, 31)],
        "empty dict": {},
        "empty array": [],
        "zebra": "unsorted keys",
        "Äpfel": "non-ASCII key",
        "apple": 1,
        "nested": nested(150),
        "many": [{"name": "item %d" % i, "value": i} for i in range(400)],
    }


def date_fixture():
    return [datetime.datetime(2000, 1, 1, 0, 0, 0, 500000),
            datetime.datetime(1901, 12, 13, 20, 45, 51, 250000),
            datetime.datetime(2200, 6, 1, 12, 0, 0, 125000)]


def noncharacter_fixture():
    return {"text \ufffe": ["a\ufffeb", "\uffff", "\uffef\ufffd"]}


def same(a, b, path="root"):
    """Equality that also tells -0.0 from 0.0 and checks key order."""
    if type(a) is not type(b):
        return "%s: %r is %s, expected %s" % (path, a, type(a).__name__, type(b).__name__)
    if isinstance(a, dict):
        if list(a.keys()) != list(b.keys()):
            return "%s: keys %r, expected %r" % (path, list(a.keys())[:5], list(b.keys())[:5])
        for k in a:
            d = same(a[k], b[k], path + "/" + k)
            if d:
                return d
        return None
    if isinstance(a, list):
        if len(a) != len(b):
            return "%s: %d elements, expected %d" % (path, len(a), len(b))
        for i, (x, y) in enumerate(zip(a, b)):
            d = same(x, y, "%s[%d]" % (path, i))
            if d:
                return d
        return None
    if isinstance(a, float) and (a != b or math.copysign(1, a) != math.copysign(1, b)):
        return "%s: %r, expected %r" % (path, a, b)
    if a != b:
        return "%s: %r, expected %r" % (path, a, b)
    return None


def main():
    if sys.argv[1] == "write":
        out = sys.argv[2]
        with open(os.path.join(out, "fixture.xml"), "wb") as f:
            plistlib.dump(fixture(), f, fmt=plistlib.FMT_XML, sort_keys=False)
        with open(os.path.join(out, "fixture.bin"), "wb") as f:
            plistlib.dump(fixture(), f, fmt=plistlib.FMT_BINARY, sort_keys=False)
        with open(os.path.join(out, "dates.bin"), "wb") as f:
            plistlib.dump(date_fixture(), f, fmt=plistlib.FMT_BINARY)
        with open(os.path.join(out, "shared.bin"), "wb") as f:
            plistlib.dump([list(range(100))] * 1000, f, fmt=plistlib.FMT_BINARY)
        return 0
    path = sys.argv[2]
    with open(path, "rb") as f:
        got = plistlib.load(f)
    name = os.path.basename(path)
    if name.startswith("dates"):
        expected = date_fixture()
    elif name.startswith("noncharacters"):
        expected = noncharacter_fixture()
    else:
        expected = fixture()
    diff = same(got, expected)
    if diff:
        print(diff)
        return 1
    return 0


if __name__ == "__main__":
    sys.setrecursionlimit(10000)
    sys.exit(main())
