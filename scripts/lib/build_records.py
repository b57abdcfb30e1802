"""What a built tree records of a clone, as the compiler and CMake saw it: the headers each
object read (Ninja's log of the compiler's dependency files, `ninja -t deps`: every header
after the preprocessor, whatever macro, option, include folder or link led to it), and
each target's sources and the targets it depends on (CMake's file API, the codemodel-v2
reply that scripts/lib/build-env.sh asks for in every tree it configures: links however
they were added, objects of other targets, sources however they were listed).

The layer checks read these beside the text of the sources and CMake files; a tree not
configured with the query, or not built, has no records, and the checks say so."""
import glob
import json
import os
import subprocess

# The commands whose targets are test code wherever they are called.
TEST_COMMANDS = {"corv_test", "corv_benchmark", "corv_fuzzer"}
# The folder of the build's own helper functions: a target is defined where they are called.
HELPERS = "cmake"


class MissingRecords(Exception):
    """The tree holds no records: not configured with the file API's query, or not built."""


def _inside(path, folder):
    return path == folder or path.startswith(folder + os.sep)


class Target:
    """A target of the codemodel: its name, where it is defined (file, line), the sources it
    compiles ([(real path, file, line)]) and the targets it depends on ([(name, file, line)])."""

    def __init__(self, name, kind, where, sources, dependencies, test_command):
        self.name, self.kind, self.where = name, kind, where
        self.sources, self.dependencies = sources, dependencies
        self.test_command = test_command


class BuildRecords:
    def __init__(self, root, build):
        self.root = os.path.realpath(root)
        self.build = os.path.realpath(build)
        self.targets = self._read_codemodel()
        self.reads = self._read_deps()

    def _place(self, graph, node, default=None):
        """(file, line) of a backtrace node: the innermost call outside the build's helper
        functions, so a target made by corv_library is placed where corv_library is called.
        Without a node (CMake records none for some links), default: the target's place."""
        if node is None and default is not None:
            return default
        files, nodes = graph["files"], graph["nodes"]
        fallback = None
        while node is not None:
            entry = nodes[node]
            file = os.path.join(self.root, files[entry["file"]])
            if "line" in entry:
                fallback = fallback or (file, entry["line"])
                if not _inside(os.path.realpath(file), os.path.join(self.root, HELPERS)):
                    return file, entry["line"]
            node = entry.get("parent")
        return fallback or (os.path.join(self.root, "CMakeLists.txt"), 1)

    def _read_codemodel(self):
        replies = os.path.join(self.build, ".cmake", "api", "v1", "reply")
        indexes = sorted(glob.glob(os.path.join(replies, "index-*.json")))
        if not indexes:
            raise MissingRecords(f"no reply of CMake's file API in {replies} (configure the tree "
                                 "with scripts/lib/build-env.sh corv_configure)")
        with open(indexes[-1], encoding="utf-8") as index:
            reply = json.load(index)["reply"]
        model = reply.get("codemodel-v2")
        if model is None:
            raise MissingRecords(f"no codemodel in {indexes[-1]} (the query "
                                 ".cmake/api/v1/query/codemodel-v2 was missing when it was configured)")
        with open(os.path.join(replies, model["jsonFile"]), encoding="utf-8") as listing:
            configuration = json.load(listing)["configurations"][0]
        raw = {}
        for entry in configuration["targets"]:
            with open(os.path.join(replies, entry["jsonFile"]), encoding="utf-8") as target:
                raw[entry["id"]] = json.load(target)
        # The file each target makes, as its link lines name it (from the build tree).
        made = {os.path.normpath(artifact["path"]): data["name"] for data in raw.values()
                for artifact in data.get("artifacts", [])}
        targets = {}
        for data in raw.values():
            graph = data.get("backtraceGraph", {"files": [], "nodes": [], "commands": []})
            commands = graph.get("commands", [])
            chain, node = set(), data.get("backtrace")
            while node is not None:
                entry = graph["nodes"][node]
                if "command" in entry:
                    chain.add(commands[entry["command"]])
                node = entry.get("parent")
            where = self._place(graph, data.get("backtrace"))
            sources, compiled = [], set()
            for source in data.get("sources", []):
                if source.get("isGenerated"):
                    continue
                path = os.path.realpath(os.path.join(self.root, source["path"]))
                sources.append((path, *self._place(graph, source.get("backtrace"), where)))
                if "compileGroupIndex" in source:
                    compiled.add(path)
            dependencies = []
            for dependency in data.get("dependencies", []):
                used = raw.get(dependency["id"])
                if used is not None:
                    dependencies.append((used["name"],
                                         *self._place(graph, dependency.get("backtrace"), where)))
            targets[data["name"]] = Target(data["name"], data["type"], where, sources, dependencies,
                                           bool(chain & TEST_COMMANDS))
            targets[data["name"]].compiled = compiled
            # The targets a program or shared library is linked with (its link line), apart
            # from those it only needs built first (add_dependencies).
            targets[data["name"]].linked = {
                made[os.path.normpath(fragment["fragment"])]
                for fragment in data.get("link", {}).get("commandFragments", [])
                if fragment.get("role") == "libraries" and os.path.normpath(fragment["fragment"]) in made}
        return targets

    def _read_deps(self):
        """{real path of a source: [real paths of the headers its object read]}."""
        if not os.path.exists(os.path.join(self.build, ".ninja_deps")):
            raise MissingRecords(f"no compiler records in {self.build} (.ninja_deps: the tree is "
                                 "not built yet)")
        done = subprocess.run(["ninja", "-C", self.build, "-t", "deps"], capture_output=True,
                              text=True, check=True)
        real = {}  # the same headers stand in most records: each is resolved once

        def resolve(name):
            path = real.get(name)
            if path is None:
                path = real[name] = os.path.realpath(os.path.join(self.build, name))
            return path
        records, current = [], None
        for line in done.stdout.splitlines():
            if not line.strip():
                current = None
            elif not line.startswith(" "):
                # A record older than its object ("STALE") says what an older source read.
                current = None if line.rstrip().endswith("(STALE)") else []
                if current is not None:
                    records.append(current)
            elif current is not None:
                current.append(resolve(line.strip()))
        # The first file of an object's record is the source it compiled.
        by_source = {}
        for record in records:
            if record and os.path.exists(record[0]):  # not a source since removed
                by_source.setdefault(record[0], set()).update(record[1:])
        return by_source

    def in_clone(self, path):
        """Whether a real path is a file of the clone, outside the build tree."""
        return _inside(path, self.root) and not _inside(path, self.build)

    def relative(self, path):
        return os.path.relpath(path, self.root).replace(os.sep, "/")


def direct_dependencies(targets, target):
    """The dependencies of a target CMake records ([(name, file, line)]) that no other of
    them brings in: CMake lists every target a target's links reach, and the one that
    brings in the rest is where a use stands (in a cycle of libraries, each is direct)."""
    def reached(name):
        held = targets.get(name)
        return {used for used, _, _ in held.dependencies} if held else set()
    names = [used for used, _, _ in target.dependencies]
    return [(used, file, line) for used, file, line in target.dependencies
            if not any(used in reached(other) and other not in reached(used)
                       for other in names if other != used)]


def product_rooms(records, is_test, target_room):
    """{name: room} of the product targets the records hold: neither a test, nor a target
    defined in test code, nor a library of test doubles (test code as its sources are), nor a
    utility; target_room(defining file, [source paths]) names a target's room (None: no room's)."""
    product = {}
    for target in records.targets.values():
        file = records.relative(os.path.realpath(target.where[0]))
        paths = [path for path, _, _ in target.sources]
        if target.test_command or is_test(file) or target.kind == "UTILITY":
            continue
        in_clone = [p for p in paths if records.in_clone(p)]
        if in_clone and all(is_test(records.relative(p)) for p in in_clone):
            continue  # a library of test doubles, test code as its sources are
        room = target_room(target.where[0], paths)
        if room is not None:
            product[target.name] = room
    return product


def record_uses(records, room_of, is_test, target_room):
    """What the records show crossing rooms. room_of(real path) names the room of a product
    file (None: test code or outside the rooms); is_test(path relative to the clone) tells
    test code; target_room(defining file, [source paths]) names a target's room. Returns
    (uses, test sources): uses are (file, line, from room, to room, kind, what is used) of
    the kinds "read" (a header an object of a room read), "link" (a target a room's target
    depends on) and "source"; test sources are (file, line, room, target, source) of test
    code a product target compiles."""
    product = product_rooms(records, is_test, target_room)
    unbuilt = {path for name in product for path in records.targets[name].compiled
               if records.in_clone(path) and path not in records.reads}
    if unbuilt:
        print(f"{len(unbuilt)} product source(s) not compiled in {records.build} yet (first: "
              f"{records.relative(min(unbuilt))}): what they include was read as text only")
    uses, test_sources = [], []
    for name, room in product.items():
        target = records.targets[name]
        for used, file, line in direct_dependencies(records.targets, target):
            other = product.get(used)
            if other is not None and other != room:
                uses.append((file, line, room, other, "link", f"{used} into {name}"))
        for path, file, line in target.sources:
            if not records.in_clone(path):
                continue
            relative = records.relative(path)
            if is_test(relative):
                test_sources.append((file, line, room, name, relative))
                continue
            other = room_of(path)
            if other is not None and other != room:
                uses.append((file, line, room, other, "source", f"{relative} into {name}"))
    for source, headers in sorted(records.reads.items()):
        if not records.in_clone(source) or is_test(records.relative(source)):
            continue
        room = room_of(source)
        if room is None:
            continue
        for header in sorted(headers):
            if not records.in_clone(header):
                continue
            other = room_of(header)
            if other is not None and other != room:
                uses.append((source, 0, room, other, "read", records.relative(header)))
    return uses, test_sources


def read_records(root, build):
    """The records of a built tree, or None after printing why they are missing."""
    try:
        return BuildRecords(root, build)
    except MissingRecords as missing:
        print(f"the build's records are missing: {missing}; the includes and links were read "
              "as text only")
        return None


def parse_arguments(argv, script):
    """(listing, clone's root, build tree or None) of a check's command line:
    [--list] [--text-only | --build DIR] [ROOT]; the build tree is ROOT/build/normal unless
    named, none with --text-only."""
    listing, text_only, build, rest = False, False, None, []
    words = iter(argv)
    for word in words:
        if word == "--list":
            listing = True
        elif word == "--text-only":
            text_only = True
        elif word == "--build":
            build = next(words, None)
        else:
            rest.append(word)
    root = rest[0] if rest else os.path.dirname(os.path.dirname(os.path.abspath(script)))
    root = os.path.realpath(root)
    if text_only:
        return listing, root, None
    return listing, root, os.path.realpath(build or os.path.join(root, "build", "normal"))


def single_room(room_of, paths):
    """The one room that holds all of paths, or None."""
    rooms = {room_of(path) for path in paths}
    return rooms.pop() if len(rooms) == 1 else None
