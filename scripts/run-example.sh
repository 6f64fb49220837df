#!/usr/bin/env bash
# The project's main job: builds the example host program tessel_editor and opens the editor on a
# real photograph, headless, playing examples/scripts/adjust.txt (examples/scripts/tablet/adjust.txt
# with --device tablet): the adjust tool opened, brightness and contrast raised, applied, Done.
# Writes a screenshot after each step into out/screenshots/<script>/ (emptied first) and the edited
# photo to out/astronaut-edited.png. A script path is taken as the shell gives it (relative to the
# folder the command runs in). Other scripts: --script examples/scripts/sharpness.txt ... With --device
# tablet a script of examples/scripts/ that has a twin in examples/scripts/tablet/ is played from it.
#   scripts/run-example.sh [--script FILE] [--photo NAME] [--device phone|tablet]
#   scripts/run-example.sh --store        # the pack store against a loopback content service
#   scripts/run-example.sh --qop-apply [qop_apply's arguments]   # the imaging library alone
# TESSEL_OUT_DIR names another folder than out/ for everything written (the tests use it).
set -euo pipefail

usage="usage: scripts/run-example.sh [--script FILE] [--photo NAME] [--device phone|tablet] | --store | --qop-apply [ARGS...]"
refuse() {
  echo "run-example.sh: $1" >&2
  echo "$usage" >&2
  exit 2
}

caller=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)

mode=editor
script=""
photo=astronaut.png
device=phone
if [[ ${1:-} == --qop-apply ]]; then
  mode=qop-apply
  shift
else
  while [[ $# -gt 0 ]]; do
    case $1 in
      --script | --photo | --device)
        [[ $# -ge 2 && -n $2 ]] || refuse "$1 needs a value"
        case $1 in
          --script) script=$2 ;;
          --photo) photo=$2 ;;
          --device) device=$2 ;;
        esac
        shift 2
        ;;
      --store) mode=store; shift ;;
      -h | --help) echo "$usage"; exit 0 ;;
      *) refuse "unknown option \"$1\"" ;;
    esac
  done
  [[ $device == phone || $device == tablet ]] || refuse "--device is phone or tablet, not \"$device\""
  if [[ $mode == store && ( -n $script || $device != phone ) ]]; then
    refuse "--store plays examples/scripts/store.txt on the phone: no --script or --device with it"
  fi
  if [[ -n $script ]]; then
    [[ $script == /* ]] || script=$caller/$script
    [[ -f $script ]] || refuse "no script file $script"
    # A script whose points are the phone's alone (its header says "# Phone only") has no tablet twin.
    if [[ $device == tablet ]] && sed -n '/^[^#]/q;p' "$script" | grep -q '^# Phone only'; then
      refuse "$(basename "$script") is written for the phone only: its points miss on the tablet"
    fi
    # One of examples/scripts/ with a tablet twin is played from the twin, whose points are the
    # tablet's; a script of the person's own is played as it is.
    twin=$root/examples/scripts/tablet/$(basename "$script")
    if [[ $device == tablet && $(cd "$(dirname "$script")" && pwd -P) == "$(cd "$root/examples/scripts" && pwd -P)" && -f $twin ]]; then
      echo "run-example.sh: on the tablet $(basename "$script") is played from examples/scripts/tablet/"
      script=$twin
    fi
  elif [[ $mode == store ]]; then
    script=$root/examples/scripts/store.txt
  elif [[ $device == tablet ]]; then
    script=$root/examples/scripts/tablet/adjust.txt
  else
    script=$root/examples/scripts/adjust.txt
  fi
fi

out=${TESSEL_OUT_DIR:-$root/out}
[[ $out == /* ]] || out=$caller/$out
# A path as the person can find it from where the command ran.
shown() {
  if [[ $caller == "$root" && $1 == "$root/"* ]]; then echo "${1#"$root/"}"; else echo "$1"; fi
}

cd "$root"
scripts/install-deps.sh
photos=$(TESSEL_PHOTO_DIR=${TESSEL_PHOTO_DIR:-$root/.cache/photos} scripts/fetch-photos.sh)
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tessel/ccache}
export CCACHE_BASEDIR=$root

# Configured once: the build reconfigures the tree itself when a CMakeLists.txt changes.
if [[ ! -f build/release/build.ninja ]] ||
  ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' build/release/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
mkdir -p "$out"

if [[ $mode == qop-apply ]]; then
  cmake --build build/release -j "$(nproc)" --target qop_apply
  operation=${1:-sepia}
  shift || true
  output=$out/astronaut-$operation.png
  build/release/examples/qop_apply "$photos/astronaut.png" "$output" "$operation" "$@"
  [[ $operation == --help ]] || echo "Wrote $(shown "$output")"
  exit 0
fi

if [[ ! -f $photos/$photo ]]; then
  echo "run-example.sh: no photo $photo in $photos (one of: $(ls "$photos" | tr '\n' ' '))" >&2
  exit 2
fi

editor_options=()
if [[ $mode == store ]]; then
  cmake --build build/release -j "$(nproc)" --target tessel_editor tessel_fixture_server TesselContentFixtures
  tree=$(sed -n 's/^TESSEL_CONTENT_FIXTURES_DIR:INTERNAL=//p' build/release/CMakeCache.txt)/store-tree
  # A new content root each run: Harbour is not downloaded yet, as store.txt expects.
  work=$(mktemp -d)
  build/release/examples/tessel_fixture_server --port 0 "$tree" >"$work/server.log" &
  server=$!
  trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
  for _ in $(seq 200); do
    [[ -s $work/server.log ]] && break
    sleep 0.05
  done
  url=$(head -n 1 "$work/server.log")
  [[ $url == http://127.0.0.1:* ]] || { echo "run-example.sh: the fixture server did not start" >&2; exit 1; }
  editor_options=(--content-root "$work/content" --server "$url")
  output=$out/store.png
  shots=$out/screenshots/store
else
  cmake --build build/release -j "$(nproc)" --target tessel_editor
  # The editor's content store, packs and settings in out/ rather than the person's data folder.
  editor_options=(--content-root "$out/content")
  output=$out/${photo%.*}-edited.png
  name=$(basename "$script" .txt)
  shots=$out/screenshots/$name$([[ $device == tablet ]] && echo -tablet || true)
fi

# Each run's screenshots alone in their folder; no earlier photo taken for this run's.
rm -rf "$shots"
rm -f "$output"
build/release/examples/tessel_editor --headless --device "$device" --script "$script" "${editor_options[@]}" \
  --screenshots "$shots" --output "$output" "$photos/$photo"
if [[ -f $output ]]; then echo "Wrote $(shown "$output") and the screenshots in $(shown "$shots")/"; fi
