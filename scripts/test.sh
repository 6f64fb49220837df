#!/usr/bin/env bash
# The project's test command: installs what it needs, then builds and runs the whole suite twice,
# once optimised and once under AddressSanitizer + UndefinedBehaviorSanitizer, then runs the
# concurrency suites under ThreadSanitizer; the fuzz targets are built with clang beside them, and
# every other source is compiled by clang syntax only.
#   scripts/test.sh              all runs
#   scripts/test.sh release      the optimised run only
#   scripts/test.sh asan         the sanitizer run only
#   scripts/test.sh tsan         the ThreadSanitizer run of the concurrency suites (label tsan) only
# In the full run the sanitizer trees build while the optimised tests run (what is left of the
# ThreadSanitizer tree while the sanitizer tests run), on one budget of jobs. Builds log to
# build/<tree>-build.log. The run ends with a table of its phases, also in build/test-phases.log.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
which_runs=${1:-all}
case $which_runs in
  all | release | asan | tsan) ;;
  *) echo "usage: scripts/test.sh [release|asan|tsan]" >&2; exit 2 ;;
esac

# The compiler cache outlives the clone, so a fresh clone compiles from it: compile lines are made
# alike in every clone (paths relative to the checkout, none of the clone's paths in a -D value).
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tessel/ccache}
export CCACHE_BASEDIR=$root
# Room for all three trees several times over: their objects take some 0.1 GB optimised and
# 0.8 MB an instrumented object (about 0.9 GB a sanitizer tree), a quarter of that compressed.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# Each tree's last test timings, beside the cache, start a fresh tree's slowest tests first.
timings_dir=${TESSEL_TIMINGS_DIR:-$(dirname "$CCACHE_DIR")/ctest-timings}
mkdir -p "$CCACHE_DIR" "$timings_dir" build

# The job budget, from the peaks measured per compile: 0.60 GB optimised, 0.88 GB instrumented.
# Tests mostly wait on processes, sockets and displays, so CTest gets jobs of its own beside a
# build: a quarter of the cores stays for the tests' own work, the rest compiles.
cores=$(nproc)
available_mb=$(awk '/MemAvailable/ { print int($2 / 1024) }' /proc/meminfo)
jobs_within() { # cores, megabytes, megabytes a job
  local n=$(($2 / $3))
  n=$((n < $1 ? n : $1))
  echo $((n < 1 ? 1 : n))
}
test_jobs=$(jobs_within "$cores" "$available_mb" 512)
test_reserve_mb=$((test_jobs * 512))
release_jobs=$(jobs_within "$cores" "$available_mb" 600)
sanitizer_jobs=$(jobs_within "$cores" "$available_mb" 880)
beside_tests_jobs=$(jobs_within $((cores - (cores + 3) / 4)) $((available_mb - test_reserve_mb)) 880)

state=$(mktemp -d)
# The trees, the tests' scratch files and the builds some tests make take up to 30 GB (the sanitizer
# tree alone 16 GB: every test program links the instrumented libraries whole). A disk that fills up
# fails whatever writes next, in no telling order, so the run samples the space left under build/
# and its table says how low it went.
disk_needed_gb=32
free_kb() { df -Pk "$root/build" | awk 'NR == 2 { print $4 }'; }
watch_disk() { while true; do free_kb >>"$state/free-kb"; sleep 5; done; }
watch_disk >/dev/null 2>&1 &
disk_watcher=$!
trap 'kill "$disk_watcher" 2>/dev/null; rm -rf "$state"' EXIT
# The background builds run in a process group of their own (an interrupt reaches only the
# foreground), so an interrupted run ends them itself.
background_builds=""
interrupted() {
  [[ -z $background_builds ]] || kill -- "-$background_builds" 2>/dev/null || true
  exit 130
}
trap interrupted INT TERM
run_start=$(date +%s)

# phase NAME COMMAND...: runs one phase, records its start, end and outcome; answers its status.
phase() {
  local name=$1; shift
  local start status=0
  start=$(date +%s)
  "$@" || status=$?
  echo "$name $((start - run_start)) $(($(date +%s) - run_start)) $status" >>"$state/phases"
  echo "$status" >"$state/$name.done"
  [[ $status == 0 ]] || touch "$state/failed"
  return "$status"
}
failed() { [[ -e $state/failed ]]; }
wait_for_phase() {
  while [[ ! -e $state/$1.done ]]; do sleep 1; done
  [[ $(cat "$state/$1.done") == 0 ]]
}

prepare() {
  scripts/install-deps.sh
  export TESSEL_PHOTO_DIR=${TESSEL_PHOTO_DIR:-$root/.cache/photos}
  scripts/fetch-photos.sh >/dev/null
}

configure() {
  local tree=$1; shift
  cmake -S . -B "build/$tree" -G Ninja "$@" >"build/$tree-configure.log" 2>&1 || {
    tail -n 40 "build/$tree-configure.log" >&2
    return 1
  }
}

# build TREE JOBS [TARGET...]: logs to build/TREE-build.log, its tail printed if it fails. A build
# that fails is tried once more with two jobs: a compiler killed for memory then passes, while a
# real compile error fails again with its message at the end of the log.
build() {
  local tree=$1 jobs=$2; shift 2
  local log=build/$tree-build.log target_options=()
  for target in "$@"; do target_options+=(--target "$target"); done
  echo "=== $tree build, $jobs jobs (log: $log) ==="
  if ! CCACHE_STATSLOG=$root/build/$tree-ccache.log cmake --build "build/$tree" -j "$jobs" "${target_options[@]}" >"$log" 2>&1; then
    echo "=== the build of $tree failed with $jobs jobs; building again with 2 ===" >>"$log"
    if ! CCACHE_STATSLOG=$root/build/$tree-ccache.log cmake --build "build/$tree" -j 2 "${target_options[@]}" >>"$log" 2>&1; then
      echo "=== the build of $tree failed; the end of $log: ===" >&2
      tail -n 60 "$log" >&2
      return 1
    fi
  fi
}

configure_and_build() {
  local tree=$1 jobs=$2 target=$3; shift 3
  configure "$tree" "$@" && build "$tree" "$jobs" ${target:+"$target"}
}

# CTest starts the tests it timed longest first. A fresh tree takes its timings from the last run
# of the same tree (kept beside the compiler cache), else from the optimised tree here, whose order
# the sanitizer runs share, else from testing/ctest-first-costs.txt (the tests of 2 s and more in
# an optimised run), so that a first run on a new machine does not end on its slowest tests; its
# timings go back beside the cache after the run.
run_tests() {
  local tree=$1; shift
  local costs=Testing/Temporary/CTestCostData.txt status=0
  mkdir -p "build/$tree/Testing/Temporary"
  if [[ ! -s build/$tree/$costs ]]; then
    if [[ -s $timings_dir/$tree-CTestCostData.txt ]]; then
      cp "$timings_dir/$tree-CTestCostData.txt" "build/$tree/$costs"
    elif [[ -s build/release/$costs ]]; then
      cp build/release/$costs "build/$tree/$costs"
    else
      cp testing/ctest-first-costs.txt "build/$tree/$costs"
    fi
  fi
  echo "=== $tree tests, $test_jobs jobs ==="
  (cd "build/$tree" && ctest -j "$test_jobs" --output-on-failure --timeout 600 "$@") 2>&1 |
    tee "build/$tree-tests.log" || status=$?
  [[ -s build/$tree/$costs ]] && cp "build/$tree/$costs" "$timings_dir/$tree-CTestCostData.txt"
  return "$status"
}

release_configuration=(-DCMAKE_BUILD_TYPE=Release)
asan_configuration=(-DCMAKE_BUILD_TYPE=Debug -DTESSEL_SANITIZE=address -DTESSEL_BUILD_BENCHMARKS=OFF)
tsan_configuration=(-DCMAKE_BUILD_TYPE=Debug -DTESSEL_SANITIZE=thread -DTESSEL_BUILD_BENCHMARKS=OFF)
# GCC 12's sanitizer runtime mistakes a dynamic TLS block (the GL driver and GTK have them) that happens
# to start at one page offset for a block with an old glibc header, and reads the two words before it:
# the leak checker's tracer then dies at the exit of a test that passed ("Tracer caught signal 11").
# Without that interception the leak check still runs at the exit of every program.
asan_tests() {
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} run_tests asan
}
tsan_tests() {
  TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} run_tests tsan -L tsan
}

# clang beside g++, so the tree stays buildable with it, which no other run uses: the fuzz targets
# built as scripts/fuzz.sh builds them (build/fuzz), not run, then every other source of the
# optimised tree (tests, examples, benchmarks) compiled syntax only. Logs to build/fuzz-build.log.
fuzz_build() {
  echo "=== clang: the fuzz build, then the other sources syntax only, $1 jobs (log: build/fuzz-build.log) ==="
  { FUZZ_JOBS=$1 scripts/fuzz.sh --build-only &&
      CLANG_SYNTAX_JOBS=$1 scripts/clang-syntax.sh build/release --besides build/fuzz; } >build/fuzz-build.log 2>&1 || {
    echo "=== the clang build failed; the end of build/fuzz-build.log: ===" >&2
    tail -n 60 build/fuzz-build.log >&2
    return 1
  }
}

# The sanitizer trees one after the other, then the fuzz targets, beside the tests; none starts
# once a phase has failed.
sanitizer_builds() {
  failed || phase asan-build configure_and_build asan "$beside_tests_jobs" "" "${asan_configuration[@]}" || true
  failed || phase tsan-build configure_and_build tsan "$beside_tests_jobs" tessel_tsan_tests \
    "${tsan_configuration[@]}" || true
  touch "$state/asan-build.done" "$state/tsan-build.done"
  failed || phase fuzz-build fuzz_build "$beside_tests_jobs" || true
}

run_all() {
  phase release-build configure_and_build release "$release_jobs" "" "${release_configuration[@]}" || return 0
  set -m
  sanitizer_builds &
  background_builds=$!
  set +m
  phase release-tests run_tests release || true
  if ! failed && wait_for_phase asan-build && ! failed; then phase asan-tests asan_tests || true; fi
  if ! failed && wait_for_phase tsan-build; then phase tsan-tests tsan_tests || true; fi
  # The fuzz build may still be going.
  wait "$background_builds" || true
  background_builds=""
}

# The ten longest tests of a tree, from the times CTest printed.
longest_tests() {
  sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9]+\.[0-9]+) sec$/\2 \1/p' "$1" |
    sort -rn | awk 'NR <= 10 { printf "    %8.2f s  %s\n", $1, $2 }'
}

# What each failing test of a tree said about its failure, from CTest's log of the run: the lines of
# assertions, sanitizer reports and script failures (else its last lines), so that the end of a run
# shows why it failed as well as what failed.
failure_reasons() {
  local log=build/$1/Testing/Temporary/LastTest.log
  [[ -e $state/$1-tests.done && -s $log ]] || return 0
  awk -v tree="$1" '
    /^<end of output>$/ { inside = 0; next }
    inside { lines[++n] = $0; next }
    /^[0-9]+\/[0-9]+ Testing: / { name = $3; n = 0; next }
    /^Output:$/ { getline; inside = 1; next }
    /^Test Failed\.$/ {
      print "--- " tree ": " name
      shown = 0; assertion = 0
      for (i = 1; i <= n && shown < 40; ++i) {
        # An assertion runs from its "file:line: Failure" to the next line of the test framework
        # or of the log.
        if (lines[i] ~ /: Failure$/) assertion = 1
        else if (lines[i] ~ /^\[|^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] /) assertion = 0
        if (assertion || lines[i] ~ /ERROR|SUMMARY|runtime error|stuck|^line [0-9]+:|^ +#[0-9]+ /) {
          print "    " lines[i]; ++shown
        }
      }
      if (shown == 0) for (i = (n > 15 ? n - 14 : 1); i <= n; ++i) print "    " lines[i]
    }
  ' "$log"
}

print_table() {
  echo "=== phases (seconds from the start of the run) ==="
  printf '%-16s %7s %7s %7s  %s\n' phase start end wall outcome
  sort -n -k2 "$state/phases" | while read -r name start end status; do
    printf '%-16s %7d %7d %7d  %s\n' "$name" "$start" "$end" $((end - start)) \
      "$([[ $status == 0 ]] && echo passed || echo "FAILED ($status)")"
  done
  for tree in release asan tsan; do
    [[ -e $state/$tree-build.done && -e build/$tree-build.log ]] || continue
    local stats=build/$tree-ccache.log hits=0 misses=0
    if [[ -e $stats ]]; then
      hits=$(grep -cE '^(direct|preprocessed)_cache_hit$' "$stats" || true)
      misses=$(grep -cE '^cache_miss$' "$stats" || true)
    fi
    echo "$tree compiler cache: $hits hits, $misses misses" \
      "($(awk -v h="$hits" -v m="$misses" 'BEGIN { printf "%.1f", h + m ? 100 * h / (h + m) : 0 }') % hits)," \
      "$(grep -c 'warning:' "build/$tree-build.log" || true) warning lines in the build"
  done
  for tree in release asan tsan; do
    [[ -s build/$tree-tests.log ]] || continue
    echo "$tree: the ten longest tests"
    longest_tests "build/$tree-tests.log"
  done
  if failed; then
    echo "=== why the failing tests failed ==="
    for tree in release asan tsan; do failure_reasons "$tree"; done
  fi
  local least_gb
  least_gb=$(sort -n "$state/free-kb" 2>/dev/null | awk 'NR == 1 { printf "%.1f", $1 / 1048576 }')
  echo "least free disk under build/ during the run: $least_gb GB$(awk -v g="$least_gb" \
    'BEGIN { if (g < 1) print " (nearly full: tests that write may have failed for want of space)" }')"
  echo "total: $(($(date +%s) - run_start)) s"
}

rm -f build/{release,asan,tsan}-{tests,ccache}.log
if [[ $which_runs == all ]] && (($(free_kb) < disk_needed_gb * 1048576)); then
  echo "warning: $(awk -v k="$(free_kb)" 'BEGIN { printf "%.1f", k / 1048576 }') GB free under build/;" \
    "a whole run may need $disk_needed_gb GB" >&2
fi
phase deps-and-photos prepare || true
if ! failed; then
  case $which_runs in
    all) run_all ;;
    release) phase release-build configure_and_build release "$release_jobs" "" "${release_configuration[@]}" &&
      phase release-tests run_tests release ;;
    asan) phase asan-build configure_and_build asan "$sanitizer_jobs" "" "${asan_configuration[@]}" &&
      phase asan-tests asan_tests ;;
    tsan) phase tsan-build configure_and_build tsan "$sanitizer_jobs" tessel_tsan_tests "${tsan_configuration[@]}" &&
      phase tsan-tests tsan_tests ;;
  esac || true
fi
print_table | tee build/test-phases.log
if failed; then exit 1; fi
