"""The process-global slots of a clone's product code, counted per room against the figures
recorded in scripts/global-slots (scripts/check-top-layers reads them).

A slot is a static (or a function-local static) that hands out or takes in a process-wide
object:
  - an accessor: "static X& shared()", "instance()", "sharedInstance()", "getInstance()",
    "current()", "sharedManager()", ... (no parameters);
  - a static that hands out a writable reference to an object, whatever its name: a default
    object ("static Services& defaults()"), a stored maker or opener ("static Maker&
    maker()", "static std::function<...>& playerMaker()"); a constant table ("static const
    std::vector<Row>& rows()") and a number are none;
  - a function that hands out its writable function-local static of a holder a caller can
    swap for another (a smart pointer, a callable, a pointer, also through an alias):
    "std::shared_ptr<Launcher>& launcher() { static std::shared_ptr<Launcher> installed; ...}";
  - a seam that puts an object into a global: "static void install...(one parameter)",
    "static void set...(one parameter)" (or Install..., Set...), also one that hands back a token
    ("static std::shared_ptr<void> setProfileDelegate(ProfileDelegate)");
  - a seam of a process-wide list of observers: "static Observer observe...(callbacks
    only)", "static void post...(no object to post to)"; and beside a static delegate seam,
    a static of no parameters handing out a value (what the delegate gives).
A static helper of more parameters ("static void setOpacity(QWidget*, double)", "static void
postTo(Center&, bool)") works on what it is given, and a factory ("static std::unique_ptr<X>
make(...)") makes its object anew: neither is a slot. Each slot is counted where it is
declared; test code and the programs' compositions (COMPOSITION), which make the objects and
hand them down, are not counted, nor are the slots PROCESS_WIDE names, which carry no wiring.
"""
import os
import re

# Slots that carry no wiring, each with why: what the whole process or one thread owns by
# nature (its logs, its command line, its exit-time clean-up, a thread's run loop and
# fiber, the machine's steady clock), a stateless class object, and the class tables that
# classes fill themselves. No composition makes what they hold, so there is nothing to hand
# down; the count leaves them out. A slot enters this table only with its reason.
PROCESS_WIDE = {
    ("CorvBrivelDriver/host/HostLog.h", "shared()"):
        "the driver host's one log, to the journal, that every driver writes to",
    ("CrossPlatform/travex/lib/core_cpp/LogEngine.h", "Instance()"):
        "the core library's log engine, which the whole process writes to until exit",
    ("CrossPlatform/xlog/src/LogBuffer.h", "set_continuous_output(...)"):
        "the mode of the log library's one memory store, shared by every module build",
    ("CrossPlatform/xlog/src/LogBuffer.h", "g()"):
        "the state of the log library's one memory store and of its writer thread",
    ("CrossPlatform/vurov/Source/RuntimeLog.cpp", "sinkSlot()"):
        "where the device library's trace goes besides the log, one for the whole process",
    ("Mac/Common/OtherAdditions/QBLogImpl.h", "sharedInstance()"):
        "the level log the whole process writes to",
    ("CrossPlatform/GestureLibrary/GestureEngine.h", "SetLogLevel(...)"):
        "the trace level of the gesture library, one for the whole process",
    ("CrossPlatform/travex/lib/orsolo/src/LayerLog.h", "SetSink(...)"):
        "where the connection layer's log lines go (the suite's log unless one is set)",
    ("CrossPlatform/travex/lib/orsolo/src/LayerLog.h", "SetLevel(...)"):
        "the level of the connection layer's log, one for the whole process",
    ("CrossPlatform/travex/lib/core_cpp/CommandLineParser.h", "Instance()"):
        "the process's own command line",
    ("CrossPlatform/vurov/Source/NamedMutex.cpp", "instance()"):
        "the semaphore sets this process joined, released by its exit handler",
    ("Platform/runloop/RunLoop.h", "current()"): "the run loop of the calling thread",
    ("Platform/runloop/RunLoop.h", "setMain(...)"): "the process's main thread's loop",
    ("Platform/runloop/StackFiber.h", "current()"): "the fiber the calling thread runs",
    ("CrossPlatform/ssoutil/src/TimerClock.h", "steady()"):
        "the machine's steady clock, which holds no state of its own",
    ("Mac/Daemon/actions/ActionClassOf.h", "instance()"):
        "the class object of an action class: one per type, without state",
    ("Mac/Daemon/features/QBFeatureImplementationFactory.h", "sharedInstance()"):
        "the table of feature classes by id, filled by the classes before main",
    ("Mac/Daemon/gestures/QBGestureHandlerFactory.h", "sharedInstance()"):
        "the table of gesture handler classes by task id, filled before main",
    ("Mac/Daemon/plugins/BrowserPluginImplementationFactory.h", "sharedInstance()"):
        "the table of browser plug-in classes by id, filled before main",
    ("Mac/Daemon/plugins/InjectionPluginImplementationFactory.h", "sharedInstance()"):
        "the table of injection plug-in classes by id, filled before main",
    ("CrossPlatform/travex/lib/orsolo/src/Packet.h", "GetMap()"):
        "the table of packet classes by id, filled by the classes themselves",
    ("CrossPlatform/travex/lib/orsolo/src/Transaction.h", "GetMap()"):
        "the table of transaction classes by type, filled by the classes themselves",
    ("CrossPlatform/travex/lib/core_cpp/IoC.h", "ProcessContext()"):
        "the cross-computer core library's container of factories, which its users resolve "
        "their services from by type; one per process by the library's design",
    ("CrossPlatform/travex/lib/core_cpp/IoC.h", "CurrentContext()"):
        "the calling thread's scope of that container (the process's outside a scope)",
    ("CrossPlatform/vurov/Source/MacOS/MacOSAbstractionLayer.h", "SetAbstractionLayerImpl(...)"):
        "the process's one HID back end, whose buses and devices call it as their own members",
    ("CrossPlatform/vurov/Source/MacOS/MacOSAbstractionLayer.h", "impl()"):
        "the HID back end in force (the system's unless one was set)",
    ("Mac/PreferencePane/MousePages/MousePageCatalogue.h", "shared()"):
        "the constant table of the mouse pages, built from code on first use",
}

# Where a program composes its services: slots declared there are the composition's own.
COMPOSITION = ("Mac/Daemon/app/", "Mac/PreferencePane/host/")
# The figures file, relative to the clone.
FIGURES = "scripts/global-slots"

ACCESSOR = re.compile(r'\bstatic\b[^;(){}=]*?\b(shared\w*|[Gg]et[Ii]nstance|[Ii]nstance|current)'
                      r'\s*\(\s*\)')
# A seam that puts an object into a global, whatever it hands back (nothing, or a token that
# takes the object out again when released).
SEAM = re.compile(r'\bstatic\b[^;(){}=]*?\b((?:[Ii]nstall|[Ss]et)(?:[A-Z_]\w*)?)\s*\(')
# A function of no parameters that hands out a reference; its declaration, from the end of
# the statement before, says what it refers to and whether the function is a static.
HANDED_OUT = re.compile(r'&\s*(\w+)\s*\(\s*\)')
STATEMENT_END = re.compile(r'[;{}]')
# The body that follows a function's empty parameters.
BODY = re.compile(r'\s*(?:const\s*)?(?:noexcept\s*)?\{')
# A variable of the body that lives as long as the process and can be written.
WRITABLE_STATIC = re.compile(r'\bstatic\s+(?!const\b|constexpr\b)')
# A holder whose object a caller can swap for another: a smart pointer, a callable, a pointer.
REPLACEABLE = re.compile(r'^(?:std::)?(?:shared_ptr|unique_ptr|function)\s*<|\*$')
# A number (an atomic one too), not an object.
SCALAR = re.compile(r'^(?:std::atomic\s*<\s*)?(?:(?:un)?signed\s+)?(?:bool|char|short|int|long(?:\s+long)?|'
                    r'float|double|unsigned|(?:std::)?u?int\d+_t|(?:std::)?size_t|(?:std::)?ptrdiff_t)\s*>?$')
# A static that signs callbacks up to a process-wide list, and one that posts to that list.
OBSERVE = re.compile(r'\bstatic\b[^;(){}=]*?\b([Oo]bserve(?:[A-Z_]\w*)?)\s*\(')
POST = re.compile(r'\bstatic\s+(?:inline\s+)?void\s+([Pp]ost(?:[A-Z_]\w*)?)\s*\(')
# A static that sets the process's one delegate, and a static of no parameters that hands
# out a value (beside such a seam: what the delegate gives).
DELEGATE_SEAM = re.compile(r'\bstatic\b[^;(){}=]*?\b[Ss]et\w*Delegate\s*\(')
VALUE_READER = re.compile(r'\bstatic\s+(?!void\b|constexpr\b|const\b|std::unique_ptr\b)[^;(){}=&*]*?\b(\w+)'
                          r'\s*\(\s*\)')
LINE_COMMENT = re.compile(r'//[^\n]*')


def enclosed(text, start, opening="(", closing=")"):
    """The text between the bracket opened just before start and the one closing it."""
    depth, index = 1, start
    while index < len(text) and depth:
        depth += {opening: 1, closing: -1}.get(text[index], 0)
        index += 1
    return text[start:index - 1]


def flattened(listing):
    """The listing without what stands in <>, () and {}, brackets and all."""
    for pattern in (r'<[^<>]*>', r'\([^()]*\)', r'\{[^{}]*\}'):
        while re.search(pattern, listing):
            listing = re.sub(pattern, "", listing)
    return listing


def parameter_list(listing):
    """The parameters of a parameter list, each as written (commas inside <>, () and {} are
    no separators)."""
    found, depth, begin = [], 0, 0
    for index, character in enumerate(listing):
        depth += {"<": 1, "(": 1, "{": 1, ">": -1, ")": -1, "}": -1}.get(character, 0)
        if character == "," and depth == 0:
            found.append(listing[begin:index].strip())
            begin = index + 1
    found.append(listing[begin:].strip())
    return [] if found in ([""], ["void"]) else found


def parameter_count(listing):
    """How many parameters a parameter list names."""
    return len(parameter_list(listing))


def aliased(type_name, text):
    """The type a using-alias of the file names type_name for, or type_name itself."""
    alias = re.search(r'\busing\s+' + re.escape(type_name.split("::")[-1]) + r'\s*=\s*([^;]+);', text)
    return alias.group(1).strip() if alias else type_name


def is_callable(parameter, text):
    """Whether a parameter is a callback: a std::function, or a type the file names one."""
    words = flattened(re.sub(r'\bconst\b|&', " ", parameter)).split()
    return bool(words) and aliased(words[0], text).startswith("std::function")


def hands_over_an_object(parameter, text):
    """Whether a parameter hands the function an object to work on: a pointer, a smart
    pointer or a reference to what it may change (not a callback)."""
    if is_callable(parameter, text):
        return False
    flat = flattened(parameter)
    changeable = "&" in flat and not re.search(r'\bconst\b', flat)
    return "*" in flat or re.search(r'_ptr\b', flat) is not None or changeable


def return_type(declaration):
    """Where the type a declaration hands out begins in it (the text from the statement
    before up to the reference sign), and that type: what follows the last parenthesis or
    label outside template brackets (a macro's call, an access label)."""
    depth, begin = 0, 0
    for index, character in enumerate(declaration):
        depth += {"<": 1, ">": -1}.get(character, 0)
        neighbours = (declaration[index - 1:index], declaration[index + 1:index + 2])
        label = character == ":" and ":" not in neighbours
        if depth == 0 and (character == ")" or label):
            begin = index + 1
    begin += len(declaration[begin:]) - len(declaration[begin:].lstrip())
    return begin, declaration[begin:].rstrip()


def handed_out_references(text):
    """(offset, name) of each function of no parameters that hands out a writable reference
    to a process-wide object: a static that hands one out (static X& defaults()), or a
    function keeping a writable function-local static of a replaceable holder (a smart
    pointer, a callable, a pointer) that it hands out for callers to swap."""
    found = []
    for match in HANDED_OUT.finditer(text):
        ends = [end.end() for end in STATEMENT_END.finditer(text, 0, match.start())]
        begin = ends[-1] if ends else 0
        declaration = text[begin:match.start()]
        if "=" in declaration:
            continue
        start, kind = return_type(declaration)
        static = re.search(r'\bstatic\b', kind)
        named = re.sub(r'\b(?:static|inline|template\s*<[^<>]*>)\s*|\[\[[^\]]*\]\]\s*', "", kind).strip()
        if not named or re.search(r'\bconst\b', flattened(named)) or SCALAR.match(named):
            continue
        if static:
            found.append((begin + start + static.start(), match.group(1) + "()"))
            continue
        body = BODY.match(text, match.end())
        if (body and REPLACEABLE.search(aliased(named, text))
                and WRITABLE_STATIC.search(enclosed(text, body.end(), "{", "}"))):
            found.append((begin + start, match.group(1) + "()"))
    return found


def observer_seams(text):
    """(offset, name) of each static that signs callbacks up to a process-wide list
    (observe...(callbacks only)) or posts to it (void post...(no object to post to))."""
    found = []
    for match in OBSERVE.finditer(text):
        listed = parameter_list(enclosed(text, match.end()))
        if listed and all(is_callable(parameter, text) for parameter in listed):
            found.append((match.start(), match.group(1) + "(...)"))
    for match in POST.finditer(text):
        listed = parameter_list(enclosed(text, match.end()))
        if not any(hands_over_an_object(parameter, text) for parameter in listed):
            found.append((match.start(), match.group(1) + "(...)"))
    return found


def delegate_readers(text):
    """(offset, name) of each static of no parameters that hands out a value (not one made
    anew, as a factory's), in a file that declares a static delegate seam: what the
    process's delegate gives."""
    if not DELEGATE_SEAM.search(text):
        return []
    return [(match.start(), match.group(1) + "()") for match in VALUE_READER.finditer(text)]


def slots_of(path):
    """(line number, name) of every slot a source declares."""
    with open(path, encoding="utf-8", errors="replace") as source:
        text = LINE_COMMENT.sub("", source.read())
    found = [(match.start(), match.group(1) + "()") for match in ACCESSOR.finditer(text)]
    found += [(match.start(), match.group(1) + "(...)") for match in SEAM.finditer(text)
              if parameter_count(enclosed(text, match.end())) == 1]
    found += handed_out_references(text) + observer_seams(text) + delegate_readers(text)
    return sorted({(text.count("\n", 0, offset) + 1, name) for offset, name in found})


def is_process_wide(relative, name):
    """Whether a slot of a file (relative to the clone) is one of PROCESS_WIDE."""
    return (relative, name) in PROCESS_WIDE


def is_composition(relative):
    return relative.startswith(COMPOSITION)


def read_figures(root):
    """{room: recorded count} from the clone's figures file; a room it does not name may
    hold no slot."""
    figures = {}
    path = os.path.join(root, FIGURES)
    if not os.path.exists(path):
        return figures
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            line = line.split("#", 1)[0].strip()
            if line:
                room, count = line.rsplit(None, 1)
                figures[room] = int(count)
    return figures


def report_slots(root, slots):
    """Prints each room whose slots ([(room, path relative to the clone, line, name)])
    outnumber its recorded figure, with its slots, and returns how many rooms do."""
    figures = read_figures(root)
    rooms = sorted({room for room, _, _, _ in slots})
    risen = 0
    for room in rooms:
        held = [s for s in slots if s[0] == room]
        if len(held) <= figures.get(room, 0):
            continue
        risen += 1
        print(f"{room}: {len(held)} process-global slot(s), above the {figures.get(room, 0)} "
              f"recorded in {FIGURES}; hand the object down instead of adding a slot:")
        for _, relative, line, name in held:
            print(f"  {relative}:{line}: {name}")
    return risen
