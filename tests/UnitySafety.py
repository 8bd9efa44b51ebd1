#!/usr/bin/env python3
"""Checks that the sources of each target stay apart when the build compiles them several to a unit.

A unit sees its sources one after the other, so wherever the unit boundaries fall, no two sources of a target may
define the same file-local name in one namespace (static functions and variables, names in an anonymous namespace,
namespace-scope constants, aliases and using-declarations that differ, macros left defined), and no source outside
tests/ may hold a using-directive at namespace scope, which every later source of its unit would see.

    UnitySafety.py ROOT MEMBERS...   MEMBERS: files (or folders of .txt files) listing a target's unity sources,
                                     one path a line, named after the target
    UnitySafety.py ROOT --sources NAME FILE...   one target's sources, named on the command line

Prints each fault and exits 1 if there is any.
"""
import os
import re
import sys

TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")
  | (?P<string>"(?:\\.|[^"\\\n])*")
  | (?P<char>'(?:\\.|[^'\\\n])+')
  | (?P<number>\.?[0-9](?:[0-9a-zA-Z_.']|[eEpP][+-])*)
  | (?P<name>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<punct>::|->|\.\.\.|.)
""", re.S | re.X)

SPECIFIERS = {"static", "inline", "constexpr", "consteval", "constinit", "const", "volatile", "thread_local",
              "extern", "mutable", "virtual", "explicit", "friend", "typename", "unsigned", "signed", "long", "short"}


def strip_preprocessor(text):
    """Returns the text with its directive lines blanked, and the macros it leaves defined."""
    lines = text.replace("\\\n", " \n").split("\n")
    macros = {}
    for i, line in enumerate(lines):
        m = re.match(r"\s*#\s*(\w+)\s*(\w*)(.*)", line)
        if not m:
            continue
        if m.group(1) == "define":
            macros[m.group(2)] = m.group(3).strip()
        elif m.group(1) == "undef":
            macros.pop(m.group(2), None)
        lines[i] = ""
    return "\n".join(lines), macros


def tokens(text):
    for m in TOKEN.finditer(text):
        kind = m.lastgroup if m.lastgroup != "delim" else "raw"
        if kind in ("space", "comment"):
            continue
        if kind in ("raw", "string"):
            yield '""'
        elif kind == "char":
            yield "''"
        else:
            yield m.group()


def skip_balanced(toks, i, open_, close):
    """toks[i] is open_: returns the index after its match."""
    depth = 0
    while i < len(toks):
        if toks[i] == open_:
            depth += 1
        elif toks[i] == close:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def without_attributes(stmt):
    out, i = [], 0
    while i < len(stmt):
        if stmt[i] == "[" and i + 1 < len(stmt) and stmt[i + 1] == "[":
            i = skip_balanced(stmt, i, "[", "]")
        elif stmt[i] in ("__attribute__", "alignas", "__declspec") and i + 1 < len(stmt) and stmt[i + 1] == "(":
            i = skip_balanced(stmt, i + 1, "(", ")")
        else:
            out.append(stmt[i])
            i += 1
    return out


def without_templates(stmt):
    while stmt[:1] == ["template"] and len(stmt) > 1 and stmt[1] == "<":
        stmt = stmt[skip_balanced(stmt, 1, "<", ">"):]
    return stmt


def first_at_top(stmt, wanted):
    """Index of the first token in wanted outside brackets (angle brackets too), or len(stmt)."""
    depth = 0
    for i, t in enumerate(stmt):
        if t in wanted and depth == 0:
            return i
        if t in "([<":
            depth += 1
        elif t in ")]>":
            depth = max(0, depth - 1)
    return len(stmt)


class Source:
    def __init__(self, path, shown):
        self.shown = shown
        self.names = {}  # (namespace, name) -> what it is
        self.directives = []  # namespaces a using-directive at namespace scope names
        with open(path, encoding="utf-8", errors="replace") as f:
            text, macros = strip_preprocessor(f.read())
        for name, body in macros.items():
            self.names[("#define", name)] = "macro " + body
        self.scan(list(tokens(text)))

    def add(self, namespace, name, what):
        self.names.setdefault(("::".join(namespace), name), what)

    def scan(self, toks):
        scopes = []  # per open brace at namespace level: namespace name ("" anonymous) or None (linkage block)
        stmt = []
        done = False  # the statement's declaration is already taken (a class or initializer body was skipped)
        parens = 0
        i = 0
        while i < len(toks):
            t = toks[i]
            if t in "([":
                parens += 1
            elif t in ")]":
                parens = max(0, parens - 1)
            if t == "{" and parens == 0:
                lead = [x for x in stmt if x != "inline"]
                if lead[:1] == ["namespace"]:
                    names = [x for x in lead[1:] if x != "::"] or [""]
                    for n in names:
                        scopes.append(n)
                    scopes.append(("close", len(names)))
                    stmt, done = [], False
                    i += 1
                    continue
                if lead == ["extern", '""']:
                    scopes.append(("close", 0))
                    stmt, done = [], False
                    i += 1
                    continue
                body_end = skip_balanced(toks, i, "{", "}")
                if not done:
                    self.declare(scopes, stmt, toks[i + 1:body_end - 1])
                function = not done and self.is_function(stmt)
                i = body_end
                if function:
                    stmt, done = [], False
                else:
                    done = True
                continue
            if t == "}" and parens == 0:
                while scopes and not isinstance(scopes[-1], tuple):
                    scopes.pop()
                if scopes:
                    _, count = scopes.pop()
                    del scopes[len(scopes) - count:]
                stmt, done = [], False
                i += 1
                continue
            if t == ";" and parens == 0:
                if not done:
                    self.declare(scopes, stmt, None)
                stmt, done = [], False
                i += 1
                continue
            stmt.append(t)
            i += 1

    @staticmethod
    def is_function(stmt):
        s = without_templates(without_attributes(stmt))
        return first_at_top(s, {"("}) < first_at_top(s, {"="}) and "(" in s

    def declare(self, scopes, stmt, body):
        namespace = [s for s in scopes if isinstance(s, str) and s]
        anonymous = any(s == "" for s in scopes if isinstance(s, str))
        s = without_templates(without_attributes(stmt))
        if not s or s[0] in ("static_assert", "extern", "friend", "template"):
            return
        if s[:2] == ["using", "namespace"]:
            self.directives.append(("::".join(namespace), " ".join(s[2:])))
            return
        if s[0] == "using":
            if "=" in s:  # an alias
                self.add(namespace, s[1], "alias of " + " ".join(s[s.index("=") + 1:]))
            else:  # a using-declaration
                self.add(namespace, s[-1], "using " + " ".join(s[1:]))
            return
        if s[0] == "namespace":  # a namespace alias
            if "=" in s:
                self.add(namespace, s[1], "namespace alias of " + " ".join(s[3:]))
            return
        if s[0] == "typedef":
            self.add(namespace, s[-1], "alias of " + " ".join(s[1:-1]))
            return
        local = anonymous or "static" in s
        kinds = {"struct", "class", "union", "enum"}
        if s[0] in kinds or (s[0] in SPECIFIERS and len(s) > 1 and s[1] in kinds):
            if body is None or not local:
                return  # a declaration only, or a class other sources may define too
            k = 1 if s[0] in kinds else 2
            if k < len(s) and s[k] in ("class", "struct"):
                k += 1
            names = [x for x in s[k:first_at_top(s, {":"})] if re.match(r"[A-Za-z_]", x)]
            if names:
                self.add(namespace, names[-1], "type")
            if s[0] == "enum" and s[1] not in ("class", "struct"):
                for j, x in enumerate(body):
                    if re.match(r"[A-Za-z_]\w*$", x) and (j == 0 or body[j - 1] == ","):
                        self.add(namespace, x, "enumerator")
            return
        paren = first_at_top(s, {"("})
        assign = first_at_top(s, {"=", "[", "{"})
        if paren < assign:  # a function (or a variable made with parentheses)
            head = s[:paren]
            if "operator" in head or len(head) < 2 or head[-2] == "::":
                return  # an operator, or a member or other namespace's function defined here
            if local:
                self.add(namespace, head[-1], "function" if self.is_function(stmt) else "variable")
            return
        head = s[:min(assign, len(s))]
        if len(head) < 2 or not re.match(r"[A-Za-z_]\w*$", head[-1]) or head[-2] == "::":
            return
        constant = "constexpr" in head or (
            "const" in head and ("*" not in head or head[-2] == "const") and "&" not in head)
        if local or (constant and "inline" not in head):
            self.add(namespace, head[-1], "variable")


def check(target, paths, root):
    faults = []
    seen = {}
    for path in paths:
        shown = os.path.relpath(path, root)
        source = Source(path, shown)
        if not shown.startswith("tests" + os.sep):
            for namespace, nominated in source.directives:
                faults.append(f"{target}: {shown} has 'using namespace {nominated}' at namespace scope "
                              f"({namespace or 'global'}), which later sources of its unit see")
        for key, what in source.names.items():
            if key in seen:
                other, other_what = seen[key]
                same_alias = what == other_what and not what.startswith(("function", "variable", "type", "enum"))
                if not same_alias:
                    namespace, name = key
                    named = (f"the macro {name}" if namespace == "#define"
                             else f"'{name}' in {namespace or 'the global namespace'}")
                    faults.append(f"{target}: {other} and {shown} both define {named} ({other_what}; {what})")
            else:
                seen[key] = (shown, what)
    return faults


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1])
    targets = []
    if argv[2] == "--sources":
        targets.append((argv[3], [os.path.join(root, p) for p in argv[4:]]))
    else:
        lists = []
        for arg in argv[2:]:
            lists += sorted(os.path.join(arg, n) for n in os.listdir(arg) if n.endswith(".txt")) \
                if os.path.isdir(arg) else [arg]
        for members in lists:
            with open(members) as f:
                paths = [line.strip() for line in f if line.strip()]
            targets.append((os.path.splitext(os.path.basename(members))[0], paths))
    faults = []
    for target, paths in targets:
        faults += check(target, paths, root)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(targets)} targets: no file-local name defined twice, no using-directive at namespace scope")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
