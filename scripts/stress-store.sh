#!/usr/bin/env bash
# Editors with --server and tessel_content list, update and messages started together on one
# content root, for ROUNDS rounds (200 by default): after each the pack store must pass SQLite's
# integrity check and list every pack. The suite's TesselContentRootSharingTests runs the same
# rounds for about a minute; this runs as many as asked and stops at the first round that fails.
#   scripts/stress-store.sh [ROUNDS]
set -euo pipefail

rounds=${1:-200}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/stress-store.sh [ROUNDS]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tessel/ccache}
export CCACHE_BASEDIR=$root

# Configured once: the build reconfigures the tree itself when a CMakeLists.txt changes.
if [[ ! -f build/release/build.ninja ]] ||
  ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' build/release/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/release -j "$(nproc)" --target TesselContentRootSharingTests
TESSEL_STORE_STRESS_ROUNDS=$rounds build/release/examples/TesselContentRootSharingTests
