#!/usr/bin/env python3
"""Checks the ground rules of the source tree (see CONTRIBUTING.md).

Include rules:
  - src/base includes only src/base, Qt Core, and standard C++, C and POSIX headers;
  - src/store includes only src/store and src/base (plus Qt Core, the standard headers and pugixml);
  - src/platform includes only src/platform and src/base;
  - a GUI-free file (src/base, src/store, and every file a CMakeLists adds to zbt_core or zbt_cli)
    includes no Qt header outside Qt Core and no file of ours that is not GUI-free itself.
Wording rule: the sources name the behaviour in their own words; no file under src/, tests/, bench/,
fuzz/ or scripts/ refers to the design papers by their document name or section numbers.

Exit status 0 when every rule holds; otherwise each breach is printed as "path:line: message".
"""

import glob
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")

# Rooms whose files may include only the listed rooms (quoted includes, written from src/).
ALLOWED_ROOMS = {
    "base": {"base"},
    "store": {"store", "base"},
    "platform": {"platform", "base"},
}
GUI_FREE_ROOMS = {"base", "store"}
GUI_FREE_TARGETS = ("zbt_core", "zbt_cli")

# C and POSIX headers a GUI-free helper may use; C++ standard headers have no extension.
POSIX_HEADERS = {
    "assert.h", "ctype.h", "dirent.h", "errno.h", "fcntl.h", "limits.h", "poll.h", "pwd.h", "signal.h",
    "stddef.h", "stdint.h", "stdio.h", "stdlib.h", "string.h", "time.h", "unistd.h",
}
STORE_EXTRA = {"pugixml.hpp", "sqlite3.h"}

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def qt_core_dir():
    if os.environ.get("ZBT_QTCORE_DIR"):
        return os.environ["ZBT_QTCORE_DIR"]
    try:
        headers = subprocess.run(["qtpaths6", "--query", "QT_INSTALL_HEADERS"], capture_output=True, text=True,
                                 check=True).stdout.strip()
        if os.path.isdir(os.path.join(headers, "QtCore")):
            return os.path.join(headers, "QtCore")
    except (OSError, subprocess.CalledProcessError):
        pass
    found = glob.glob("/usr/include/*/qt6/QtCore") + glob.glob("/usr/include/qt6/QtCore")
    if not found:
        sys.exit("check-rules: Qt Core headers not found (set ZBT_QTCORE_DIR)")
    return found[0]


def source_files():
    for dirpath, _, names in os.walk(SRC):
        for n in sorted(names):
            if n.endswith((".h", ".cpp", ".hpp")):
                yield os.path.relpath(os.path.join(dirpath, n), SRC)


def gui_free_files(all_files):
    """Files of GUI-free rooms plus those the CMakeLists feed into the GUI-free targets."""
    free = {f for f in all_files if f.split("/")[0] in GUI_FREE_ROOMS}
    block_re = re.compile(r"(?:target_sources|add_library)\(\s*(%s)\b(.*?)\)" % "|".join(GUI_FREE_TARGETS), re.S)
    for cmake in glob.glob(os.path.join(SRC, "**", "CMakeLists.txt"), recursive=True):
        folder = os.path.relpath(os.path.dirname(cmake), SRC)
        text = re.sub(r"#.*", "", open(cmake, encoding="utf-8").read())
        for m in block_re.finditer(text):
            for word in m.group(2).split():
                if word.endswith((".h", ".cpp")):
                    free.add(os.path.normpath(os.path.join(folder, word)) if folder != "." else word)
    return free


def is_qt_header(name):
    return name.startswith("Qt") and "/" in name or re.match(r"^Q[A-Z]\w*$", name) is not None


def qt_module_ok(name, core_dir):
    if "/" in name:
        module, _, header = name.partition("/")
        return module == "QtCore" and os.path.exists(os.path.join(core_dir, header))
    return os.path.exists(os.path.join(core_dir, name))


def check_includes(core_dir):
    errors = []
    files = sorted(source_files())
    free = gui_free_files(files)
    for rel in files:
        room = rel.split("/")[0]
        with open(os.path.join(SRC, rel), encoding="utf-8") as fh:
            for lineno, line in enumerate(fh, 1):
                m = INCLUDE_RE.match(line)
                if not m:
                    continue
                quoted, name = m.group(1) == '"', m.group(2)
                where = "src/%s:%d:" % (rel, lineno)
                if quoted:
                    target_room = name.split("/")[0] if "/" in name else room
                    target = name if "/" in name else os.path.join(room, name)
                    if room in ALLOWED_ROOMS and target_room not in ALLOWED_ROOMS[room]:
                        errors.append("%s src/%s may not include %s" % (where, room, name))
                    elif rel in free and os.path.exists(os.path.join(SRC, target)) and target not in free:
                        errors.append("%s GUI-free file includes %s, which is not GUI-free" % (where, name))
                    continue
                if is_qt_header(name):
                    if (rel in free or room in ALLOWED_ROOMS and room != "platform") and not qt_module_ok(
                            name, core_dir):
                        errors.append("%s GUI-free file includes <%s>, which is not part of Qt Core" % (where, name))
                    continue
                if room == "base" or room == "store":
                    std_ok = ("." not in name or name in POSIX_HEADERS or name.startswith("sys/")
                              or name.endswith("intrin.h"))  # the compiler's own vector intrinsics
                    if not std_ok and not (room == "store" and name in STORE_EXTRA):
                        errors.append("%s src/%s may not include <%s>" % (where, room, name))
    return errors


# Built without the literal words, so that this file passes its own check.
WORD_RE = re.compile(r"\bspe" + r"c(ification)?s?\b|\bParts?\s+[0-9]+\.[0-9]+", re.I)
WORD_DIRS = ("src", "tests", "bench", "fuzz", "scripts")


def check_words():
    errors = []
    for d in WORD_DIRS:
        for dirpath, _, names in os.walk(os.path.join(ROOT, d)):
            for n in sorted(names):
                path = os.path.join(dirpath, n)
                rel = os.path.relpath(path, ROOT)
                if WORD_RE.search(n):
                    errors.append("%s: file name refers to the design papers" % rel)
                try:
                    with open(path, encoding="utf-8") as fh:
                        for lineno, line in enumerate(fh, 1):
                            if WORD_RE.search(line):
                                errors.append("%s:%d: refers to the design papers; say it in our own words" %
                                              (rel, lineno))
                except UnicodeDecodeError:
                    pass
    return errors


def main():
    errors = check_includes(qt_core_dir()) + check_words()
    for e in errors:
        print(e)
    sys.stdout.flush()
    if errors:
        print("check-rules: %d breach(es) of the rules in CONTRIBUTING.md" % len(errors), file=sys.stderr)
        return 1
    print("check-rules: include and wording rules hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
