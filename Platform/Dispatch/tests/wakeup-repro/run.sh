#!/usr/bin/env bash
# Builds lost_wakeup_driver against the dispatch sources of this tree, or with the global queue of
# another commit (./run.sh 0586e192^ for the pool whose idle workers shared one condition), and runs
# it under steer.gdb. Needs gdb and libc6-dbg (glibc's line tables), so CI does not run it.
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

cd "$out"
gdb -q -batch -x "$here/steer.gdb" ./lost_wakeup_driver 2>&1 | grep -v '^\[New Thread\|^\[Thread .* exited\]$'
