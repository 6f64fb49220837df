#!/usr/bin/env bash
# The content side of the system, run for real: builds tessel_content and the fixture server,
# serves the built content fixture tree on a free loopback port, and runs `update`, `list` and
# `download st1` (unless st1 is installed already) on the sandbox root out/tessel-content (kept between runs, as a device keeps its
# store: each run's server has another port, and the update asks the new one at once). The server
# is stopped at the end, whatever happened. TESSEL_OUT_DIR names another folder than out/.
#   scripts/run-content-example.sh
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${TESSEL_OUT_DIR:-$root/out}
[[ $out == /* ]] || out=$PWD/$out
cd "$root"
scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tessel/ccache}
export CCACHE_BASEDIR=$root

# Configured once: the build reconfigures the tree itself when a CMakeLists.txt changes.
if [[ ! -f build/release/build.ninja ]] ||
  ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' build/release/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/release -j "$(nproc)" --target tessel_content tessel_fixture_server TesselContentFixtures

tree=$(sed -n 's/^TESSEL_CONTENT_FIXTURES_DIR:INTERNAL=//p' build/release/CMakeCache.txt)/content-tree
mkdir -p "$out"
log=$out/tessel-content-server.log
# The last run's log goes first: read before this server has written, it would give the old port.
rm -f "$log"
build/release/examples/tessel_fixture_server --port 0 "$tree" >"$log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 200); do
  [[ -s $log ]] && break
  sleep 0.05
done
url=$(head -n 1 "$log")
[[ $url == http://127.0.0.1:* ]] || { echo "the fixture server did not start" >&2; exit 1; }

program=build/release/examples/tessel_content
echo "== update";          "$program" --root "$out/tessel-content" --server "$url" update
echo "== list";            "$program" --root "$out/tessel-content" list | tee "$out/tessel-content-list.txt"
# A rerun finds st1 installed by the first: it is not fetched again.
if grep -qx 'st1 [^ ]* installed' "$out/tessel-content-list.txt"; then
  echo "== st1 is installed already (\`download st1\` fetches it again)"
else
  echo "== download st1";  "$program" --root "$out/tessel-content" --server "$url" download st1
fi
rm -f "$out/tessel-content-list.txt"
echo "== requests the server answered"
tail -n +2 "$log"
