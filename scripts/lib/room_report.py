"""What a room check (scripts/check-daemon-layers, scripts/check-window-layers) prints of the
uses it read: the rooms and the arrows between them when listing, and every use that runs
upward, with the file and line that hold it."""
import os
from collections import Counter

# How a report line names each kind of use.
VERBS = {"include": "includes", "link": "links", "source": "compiles", "read": "reads"}


def place(root, path, number):
    """Where a use stands: "file:line", or "file" for a header the compiler's record shows a
    source read (the record names no line)."""
    relative = os.path.relpath(path, root)
    return f"{relative}:{number}" if number else relative


def report_test_sources(root, test_sources):
    """Prints each test source a product target compiles; whether there was one."""
    for path, number, room, target, source in test_sources:
        print(f"{place(root, path, number)}: {room} compiles {source} into {target}, test code "
              "in a product target")
    return bool(test_sources)


def report_uses(root, order, uses, listing):
    """Prints the uses of a clone's rooms and returns the check's exit status: 0 when
    nothing runs upward, 1 when a use does. order holds the rooms from top to bottom; each
    use is (file, line number, from room, to room, "include", "link" or "source", what is
    used); a "source" use is a file of the room "to" compiled into a target of the room
    "from". A use of a room outside the order runs upward."""
    level = {room: index for index, room in enumerate(order)}
    if listing:
        print("rooms, top to bottom: " + " > ".join(order))
        arrows = Counter((source, target, kind) for _, _, source, target, kind, _ in uses)
        for (source, target, kind), count in sorted(
                arrows.items(), key=lambda a: (level[a[0][0]], level.get(a[0][1], -1), a[0][2])):
            direction = "up" if level.get(target, -1) < level[source] else "down"
            print(f"  {source} -> {target}: {count} {kind}(s), {direction}")

    upward = [u for u in uses if u[3] not in level or level[u[3]] < level[u[2]]]
    for path, number, source, target, kind, used in upward:
        verb = VERBS[kind]
        print(f"{place(root, path, number)}: {source} {verb} {used} "
              f"from {target}, a room above it")
    if upward:
        pairs = sorted({(s, t) for _, _, s, t, _, _ in upward}, key=lambda p: (level[p[0]], p[1]))
        counts = Counter(kind for _, _, _, _, kind, _ in upward)
        print(f"{counts['include']} upward include(s), {counts['read']} upward header read(s), "
              f"{counts['link']} upward link(s) and "
              f"{counts['source']} upward source(s) in {len(pairs)} room pair(s): "
              + ", ".join(f"{s}->{t}" for s, t in pairs))
        return 1
    return 0
