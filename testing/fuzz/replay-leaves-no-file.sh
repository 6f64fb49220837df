#!/bin/sh
# Runs a fuzz target's replay (the program and its arguments) with TMPDIR pointed at a fresh
# folder, and fails when the replay fails or leaves a file behind: in that folder, or named after
# its process id in /tmp, where a target that ignores TMPDIR would put it.
set -u
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
TMPDIR="$scratch" "$@" &
pid=$!
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "the replay failed with status $status"; exit 1; }
left=$(ls -A "$scratch")
[ -z "$left" ] || { echo "left in TMPDIR: $left"; exit 1; }
for file in /tmp/*"$pid"*; do
    [ -e "$file" ] || continue
    echo "left in /tmp: $file"
    exit 1
done
exit 0
