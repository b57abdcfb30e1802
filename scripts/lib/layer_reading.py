"""What the layer checks (scripts/check-daemon-layers, scripts/check-top-layers) read of a
clone, as the build reads it: the includes of a source in every form the compiler resolves,
and the libraries the targets of a CMake file define and link."""
import os
import re

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_ENDINGS = (".cpp", ".h", ".hpp", ".cc", ".inl")
# The commands that define a library or a program.
DEFINING = {"corv_library", "corv_whole_library", "add_library", "add_executable"}
# Words of a link list that are no library.
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "SOURCES", "LIBS", "PUBLIC_LIBS",
                 "STATIC", "SHARED", "OBJECT", "MODULE", "debug", "optimized", "general"}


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


def includes_of(path):
    """Yields (line number, delimiter, included path) for every include of a source."""
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2)


def cmake_commands(path):
    """Yields (command name in lower case, [(argument, line number)]) for every top-level
    command of a CMake file: comments dropped, quotes taken off, lists split, the variables
    set in the file before expanded. The bodies of functions and macros are skipped: they
    run where they are called, with arguments this reading does not know."""
    with open(path, encoding="utf-8", errors="replace") as listing:
        text = listing.read()
    token = re.compile(r'"((?:[^"\\]|\\.)*)"|(#[^\n]*)|([()])|([^\s()"#]+)|(\s+)')
    variables = {}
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


def sources_of(command, words):
    """The sources a defining command names (corv_library's after SOURCES, the others' own)."""
    if command == "corv_library":
        named = words[words.index("SOURCES") + 1:] if "SOURCES" in words else []
    else:
        named = words[1:]
    return [w for w in named if w.endswith(SOURCE_ENDINGS)]


def targets_and_links(cmake_files, is_test_source, sources_room=None):
    """Reads CMake files, each given as (path, room). Returns ({target: room} of the
    libraries and programs they define, [(path, target, [(library, line number)])] of the
    links of their defining and linking commands). A program whose sources all pass
    is_test_source is a helper of the tests and defines no target of its room. A target
    belongs to the room of its CMake file, or, when sources_room is given, to the room
    sources_room(CMake file, sources) names for its sources (None: the CMake file's)."""
    defined = {}
    links = []
    for path, room in cmake_files:
        for command, arguments in cmake_commands(path):
            if not arguments or "$" in arguments[0][0]:
                continue
            target = arguments[0][0]
            words = [word for word, _ in arguments]
            if command in DEFINING:
                if "IMPORTED" in words or "ALIAS" in words:
                    continue
                sources = sources_of(command, words)
                if command == "add_executable" and sources and all(is_test_source(s) for s in sources):
                    continue
                own = sources_room(path, sources) if sources_room else None
                defined[target] = own or room
            if command in DEFINING or command == "target_link_libraries":
                links.append((path, target, linked_libraries(command, arguments)))
    return defined, links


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
