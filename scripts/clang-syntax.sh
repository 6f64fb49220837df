#!/usr/bin/env bash
# Compiles every source of a build tree's compile database with clang, syntax only, so that code
# g++ takes and clang rejects (a structured binding captured by a lambda, say) is found by the
# suite rather than by a contributor who builds with clang. Each entry's own command is used with
# clang in place of g++, less the two flags clang does not know; a precompiled header g++ made is
# read as the header it was made from. Prints one line, and each failing source with clang's
# errors; exit 1 when any source does not compile.
#   scripts/clang-syntax.sh [TREE]                    TREE defaults to build/release (configured)
#   scripts/clang-syntax.sh [TREE] --besides CLANGTREE  leaves out what the clang-built CLANGTREE
#                                                     compiled (scripts/test.sh: build/fuzz)
# CLANG_SYNTAX_JOBS compiles run at a time (default: the number of cores).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tree=build/release
besides=""
[[ $# -gt 0 && $1 != --besides ]] && { tree=$1; shift; }
if [[ $# -eq 2 && $1 == --besides && -s $2/compile_commands.json ]]; then
  besides=$2
elif [[ $# -ne 0 || ! -s $tree/compile_commands.json ]]; then
  echo "usage: scripts/clang-syntax.sh [TREE] [--besides CLANGTREE] (each a configured tree)" >&2
  exit 2
fi
headers=$(mktemp -d)
trap 'rm -rf "$headers"' EXIT

python3 - "$tree" "$headers" "${CLANG_SYNTAX_JOBS:-$(nproc)}" "$besides" <<'PY'
import concurrent.futures, hashlib, json, os, shlex, shutil, subprocess, sys

tree, headers, jobs, besides = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
gcc_only = {"-fno-gnu-unique", "-Wshadow=local"}

def header_copy(path):
    # clang refuses g++'s .gch beside a header it is asked to include; a copy with none beside it
    # is read as text.
    copy = os.path.join(headers, hashlib.sha1(path.encode()).hexdigest() + os.path.splitext(path)[1])
    if not os.path.exists(copy):
        shutil.copyfile(path, copy)
    return copy

def clang_command(entry):
    words = words_of(entry)
    compiler = "clang++" if words[0].endswith(("++", "c++")) else "clang"
    out, skip = [compiler, "-fsyntax-only"], False
    for i, word in enumerate(words[1:], 1):
        if skip:
            skip = False
        elif word in gcc_only:
            pass
        elif word == "-o":
            skip = True
        elif word == "-include" and words[i + 1].endswith(".hxx") and os.path.exists(words[i + 1] + ".gch"):
            out += ["-include", header_copy(words[i + 1])]
            skip = True
        else:
            out.append(word)
    return out

def words_of(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])

def compiled_in(clang_tree):
    # The sources whose objects the tree's last builds wrote (ninja's log names the objects).
    built = set()
    with open(os.path.join(clang_tree, ".ninja_log")) as log:
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 5:
                built.add(fields[3])
    sources = set()
    for entry in json.load(open(os.path.join(clang_tree, "compile_commands.json"))):
        words = words_of(entry)
        if "-o" in words and words[words.index("-o") + 1] in built:
            sources.add(os.path.realpath(os.path.join(entry["directory"], entry["file"])))
    return sources

def check(entry, command):
    done = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], done.returncode, done.stderr

entries = json.load(open(os.path.join(tree, "compile_commands.json")))
left_out = compiled_in(besides) if besides else set()
entries = [e for e in entries if os.path.realpath(os.path.join(e["directory"], e["file"])) not in left_out]
failed = []
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    commands = [clang_command(entry) for entry in entries]  # header copies made before the compiles
    for source, status, errors in pool.map(check, entries, commands):
        if status != 0:
            failed.append((source, errors))
for source, errors in sorted(failed):
    print(f"--- {os.path.relpath(source)} does not compile with clang:")
    print("\n".join(line for line in errors.splitlines() if " error: " in line or line.startswith("error:"))[:4000])
print(f"clang syntax check: {len(entries) - len(failed)} of {len(entries)} sources compile"
      + (f" ({len(left_out)} more compiled by {besides})" if besides else ""))
sys.exit(1 if failed else 0)
PY
