"""What the layer checks (scripts/check-daemon-layers, check-window-layers, check-top-layers)
read of a clone, as the build reads it: the includes of a source in every form the compiler
resolves, and the libraries the targets of a CMake file define, link and compile."""
import os
import re

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
# "#include NAME": the file a macro names.
INCLUDE_MACRO = re.compile(r'^\s*#\s*include\s+([A-Za-z_]\w*)\s*(?://.*|/\*.*)?$')
# "#define NAME "file"" or "#define NAME <file>": a macro an include may name.
DEFINE = re.compile(r'^\s*#\s*define\s+([A-Za-z_]\w*)\s+([<"])([^">]+)[">]')
SOURCE_ENDINGS = (".cpp", ".h", ".hpp", ".cc", ".inl")
# The commands that define a library or a program.
DEFINING = {"corv_library", "corv_whole_library", "add_library", "add_executable"}
# Words of a link list that are no library.
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "SOURCES", "LIBS", "PUBLIC_LIBS",
                 "STATIC", "SHARED", "OBJECT", "MODULE", "debug", "optimized", "general"}


def is_cmake(name):
    """Whether a file is one the build reads: a CMakeLists.txt or a .cmake part."""
    return name == "CMakeLists.txt" or name.endswith(".cmake")


def is_test_path(relative):
    return "tests" in relative.split(os.sep)


def resolve_include(root, including_file, delimiter, included):
    """The path an include names, found the way the compiler finds it: a quoted one beside
    the including file first, then from the clone's root (the one include folder)."""
    beside = os.path.join(os.path.dirname(including_file), included)
    from_root = os.path.join(root, included)
    if delimiter == '"':
        if os.path.exists(beside):
            return os.path.normpath(beside)
        if included.startswith(("./", "../")) and not os.path.exists(from_root):
            return os.path.normpath(beside)
    return os.path.normpath(from_root)


def logical_lines(path):
    """Yields (line number, text) for every line of a source as the preprocessor reads it:
    a line continued by a backslash is joined with the next, numbered where it starts."""
    with open(path, encoding="utf-8", errors="replace") as source:
        start, pieces = None, []
        for number, line in enumerate(source, 1):
            line = line.rstrip("\n")
            if start is None:
                start = number
            if line.endswith("\\"):
                pieces.append(line[:-1])
                continue
            pieces.append(line)
            yield start, "".join(pieces)
            start, pieces = None, []
        if pieces:
            yield start, "".join(pieces)


def includes_of(path):
    """Yields (line number, delimiter, included path) for every include of a source: written
    out, continued over lines by backslashes, or named by a macro the file defines."""
    macros = {}
    for number, line in logical_lines(path):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1), match.group(2)
            continue
        match = DEFINE.match(line)
        if match:
            macros[match.group(1)] = (match.group(2), match.group(3))
            continue
        match = INCLUDE_MACRO.match(line)
        if match and match.group(1) in macros:
            yield (number, *macros[match.group(1)])


def includes_through(root, path, looked_through, seen=None):
    """Yields (line number, included path, resolved path) for every include of a source. A
    header that lies in no room (looked_through says so: one placed directly in the rooms'
    folder) is looked through: its own includes are yielded at the line of the include that
    reached it, as "header (through inner)", so a room cannot reach another through it."""
    seen = set() if seen is None else seen
    for number, delimiter, included in includes_of(path):
        resolved = resolve_include(root, path, delimiter, included)
        yield number, included, resolved
        if resolved in seen or not os.path.isfile(resolved) or not looked_through(resolved):
            continue
        seen.add(resolved)
        for _, inner, reached in includes_through(root, resolved, looked_through, seen):
            yield number, f"{included} (through {inner})", reached


def cmake_commands(path, root=None):
    """Yields (command name in lower case, [(argument, line number)]) for every top-level
    command of a CMake file: comments dropped, quotes taken off, lists split, the variables
    set (set) or grown (list(APPEND), list(PREPEND)) in the file before expanded, and the
    folders CMake names (CMAKE_SOURCE_DIR: root; CMAKE_CURRENT_LIST_DIR: the file's;
    CMAKE_CURRENT_SOURCE_DIR: a CMakeLists.txt's own folder, unknown in a .cmake part, which
    the including file's folder names). The bodies of functions and macros are skipped:
    they run where they are called, with arguments this reading does not know."""
    with open(path, encoding="utf-8", errors="replace") as listing:
        text = listing.read()
    token = re.compile(r'"((?:[^"\\]|\\.)*)"|(#[^\n]*)|([()])|([^\s()"#]+)|(\s+)')
    folder = os.path.dirname(os.path.abspath(path))
    variables = {"CMAKE_CURRENT_LIST_DIR": folder}
    if os.path.basename(path) == "CMakeLists.txt":
        variables["CMAKE_CURRENT_SOURCE_DIR"] = folder
    if root is not None:
        variables["CMAKE_SOURCE_DIR"] = variables["PROJECT_SOURCE_DIR"] = os.path.abspath(root)
    in_function = 0
    name, arguments, depth, line, pending = None, [], 0, 1, None
    for match in token.finditer(text):
        quoted, comment, paren, word, space = match.groups()
        here = line
        line += match.group(0).count("\n")
        if comment is not None or space is not None:
            continue
        if name is None:
            if word is not None:
                pending = (word, here)
            elif paren == "(" and pending:
                name, arguments, depth = pending[0].lower(), [], 1
            pending = None if paren is not None else pending
            continue
        if paren == "(":
            depth += 1
        elif paren == ")":
            depth -= 1
            if depth == 0:
                if name in ("function", "macro"):
                    in_function += 1
                elif name in ("endfunction", "endmacro"):
                    in_function -= 1
                elif not in_function:
                    if name == "set" and arguments:
                        variables[arguments[0][0]] = ";".join(a for a, _ in arguments[1:])
                    elif name == "list" and len(arguments) > 1 and \
                            arguments[0][0] in ("APPEND", "PREPEND"):
                        grown = [a for a, _ in arguments[2:]]
                        held = [v for v in variables.get(arguments[1][0], "").split(";") if v]
                        variables[arguments[1][0]] = ";".join(
                            held + grown if arguments[0][0] == "APPEND" else grown + held)
                    yield name, arguments
                name, pending = None, None
        else:
            value = quoted if quoted is not None else word
            value = re.sub(r'\$\{(\w+)\}', lambda v: variables.get(v.group(1), v.group(0)), value)
            arguments.extend((part, here) for part in value.split(";") if part)


def library_name(word):
    """The library a word of a link list names, or None: a generator expression's library
    is its last argument ("$<LINK_LIBRARY:WHOLE_ARCHIVE,lib>"); keywords, unknown
    variables and flags name none."""
    if word.startswith("$<"):
        word = word.rstrip(">").split(",")[-1].split(":")[-1]
    if not word or word in LINK_KEYWORDS or "$" in word or word.startswith("-"):
        return None
    return word


def linked_libraries(command, arguments):
    """(library, line number) for each library a defining or linking command links."""
    if command == "corv_library":
        section, links = None, []
        for word, line in arguments[2:]:
            if word in ("SOURCES", "LIBS", "PUBLIC_LIBS"):
                section = word
            elif section in ("LIBS", "PUBLIC_LIBS"):
                links.append((word, line))
    elif command in ("corv_whole_library", "target_link_libraries"):
        links = arguments[1:]
    else:
        links = []
    return [(library_name(word), line) for word, line in links if library_name(word)]


def sources_of(command, arguments):
    """(source, line number) for each source a defining command or target_sources names
    (corv_library's after SOURCES, add_library's and add_executable's own)."""
    if command == "corv_library":
        words = [word for word, _ in arguments]
        named = arguments[words.index("SOURCES") + 1:] if "SOURCES" in words else []
    else:
        named = arguments[1:]
    return [(word, line) for word, line in named
            if word.endswith(SOURCE_ENDINGS) and "$" not in word]


def source_path(root, cmake_file, source):
    """The file a CMake file names as a source: named from its folder, or, in a .cmake part,
    from the folder of the file that includes it (a folder above)."""
    if os.path.isabs(source):
        return os.path.normpath(source)
    folder = os.path.dirname(os.path.abspath(cmake_file))
    first = os.path.normpath(os.path.join(folder, source))
    top = os.path.abspath(root)
    while not os.path.exists(os.path.join(folder, source)) and folder != top and \
            os.path.dirname(folder) != folder:
        folder = os.path.dirname(folder)
    path = os.path.normpath(os.path.join(folder, source))
    return path if os.path.exists(path) else first


def targets_and_links(root, cmake_files, is_test_source, room_of_path, sources_room=None):
    """Reads CMake files (CMakeLists.txt and .cmake parts), each given as (path, room).
    Returns ({target: room} of the libraries and programs they define, [(path, target,
    [(library, line number)])] of the links of their defining and linking commands, [(path,
    target, [(source file, line number)])] of the sources their defining commands and
    target_sources compile into a target). A program whose sources all pass is_test_source
    is a helper of the tests and defines no target of its room. A target belongs to the room
    of its CMake file, or, when sources_room is given, to the room sources_room(CMake file,
    sources) names for its sources (None: the CMake file's); a target defined in a file of
    no room belongs to the room room_of_path gives all its sources."""
    defined = {}
    links = []
    compiled = []
    for path, room in cmake_files:
        for command, arguments in cmake_commands(path, root):
            if not arguments or "$" in arguments[0][0]:
                continue
            target = arguments[0][0]
            words = [word for word, _ in arguments]
            if command in DEFINING:
                if "IMPORTED" in words or "ALIAS" in words:
                    continue
                sources = [source for source, _ in sources_of(command, arguments)]
                if command == "add_executable" and sources and all(is_test_source(s) for s in sources):
                    continue
                own = sources_room(path, sources) if sources_room else None
                if room is None and sources:
                    held = {room_of_path(source_path(root, path, s)) for s in sources}
                    own = held.pop() if len(held) == 1 else None
                defined[target] = own or room
            if command in DEFINING or command == "target_link_libraries":
                links.append((path, target, linked_libraries(command, arguments)))
            if command in DEFINING or command == "target_sources":
                compiled.append((path, target, [(source_path(root, path, source), line)
                                                 for source, line in sources_of(command, arguments)]))
    return defined, links, compiled


def links_between_rooms(defined, links):
    """Yields (CMake file, line number, from room, to room, target, linked library) for
    every link of a room's target to a library another room defines."""
    for path, target, libraries in links:
        source = defined.get(target)
        if source is None:
            continue  # a test, or a target defined outside the rooms
        for library, line in libraries:
            room = defined.get(library)
            if room is not None and room != source:
                yield (path, line, source, room, target, library)


def sources_between_rooms(defined, compiled, room_of_path):
    """Yields (CMake file, line number, target's room, source's room, target, source file)
    for every source of one room a CMake file compiles into another room's target."""
    for path, target, sources in compiled:
        into = defined.get(target)
        if into is None:
            continue  # a test, or a target defined outside the rooms
        for source, line in sources:
            room = room_of_path(source)
            if room is not None and room != into:
                yield (path, line, into, room, target, source)


def cmake_uses(root, cmake_files, is_test_source, room_of_path, sources_room=None):
    """Yields (CMake file, line number, from room, to room, kind, what is used) for every
    link of a room's target to a library another room defines ("link": "library into
    target"), and every source of one room compiled into another room's target ("source":
    "file into target", the file named from the clone), as the rooms' CMake files (read as
    targets_and_links reads them) say."""
    defined, links, compiled = targets_and_links(root, cmake_files, is_test_source,
                                                 room_of_path, sources_room)
    for path, number, source, target, name, library in links_between_rooms(defined, links):
        yield (path, number, source, target, "link", f"{library} into {name}")
    for path, number, into, source, name, file in sources_between_rooms(defined, compiled,
                                                                       room_of_path):
        relative = os.path.relpath(file, root).replace(os.sep, "/")
        yield (path, number, into, source, "source", f"{relative} into {name}")
