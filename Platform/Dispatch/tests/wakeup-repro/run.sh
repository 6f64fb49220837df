#!/usr/bin/env bash
# Builds lost_wakeup_driver against the dispatch sources of this tree, or with the global queue of
# another commit (./run.sh 0586e192^ for the pool whose idle workers shared one condition), and runs
# it under steer.py. Needs gdb and libc6-dbg (glibc's line tables), so CI does not run it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(git -C "$here" rev-parse --show-toplevel)
pool=${1:-}
out=$(mktemp -d /tmp/lost-wakeup.XXXXXX)
trap 'rm -rf "$out"' EXIT

includes=(-I"$tree/Platform")
sources=()
for source in "$tree"/Platform/Dispatch/*.cpp; do
    [[ -n $pool && $(basename "$source") == DispatchGlobalQueue.cpp ]] && continue
    sources+=("$source")
done
if [[ -n $pool ]]; then
    # The other commit's global queue, its header ahead of this tree's for every source.
    mkdir -p "$out/pool/Dispatch"
    git -C "$tree" show "$pool:Platform/Dispatch/DispatchGlobalQueue.h" >"$out/pool/Dispatch/DispatchGlobalQueue.h"
    git -C "$tree" show "$pool:Platform/Dispatch/DispatchGlobalQueue.cpp" >"$out/pool/DispatchGlobalQueue.cpp"
    includes=(-I"$out/pool" "${includes[@]}")
    sources+=("$out/pool/DispatchGlobalQueue.cpp")
fi
echo "building the driver with the global queue of ${pool:-this tree}"
g++ -std=c++20 -O1 -g -pthread "${includes[@]}" "${sources[@]}" "$here/lost_wakeup_driver.cpp" -ldl \
    -o "$out/lost_wakeup_driver"

# gdb handles the driver's stops at its prompt: its input stays open (and empty) until it quits.
cd "$out"
exec 3< <(sleep 600)
keeper=$!
status=0
timeout 120 gdb -q -nx -x "$here/steer.py" ./lost_wakeup_driver <&3 2>&1 | awk '
    /^Thread [0-9]+ ".*" stopped\.$/ { skipping = 1; next }   # each thread stopped for the stacks
    skipping { if ($0 == "") skipping = 0; next }
    /^\[New Thread|^\[Thread|^Using host libthread_db|^Reading symbols|^(Temporary b|B)reakpoint|^$/ { next }
    { sub(/^(\(gdb\) )+/, ""); print; fflush() }' || status=$?
kill "$keeper"
exit "$status"  # the driver's: 0 every block ran, 1 a block was left queued, 2 not steered
