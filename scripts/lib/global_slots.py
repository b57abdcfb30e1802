"""The process-global slots of a clone's product code, counted per room against the figures
recorded in scripts/global-slots (scripts/check-top-layers reads them).

A slot is a static member function that hands out or takes in a process-wide object:
  - an accessor: "static X& shared()", "instance()", "sharedInstance()", "getInstance()",
    "current()", "sharedManager()", ... (no parameters);
  - a seam that puts an object into a global: "static void install...(one parameter)" or
    "static void set...(one parameter)";
  - a stored maker or opener handed out to be set: "static Maker& maker()",
    "static std::function<...>& playerMaker()", "static Opener& featureOpener()" (no
    parameters; a reference returned).
A static helper of more parameters ("static void setOpacity(QWidget*, double)") works on
what it is given and is none. Each slot is counted where it is declared; test code and the
programs' compositions (COMPOSITION), which make the objects and hand them down, are not
counted, nor are the slots PROCESS_WIDE names, which carry no wiring.
"""
import os
import re

# Slots that carry no wiring, each with why: what the whole process or one thread owns by
# nature (its logs, its command line, its exit-time clean-up, a thread's run loop and
# fiber), a stateless class object, and the class tables that classes fill themselves
# before main. No composition makes what they hold, so there is nothing to hand down; the
# count leaves them out. A slot enters this table only with its reason.
PROCESS_WIDE = {
    ("CorvBrivelDriver/host/HostLog.h", "shared()"):
        "the driver host's one log, to the journal, that every driver writes to",
    ("CrossPlatform/travex/lib/core_cpp/LogEngine.h", "Instance()"):
        "the core library's log engine, which the whole process writes to until exit",
    ("CrossPlatform/xlog/src/LogBuffer.h", "set_continuous_output(...)"):
        "the mode of the log library's one memory store, shared by every module build",
    ("Mac/Common/OtherAdditions/QBLogImpl.h", "sharedInstance()"):
        "the level log the whole process writes to",
    ("CrossPlatform/travex/lib/core_cpp/CommandLineParser.h", "Instance()"):
        "the process's own command line",
    ("CrossPlatform/vurov/Source/NamedMutex.cpp", "instance()"):
        "the semaphore sets this process joined, released by its exit handler",
    ("Platform/runloop/RunLoop.h", "current()"): "the run loop of the calling thread",
    ("Platform/runloop/RunLoop.h", "setMain(...)"): "the process's main thread's loop",
    ("Platform/runloop/StackFiber.h", "current()"): "the fiber the calling thread runs",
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
    ("Mac/PreferencePane/MousePages/MousePageCatalogue.h", "shared()"):
        "the constant table of the mouse pages, built from code on first use",
}

# Where a program composes its services: slots declared there are the composition's own.
COMPOSITION = ("Mac/Daemon/app/", "Mac/PreferencePane/host/")
# The figures file, relative to the clone.
FIGURES = "scripts/global-slots"

ACCESSOR = re.compile(r'\bstatic\b[^;(){}=]*?\b(shared\w*|[Gg]et[Ii]nstance|[Ii]nstance|current)'
                      r'\s*\(\s*\)')
SEAM = re.compile(r'\bstatic\s+(?:inline\s+)?void\s+((?:install|set)\w*)\s*\(')
# The name and empty parameters of a stored maker or opener; its declaration, from the end
# of the statement before, says whether it is a static that returns a reference.
HANDED_OUT = re.compile(r'&\s*(\w*(?:[Mm]aker|[Oo]pener))\s*\(\s*\)')
STATEMENT_END = re.compile(r'[;{}]')
LINE_COMMENT = re.compile(r'//[^\n]*')


def parameters(text, start):
    """The text between the parenthesis opened just before start and the one closing it."""
    depth, index = 1, start
    while index < len(text) and depth:
        depth += {"(": 1, ")": -1}.get(text[index], 0)
        index += 1
    return text[start:index - 1]


def parameter_count(listing):
    """How many parameters a parameter list names (commas inside <>, () and {} are no
    separators)."""
    flat = listing
    for pattern in (r'<[^<>]*>', r'\([^()]*\)', r'\{[^{}]*\}'):
        while re.search(pattern, flat):
            flat = re.sub(pattern, "", flat)
    return 0 if not flat.strip() or flat.strip() == "void" else flat.count(",") + 1


def slots_of(path):
    """(line number, name) of every slot a source declares."""
    with open(path, encoding="utf-8", errors="replace") as source:
        text = LINE_COMMENT.sub("", source.read())
    found = []
    for match in ACCESSOR.finditer(text):
        found.append((text.count("\n", 0, match.start()) + 1, match.group(1) + "()"))
    for match in SEAM.finditer(text):
        if parameter_count(parameters(text, match.end())) == 1:
            found.append((text.count("\n", 0, match.start()) + 1, match.group(1) + "(...)"))
    for match in HANDED_OUT.finditer(text):
        ends = [end.end() for end in STATEMENT_END.finditer(text, 0, match.start())]
        begin = ends[-1] if ends else 0
        declaration = text[begin:match.start()]
        static = re.search(r'\bstatic\b', declaration)
        if static and "=" not in declaration:
            found.append((text.count("\n", 0, begin + static.start()) + 1, match.group(1) + "()"))
    return sorted(found)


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
