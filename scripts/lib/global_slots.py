"""The process-global slots of a clone's product code, counted per room against the figures
recorded in scripts/global-slots (scripts/check-top-layers reads them).

A slot is a static (or a function-local static), or a free function, that hands out or
takes in a process-wide object:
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
make(...)") makes its object anew: neither is a slot.

A free function (declared at namespace scope, no member) is a seam by the same names:
  - "void install...(one parameter)" or "void set...(one parameter)" (or Install..., Set...)
    whose parameter is what it stores: a value, a constant reference, a callable, a smart
    pointer ("void install(Lookup)", "void setBrandDomains(BrandDomains)", "void
    set_retry_delay_percent(uint32_t)"); it hands back nothing, a token
    (std::shared_ptr<void>) or the one it replaces (a type the same as its parameter's:
    "Sink set_sink(Sink)");
  - such a function of no parameters ("void setDefaultTunables()"): handed nothing, it can
    only set what the process holds, so its body is not read;
  - "observe...(callbacks only)" and "void post...(no object to post to)", as the statics.
One that works on what it is handed is none, whether declared or defined inline in a header:
of more parameters ("void setCheckbox(QAbstractButton*, bool)", "void set_swid(Bytes&,
unsigned)", "void postChord(ActionInjector&, const KeyChord&)"), or of one that is a pointer
or an lvalue reference to what it may change ("void setUp(Widget*)", "void
setFrame(Frame&)"); so is one that hands back something it makes ("Bytes
set_passwd_request(Span)"). A free function is counted where it is declared: in a header
its declaration or inline definition, in a source its declaration only (its definition
there is of a function a header declares); one of an unnamed namespace is its file's own
helper, which no other file can reach, and a file's static function falls under the static
rules above.

A free function of no parameters that hands out a writable reference to an object
("Seams& seams()", "ApplicationIdentity& sharedApplicationIdentity()") is an accessor as
the statics' are, declared where the free seams are; a number and a constant stay out as
for the statics, and so does a lock ("std::mutex& logFileMutex()"), which no caller can
swap. One of no parameters named for putting the process's own back ("void
restoreSeams()", "void resetTunables()") is a seam as setDefaultTunables() is.

A global variable declared extern at namespace scope ("extern std::atomic<std::uint64_t>
MAXLINEBUF;", "extern CVurov& cdevio;", "extern TagSet* pgAllTags;") is a slot every file
that declares it can read and write; a constant ("extern const std::string kUrl;", "extern
const char* const kNames[];"), a function, a C linkage declaration, the environment
(environ) and an explicit instantiation ("extern template class ...") are none.

A default argument or default member initializer that calls an accessor counted here, or a
process-wide one that holds state ("ApplicationIdentity& identity =
sharedApplicationIdentity()", "Log& log = HostLog::shared()"), is a hidden default reading
a global: every caller that leaves it out is wired to the global. One calling a
process-wide accessor of no state of its own (PURE: "= TimerClock::steady()") hides
nothing.

Beside these, whatever its name: a static of no parameters handing out a pointer to a
writable object ("static RunLoop* main()", "static Wire* global()"; a factory's
"create()" and a constant "const char* name()" are none); a writable static data member
others can reach (in a public part: "public: static Wire* current_;"; a constant, a
constexpr and a thread_local one are none); a writable inline variable at namespace scope
("inline Wire* gWire = nullptr;"); and a seam named for the type of the one object it
keeps, static or free: "setWire(Wire*)", "installWire(std::shared_ptr<Wire>)",
"registerWire(Wire&)" or "registerWire(Wire*)" (a set seam handed a reference works on it:
"setFrame(Frame&)" is none).

Each slot is counted where it is declared; test code and the programs' compositions
(COMPOSITION), which make the objects and hand them down, are not counted, nor are the slots
PROCESS_WIDE names, which carry no wiring.

The reads of the PROCESS_WIDE accessors that hold state of the process (not PURE, not
THREAD_OWN: the main loop "RunLoop::main()", the cross-computer library's container
"IoC::ProcessContext()" and "IoC::CurrentContext()", the logs, the class tables) are
counted per room in product code outside the compositions, each call qualified by the
accessor's class or namespace; the figures file records them as "reads ROOM ACCESSOR
COUNT", and a room reading an accessor more often than recorded fails.
"""
import bisect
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
    ("Platform/log/PlatformLog.h", "setSink(...)"):
        "where the log lines of the platform layers without a log of their own go (standard "
        "error unless one is set), one for the whole process",
    ("Platform/input/Log.h", "setLogSink(...)"):
        "where the input layer's log lines go (standard error unless one is set)",
    ("Platform/hid/Log.h", "setLogSink(...)"):
        "where the HID layer's log lines go (standard error unless one is set)",
    ("Mac/Driver/Log.h", "setLogSink(...)"):
        "where the driver client's log lines go (standard error unless one is set)",
    ("Mac/Daemon/Utils/AgentLog.h", "setAgentLogLevel(...)"):
        "the level of the agent's log, one for the whole process",
    ("Mac/Daemon/Utils/AgentLog.h", "setAgentLogSink(...)"):
        "where the agent's log lines go (standard error unless one is set)",
    ("Mac/PaneLog/PaneLog.h", "setPaneLogSink(...)"):
        "where the settings window's log lines go besides the log library",
    ("Mac/Common/OtherAdditions/Trace.h", "setTraceSink(...)"):
        "where the common additions' trace lines go (the level log unless one is set)",
    ("CrossPlatform/plugin_manager/src/PluginLog.h", "setObserver(...)"):
        "who watches the plug-in host's log lines as the log library receives them",
    ("CrossPlatform/plugin_manager/src/PluginLog.h", "setSink(...)"):
        "where the plug-in host's log lines go besides its own log (standard error unless "
        "one is set)",
    ("CrossPlatform/xlog/src/xlog.h", "SetTraceOutput(...)"):
        "the outputs of the log library's build, one for the whole process",
    ("CrossPlatform/travex/src/TravexLog.h", "SetTraceListener(...)"):
        "who sees the cross-computer feature's trace lines as they are written",
    ("CrossPlatform/vurov/Source/RuntimeLog.h", "set_sink(...)"):
        "where the device library's trace goes besides the log (the seam of sinkSlot())",
    ("CrossPlatform/travex/lib/core_cpp/CommandLineParser.h", "Instance()"):
        "the process's own command line",
    ("CrossPlatform/vurov/Source/JobQueue.h", "thread_pool()"):
        "the device library's worker threads, where a continuation without an executor of "
        "its own runs: workers, not wiring",
    ("CrossPlatform/vurov/Source/NamedMutex.cpp", "instance()"):
        "the semaphore sets this process joined, released by its exit handler",
    ("Platform/runloop/RunLoop.h", "current()"): "the run loop of the calling thread",
    ("Platform/runloop/RunLoop.h", "setMain(...)"): "the process's main thread's loop",
    ("Platform/runloop/RunLoop.h", "main()"):
        "the process's main thread's loop, set by the program at start-up (its reads are "
        "counted: hand the loop down instead)",
    ("Platform/runloop/StackFiber.h", "current()"): "the fiber the calling thread runs",
    ("CrossPlatform/ssoutil/src/TimerClock.h", "steady()"):
        "the machine's steady clock, which holds no state of its own",
    ("Mac/Daemon/actions/ActionClassOf.h", "instance()"):
        "the class object of an action class: one per type, without state",
    ("CrossPlatform/travex/lib/orsolo/src/Packet.h", "GetMap()"):
        "the table of packet classes by id, filled by the classes themselves",
    ("CrossPlatform/travex/lib/orsolo/src/Transaction.h", "GetMap()"):
        "the table of transaction classes by type, filled by the classes themselves",
    ("CrossPlatform/travex/lib/core_cpp/IoC.h", "ProcessContext()"):
        "the cross-computer core library's container of factories, which its users resolve "
        "their services from by type; one per process by the library's design",
    ("CrossPlatform/travex/lib/core_cpp/IoC.h", "CurrentContext()"):
        "the calling thread's scope of that container (the process's outside a scope)",
    ("Mac/PreferencePane/MousePages/MousePageCatalogue.h", "shared()"):
        "the constant table of the mouse pages, built from code on first use",
    ("CorvBrivelDriver/ports/DriverLog.h", "silentLog()"):
        "the log that drops every line, of no state: the drivers' log when none is handed",
    **{("CrossPlatform/xlog/src/xlog.h", name):
           "a switch or level of the log library's build, read by every trace call of the process"
       for name in ("gEnableTracing", "gInitialized", "gTracingLevel", "gLogTagLevel",
                    "gFileLevel", "gTracingOutput", "gTagsAllDisabled", "gStartSettingsRead")},
    **{("CrossPlatform/xlog/src/XLogState.h", name):
           "the log library's own tag sets, open log file and process facts, which only the "
           "library touches"
       for name in ("pgAllTags", "pgTagsEnabled", "pgTagsDisabled", "fpLog", "g_pid",
                    "g_procname_full", "g_procname")},
    **{("CrossPlatform/GestureLibrary/Trace.h", name):
           "the gesture library's trace switch and level, one for the whole process"
       for name in ("gEnableTracing", "DEFAULT_TRACE_LEVEL")},
    ("CrossPlatform/vurov/Source/RuntimeLog.h", "g_sink_installed"):
        "whether the device library's trace sink (sinkSlot()) is set, read by every trace call",
}

# The process-wide slots that hold no state of their own (a stateless clock, log or class
# object, a constant table): a default reading one wires its caller to nothing.
PURE = {
    ("CorvBrivelDriver/ports/DriverLog.h", "silentLog()"),
    ("CrossPlatform/ssoutil/src/TimerClock.h", "steady()"),
    ("Mac/Daemon/actions/ActionClassOf.h", "instance()"),
    ("Mac/PreferencePane/MousePages/MousePageCatalogue.h", "shared()"),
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
# A lock, which no caller can swap for another.
LOCK = re.compile(r'^(?:std::)?(?:recursive_|shared_|timed_|recursive_timed_|shared_timed_)?mutex$')
LINE_COMMENT = re.compile(r'//[^\n]*')
# A free function's name that makes it a seam, as the statics' names.
FREE_SEAM = re.compile(r'\b((?:[Ii]nstall|[Ss]et|[Oo]bserve|[Pp]ost)(?:[A-Z_]\w*)?)\s*\(')
# A free function of no parameters that puts back what the process holds, named for it
# (a bare reset() is a member's word).
FREE_RESET = re.compile(r'\b((?:[Rr]estore|[Rr]eset)[A-Z_]\w*)\s*\(\s*\)')
# A declaration of a variable another file defines (not one of C linkage, not an explicit
# instantiation).
EXTERN = re.compile(r'\bextern\b(?!\s*")(?!\s*template\b)')
# The process's environment, which the system hands every program.
ENVIRONMENT = {"environ"}
# A default (of an argument or a member) that calls a function of no parameters.
DEFAULT_CALL = re.compile(r'(?<![=<>!+\-*/%&|^])=\s*((?:(?:\w+)?::)*(\w+))\s*\(\s*\)')
# What follows a function's parameters: the end of its declaration, or its body.
DECLARATION_END = re.compile(r'\s*(?:noexcept\b\s*)?([;{])')
# Files whose free functions are counted where they are defined as well as declared.
HEADER_ENDINGS = (".h", ".hpp", ".inl")
# What masked() reads past, the first that begins wins: a comment, a preprocessor line
# (continued by backslashes), a number (whose digit separators are no quotes), a raw
# string, a string or a character literal.
LEXEME = re.compile(r'(?P<comment>//[^\n]*|/\*.*?(?:\*/|\Z))'
                    r'|(?P<directive>^[ \t]*#(?:\\\n|[^\n])*)'
                    r'|(?P<number>\b\d[\w\'.]*)'
                    r'|(?P<raw>\b(?:u8|[uUL])?R"(?P<delimiter>[^()\\ \n]{0,16})\('
                    r'.*?\)(?P=delimiter)")'
                    r'|(?P<string>"(?:\\.|[^"\\\n])*")'
                    r'|(?P<character>\'(?:\\.|[^\'\\\n])*\')', re.DOTALL | re.MULTILINE)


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


def masked(text):
    """The text with its comments, preprocessor lines and the insides of its string and
    character literals blanked out, newlines kept: each offset and line stays where it was,
    and a brace or a name left is code."""
    def blank(match):
        chunk = match.group(0)
        if match.lastgroup == "number":
            return chunk
        if match.lastgroup in ("comment", "directive"):
            return re.sub(r'[^\n]', " ", chunk)
        return chunk[0] + re.sub(r'[^\n]', " ", chunk[1:-1]) + chunk[-1]
    return LEXEME.sub(blank, text)


def namespace_scopes(text):
    """(offset, at namespace scope, inside an unnamed namespace, innermost scope) after each
    ";", "{" and "}" of a masked text: whether what follows stands outside every class and
    function body, and what it stands in ("namespace", "unnamed", "class" or "body", a
    function's or an initializer's)."""
    scopes, opened, begin = [], [], 0
    for match in STATEMENT_END.finditer(text):
        if match.group(0) == "{":
            head = text[begin:match.start()]
            named = re.search(r'\bnamespace\s*([\w:]*)\s*(?:\[\[[^\]]*\]\]\s*)?$', head)
            if named:
                opened.append("unnamed" if not named.group(1) else "namespace")
            elif re.search(r'\bextern\s*"[^"]*"\s*$', head):
                opened.append("namespace")
            elif (re.search(r'\b(?:class|struct|union)\b[^;(){}=]*$', head)
                  and not re.search(r'\benum\s+(?:class|struct)\b', head)):
                opened.append("class")
            else:
                opened.append("body")
        elif match.group(0) == "}" and opened:
            opened.pop()
        outside = "body" not in opened and "class" not in opened
        scopes.append((match.end(), outside, "unnamed" in opened, opened[-1] if opened else "namespace"))
        begin = match.end()
    return scopes


def scope_at(scopes, ends, offset):
    """(statement begin, at namespace scope, inside an unnamed namespace, innermost scope) of
    what stands at offset, from namespace_scopes() and its offsets."""
    before = bisect.bisect_right(ends, offset)
    return scopes[before - 1] if before else (0, True, False, "namespace")


def hands_back_what_it_takes(head, parameter):
    """Whether a function whose declaration begins with head hands back the type of its one
    parameter (the one it replaces): a tail of head is that parameter without its name."""
    typed = " ".join(parameter.split("=", 1)[0].split())
    words = head.split()
    return any(re.fullmatch(re.escape(" ".join(words[index:])) + r'(?:\s*\b\w+)?', typed)
               for index in range(len(words)))


def works_on(parameter, text):
    """Whether a parameter hands a function what it works on: a pointer or an lvalue
    reference to what it may change, not a callback."""
    if is_callable(parameter, text):
        return False
    flat = flattened(parameter.split("=", 1)[0])
    refers = "*" in flat or re.search(r'(?<!&)&(?!&)', flat)
    return bool(refers) and not re.search(r'\bconst\b', flat)


def free_seams(text, header):
    """(offset, name) of each free function of a masked text that is a seam (see the
    docstring): declared at namespace scope outside an unnamed namespace, of no class and
    no file-static, and, in a source, only declared."""
    scopes = namespace_scopes(text)
    ends = [end for end, _, _, _ in scopes]
    found = []
    for match in FREE_SEAM.finditer(text):
        begin, outside, unnamed, _ = scope_at(scopes, ends, match.start())
        head = " ".join(text[begin:match.start()].split())
        if not outside or unnamed or re.search(r'\bstatic\b', head):
            continue
        listing = enclosed(text, match.end())
        after = DECLARATION_END.match(text, match.end() + len(listing) + 1)
        if not after or (after.group(1) == "{" and not header):
            continue
        name, listed = match.group(1), parameter_list(listing)
        void = re.search(r'(?:^|[\s\]])void$', head) is not None
        if name.lower().startswith("observe"):
            seam = bool(listed) and all(is_callable(parameter, text) for parameter in listed)
        elif name.lower().startswith("post"):
            seam = void and not any(hands_over_an_object(parameter, text) for parameter in listed)
        else:
            replaced = len(listed) == 1 and hands_back_what_it_takes(head, listed[0])
            token = re.search(r'\bstd::shared_ptr\s*<\s*void\s*>$', head)
            seam = ((void or replaced or token)
                    and (not listed or (len(listed) == 1 and not works_on(listed[0], text))))
        if seam:
            found.append((match.start(), name + "(...)"))
    return found


def free_accessors(text, header):
    """(offset, name) of each free function of no parameters of a masked text that hands out
    a writable reference to an object (not a constant, a number or a lock): declared at
    namespace scope outside an unnamed namespace, no file-static (the static rules read
    those), and, in a source, only declared."""
    scopes = namespace_scopes(text)
    ends = [end for end, _, _, _ in scopes]
    found = []
    for match in HANDED_OUT.finditer(text):
        begin, outside, unnamed, _ = scope_at(scopes, ends, match.start())
        declaration = text[begin:match.start()]
        if not outside or unnamed or re.search(r'\bstatic\b|=', declaration):
            continue
        after = DECLARATION_END.match(text, match.end())
        if not after or (after.group(1) == "{" and not header):
            continue
        start, kind = return_type(declaration)
        named = re.sub(r'\b(?:inline|extern|template\s*<[^<>]*>)\s*|\[\[[^\]]*\]\]\s*', "",
                       kind).strip()
        if (not named or re.search(r'\bconst(?:expr)?\b', flattened(named))
                or SCALAR.match(named) or LOCK.match(named)):
            continue
        found.append((begin + start, match.group(1) + "()"))
    return found


def free_resets(text, header):
    """(offset, name) of each free function of no parameters of a masked text that puts back
    what the process holds ("void restoreSeams()"), declared as free_accessors() reads."""
    scopes = namespace_scopes(text)
    ends = [end for end, _, _, _ in scopes]
    found = []
    for match in FREE_RESET.finditer(text):
        begin, outside, unnamed, _ = scope_at(scopes, ends, match.start())
        head = " ".join(text[begin:match.start()].split())
        if not outside or unnamed or re.search(r'\bstatic\b', head):
            continue
        after = DECLARATION_END.match(text, match.end())
        if not after or (after.group(1) == "{" and not header):
            continue
        if re.search(r'(?:^|[\s\]])void$', head):
            found.append((match.start(), match.group(1) + "(...)"))
    return found


def is_constant(kind):
    """Whether a declared type (template arguments and all) names an object that cannot be
    written: a const object, a constant pointer, a reference to a constant."""
    kind = flattened(kind)
    if "*" in kind:
        return re.search(r'\*\s*const\s*$', kind) is not None
    return re.search(r'\bconst(?:expr)?\b', kind) is not None


def extern_globals(text):
    """(offset, name) of each variable of a masked text declared extern at namespace scope
    outside an unnamed namespace that can be written: each declarator of the declaration
    (a pointer or reference to a function too), not a function, a constant or environ."""
    scopes = namespace_scopes(text)
    ends = [end for end, _, _, _ in scopes]
    found = []
    for match in EXTERN.finditer(text):
        _, outside, unnamed, _ = scope_at(scopes, ends, match.start())
        if not outside or unnamed:
            continue
        end = re.compile(r'[;{]').search(text, match.end())
        if not end or text[end.start()] != ";":
            continue
        statement = text[match.end():end.start()]
        statement = re.sub(r'\[\[[^\]]*\]\]|\b__attribute__\s*\(\((?:[^()]|\([^()]*\))*\)\)', " ",
                           statement)
        parts = parameter_list(statement)
        base = None
        for part in parts:
            part = part.split("=", 1)[0].strip()
            called = re.search(r'\(\s*[*&]+\s*(\w+)\s*\)', part)
            named = called or re.search(r'(\w+)\s*(?:\[[^\]]*\]\s*)*$', part)
            if not named:
                break  # a function's declaration, which ends in its parameters
            name = named.group(1)
            kind = part[:named.start(1)]
            if base is None:
                base = re.sub(r'[\s*&]+$', "", kind)
            else:
                kind = base + " " + kind
            if name in ENVIRONMENT or is_constant(kind):
                continue
            found.append((match.start(), name))
    return found


def hidden_defaults(path, readers):
    """(line number, name) of each default argument or default member initializer of a
    source that calls one of readers ({name of an accessor of no parameters: paths of the
    files that declare one}), qualified by a class or namespace such a file names or not
    qualified at all; the name is "= " and the call as written."""
    with open(path, encoding="utf-8", errors="replace") as source:
        code = source.read()
    if not any(match.group(2) in readers for match in DEFAULT_CALL.finditer(code)):
        return []
    code = masked(code)
    scopes = namespace_scopes(code)
    ends = [end for end, _, _, _ in scopes]
    found = set()
    for match in DEFAULT_CALL.finditer(code):
        called, name = match.group(1), match.group(2)
        if name not in readers:
            continue
        _, _, _, innermost = scope_at(scopes, ends, match.start())
        if innermost == "body":
            continue
        # Inside a parameter list when a parenthesis before it is still open (a braced
        # default before it closes its own scope again).
        in_parameters = code.count("(", 0, match.start()) > code.count(")", 0, match.start())
        if not in_parameters and innermost != "class":
            continue  # a variable's initializer, not a default
        qualifier = called.rsplit("::", 1)[0].rsplit("::", 1)[-1] if "::" in called else ""
        if qualifier and not any(declares(reader, qualifier) for reader in readers[name]):
            continue
        found.add((code.count("\n", 0, match.start()) + 1, "= " + called + "()"))
    return sorted(found)


_DECLARED_NAMES = {}


def declares(path, qualifier):
    """Whether a source names a class, struct or namespace qualifier."""
    if path not in _DECLARED_NAMES:
        with open(path, encoding="utf-8", errors="replace") as source:
            _DECLARED_NAMES[path] = set(re.findall(r'\b(?:class|struct|namespace)\s+(\w+)',
                                                   masked(source.read())))
    return qualifier in _DECLARED_NAMES[path]


def default_readers(declared):
    """{name: [paths]} of the accessors of no parameters ([(path, path relative to the clone,
    name)]) a default may not read: those counted, and the process-wide ones of state."""
    readers = {}
    for path, relative, name in declared:
        if name.endswith("()") and (relative, name) not in PURE:
            readers.setdefault(name[:-2], []).append(path)
    return readers


# A static of no parameters that hands out a pointer, whatever its name ("static RunLoop*
# main()", "static Wire* global()"): the object every caller reaches. A factory's name says
# it makes the object anew.
POINTER_ACCESSOR = re.compile(r'\bstatic\b([^;(){}=]*?)\*\s*(\w+)\s*\(\s*\)')
FACTORY = re.compile(r'^(?:[Cc]reate|[Mm]ake|[Nn]ew|[Cc]lone|[Bb]uild|[Cc]opy)')
# A seam named for the type of the one object it takes: "setWire(Wire*)", "registerWire(Wire&)",
# "installWire(std::shared_ptr<Wire>)"; it keeps what it is handed for the process.
TYPED_SEAM = re.compile(r'\b((?:[Ss]et|[Ii]nstall|[Rr]egister)_?([A-Z]\w*))\s*\(')
# A static data member or an inline variable: what stands before its end is no function.
STATIC_MEMBER = re.compile(r'\b(?:inline\s+)?static\b(?:\s+inline\b)?')
INLINE_VARIABLE = re.compile(r'\binline\b')
ACCESS_LABEL = re.compile(r'\b(public|private|protected)\s*:(?!:)')


def scoped_matches(text, pattern):
    """(match, statement begin, at namespace scope, inside an unnamed namespace, innermost
    scope) of each match of pattern in a masked text (namespace_scopes())."""
    scopes = namespace_scopes(text)
    ends = [end for end, _, _, _ in scopes]
    for match in pattern.finditer(text):
        yield (match, *scope_at(scopes, ends, match.start()))


def pointer_accessors(text):
    """(offset, name) of each static of no parameters handing out a pointer to a writable
    object, not one made anew."""
    return [(match.start(), match.group(2) + "()") for match in POINTER_ACCESSOR.finditer(text)
            if not re.search(r'\bconst(?:expr)?\b', flattened(match.group(1)))
            and not FACTORY.match(match.group(2))]


def names_its_type(suffix, parameter):
    """Whether a parameter's type, pointers, references and smart pointers taken off, is the
    type suffix names (a seam's name after set, install or register)."""
    words = re.sub(r'\b(?:const|std::|shared_ptr|unique_ptr|weak_ptr)\b|[<>*&]', " ",
                   parameter.split("=", 1)[0]).split()
    return bool(words) and words[0].split("::")[-1] == suffix


def typed_seams(text, header):
    """(offset, name) of each seam of a masked text named for the type of the one object it
    takes: a static of a class, or a free function declared at namespace scope outside an
    unnamed namespace (in a source, only declared)."""
    found = []
    for match, begin, outside, unnamed, innermost in scoped_matches(text, TYPED_SEAM):
        head = " ".join(text[begin:match.start()].split())
        if re.search(r'[.>]$|::$', head) or not re.search(r'\w$', head):
            continue  # a call, or no declaration
        static = re.search(r'\bstatic\b', head)
        if static and innermost != "class":
            continue  # a file's own helper
        if not static and (not outside or unnamed):
            continue
        listing = enclosed(text, match.end())
        after = DECLARATION_END.match(text, match.end() + len(listing) + 1)
        if not after or (after.group(1) == "{" and not header and not static):
            continue
        listed = parameter_list(listing)
        # A set or install seam keeps a pointer it is handed; one handed a reference works
        # on it ("setFrame(Frame&)"). A register seam keeps either.
        kept = match.group(1)[0] in "Rr" or not re.search(r'(?<!&)&(?!&)', flattened(listed[0] if listed else ""))
        if len(listed) == 1 and kept and names_its_type(match.group(2), listed[0]):
            found.append((match.start(), match.group(1) + "(...)"))
    return found


def is_shared_and_writable(kind):
    """Whether a variable of a declared type is one object of the process that can be
    written: not constant (constexpr makes a pointer constant too), not one per thread."""
    return not (is_constant(kind) or re.search(r'\b(?:constexpr|thread_local)\b', kind))


def declared_variable(text, start):
    """The name of the variable a declaration from start declares (up to its "=", "{" or
    ";"), and its type, or None when it declares a function."""
    end = re.compile(r'[;={]').search(text, start)
    if not end:
        return None
    declarator = text[start:end.start()]
    while re.search(r'<[^<>]*>', declarator):
        declarator = re.sub(r'<[^<>]*>', "", declarator)
    if "(" in declarator or ")" in declarator:
        return None
    named = re.search(r'(\w+)\s*(?:\[[^\]]*\]\s*)*$', declarator)
    if not named or re.fullmatch(r'\s*', declarator[:named.start()]):
        return None
    return named.group(1), declarator[:named.start()]


def static_members_and_inline_globals(text):
    """(offset, name) of each writable static data member of a class that others can reach
    (in a public part: a struct's by default), and each writable inline variable at namespace
    scope outside an unnamed namespace."""
    found = []
    for match, begin, _, _, innermost in scoped_matches(text, STATIC_MEMBER):
        if innermost != "class":
            continue
        declared = declared_variable(text, match.end())
        if not declared or not is_shared_and_writable(declared[1]) \
                or re.search(r'\b(?:using|typedef|friend)\b', declared[1]):
            continue
        opening = text.rfind("{", 0, begin)
        labels = ACCESS_LABEL.findall(text, opening if opening >= 0 else 0, match.start())
        head = text[max(0, text.rfind(";", 0, opening) + 1):opening] if opening >= 0 else ""
        public = labels[-1] == "public" if labels else re.search(r'\bstruct\b', head) is not None
        if public:
            found.append((match.start(), declared[0]))
    for match, _, outside, unnamed, innermost in scoped_matches(text, INLINE_VARIABLE):
        if not outside or unnamed or innermost == "class":
            continue
        declared = declared_variable(text, match.end())
        if declared and not re.search(r'\bstatic\b', declared[1]) and is_shared_and_writable(declared[1]) \
                and not re.search(r'\b(?:namespace|using)\b', declared[1]):
            found.append((match.start(), declared[0]))
    return found


def slots_of(path):
    """(line number, name) of every slot a source declares."""
    with open(path, encoding="utf-8", errors="replace") as source:
        original = source.read()
    text = LINE_COMMENT.sub("", original)
    found = [(match.start(), match.group(1) + "()") for match in ACCESSOR.finditer(text)]
    found += [(match.start(), match.group(1) + "(...)") for match in SEAM.finditer(text)
              if parameter_count(enclosed(text, match.end())) == 1]
    found += handed_out_references(text) + observer_seams(text) + delegate_readers(text)
    slots = {(text.count("\n", 0, offset) + 1, name) for offset, name in found}
    code = masked(original)
    header = path.endswith(HEADER_ENDINGS)
    free = (free_seams(code, header) + free_accessors(code, header) + free_resets(code, header)
            + extern_globals(code) + typed_seams(code, header) + pointer_accessors(code)
            + static_members_and_inline_globals(code))
    slots |= {(code.count("\n", 0, offset) + 1, name) for offset, name in free}
    return sorted(slots)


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
            if line and not line.startswith(READS + " "):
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


# The process-wide accessors that hand each thread its own (its run loop, its fiber): a
# read reaches what the calling thread runs on, nothing the process was wired with.
THREAD_OWN = {
    ("Platform/runloop/RunLoop.h", "current()"),
    ("Platform/runloop/StackFiber.h", "current()"),
}
# The lines of the figures file that record reads: "reads ROOM ACCESSOR COUNT".
READS = "reads"
DEFINITION_AFTER = re.compile(r'\s*(?:const\s*)?(?:noexcept\s*)?\{')


def enclosing_name(code, offset):
    """The innermost class, struct or namespace of a masked text named at offset, or None."""
    opened, begin = [], 0
    for match in STATEMENT_END.finditer(code, 0, offset):
        if match.group(0) == "{":
            named = re.search(r'\b(?:class|struct|namespace)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)'
                              r'[^;{}()]*$', code[begin:match.start()])
            opened.append(named.group(1) if named else None)
        elif match.group(0) == "}" and opened:
            opened.pop()
        begin = match.end()
    named = [name for name in opened if name]
    return named[-1] if named else None


def process_wide_accessors(root):
    """{qualified name ("RunLoop::main()"): path relative to the clone} of the accessors of
    no parameters PROCESS_WIDE names that hold state (not PURE: reading one of those wires
    the reader to nothing) of the process (not THREAD_OWN), each qualified by the class or namespace that declares it."""
    accessors = {}
    for relative, name in PROCESS_WIDE:
        path = os.path.join(root, relative)
        if (not name.endswith("()") or (relative, name) in PURE or (relative, name) in THREAD_OWN
                or not os.path.exists(path)):
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            code = masked(source.read())
        declared = re.search(r'\b' + re.escape(name[:-2]) + r'\s*\(', code)
        if declared:
            qualifier = enclosing_name(code, declared.start())
            accessors[(qualifier + "::" if qualifier else "") + name] = relative
    return accessors


def accessor_reads(path, accessors):
    """(line number, qualified name) of each call of one of accessors in a source (its
    definition is none)."""
    with open(path, encoding="utf-8", errors="replace") as source:
        original = source.read()
    if not any(name.split("::")[-1][:-2] in original for name in accessors):
        return []
    code = masked(original)
    found = []
    for qualified in accessors:
        pattern = re.compile(r"(?<!\w)" + re.escape(qualified[:-2]) + r'\s*\(\s*\)')
        for match in pattern.finditer(code):
            before = code[:match.start()].rstrip()
            if DEFINITION_AFTER.match(code, match.end()) and re.search(r'[\w*&>]$', before):
                continue
            found.append((code.count("\n", 0, match.start()) + 1, qualified))
    return found


def read_read_figures(root):
    """{(room, accessor): recorded count of reads} from the figures file."""
    figures = {}
    path = os.path.join(root, FIGURES)
    if not os.path.exists(path):
        return figures
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            words = line.split("#", 1)[0].split()
            if len(words) == 4 and words[0] == READS:
                figures[(words[1], words[2])] = int(words[3])
    return figures


def report_reads(root, reads):
    """Prints each room whose reads of a process-wide accessor ([(room, path relative to the
    clone, line, accessor)]) outnumber its recorded figure, with the reads, and returns how
    many (room, accessor) pairs do."""
    figures = read_read_figures(root)
    risen = 0
    for room, accessor in sorted({(room, accessor) for room, _, _, accessor in reads}):
        held = [r for r in reads if r[0] == room and r[3] == accessor]
        recorded = figures.get((room, accessor), 0)
        if len(held) <= recorded:
            continue
        risen += 1
        print(f"{room}: {len(held)} read(s) of {accessor}, above the {recorded} recorded in "
              f"{FIGURES}; hand the object down instead of reading it:")
        for _, relative, line, _ in held:
            print(f"  {relative}:{line}")
    return risen
