#!/usr/bin/env bash
# Opening a 48 MP (8000 x 6000) phone photo tagged Display P3, ours beside libvips, each in a fresh
# process as a person opens a photo:
#   ours:       ImageIOOpenBench opening the photo once (the file read, decoded into RGBA, its colours
#               turned into sRGB), the whole process's wall time, and the open alone as it reports it
#   vips:       `vips icc_transform PHOTO OUT.v srgb --embedded --intent perceptual`: the decode and the
#               conversion to sRGB (its own sRGB profile), written as a .v file on a tmpfs
#   vips copy:  `vips copy PHOTO OUT.v`, the decode alone, likewise
# and the untagged twin (the same scan without the profile) opened by ours and copied by vips.
#   scripts/bench-profiled-open.sh [--runs N] [--build DIR]
# Needs a Release build of ImageIOOpenBench (default build/release). Installs libvips-tools when
# there is no `vips` command. The photos are made once in .cache/bench. Runs alternate ours and
# vips; prints the median wall time of N runs (default 5) of each and the ratio ours / vips.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
build=$root/build/release
usage="usage: scripts/bench-profiled-open.sh [--runs N] [--build DIR]"
while (($#)); do
  case $1 in
    --runs) runs=${2:?}; shift 2 ;;
    --build) build=${2:?}; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }

bench=$build/Platform/ImageIO/bench/ImageIOOpenBench
[[ -x $bench ]] || {
  echo "bench-profiled-open.sh: $bench is missing (configure a Release build with Google Benchmark)" >&2; exit 1; }
if ! command -v vips >/dev/null; then
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends libvips-tools
fi

cache=$root/.cache/bench
tmp=/dev/shm
[[ -d $tmp && -w $tmp ]] || tmp=${TMPDIR:-/tmp}
work=$(mktemp -d "$tmp/tessel-profiled-open.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Makes the photos (once).
TESSEL_BENCH_DIR=$cache "$bench" --benchmark_list_tests=true >/dev/null
tagged=$cache/photo-8000x6000-display-p3.jpg
untagged=$cache/photo-8000x6000-untagged.jpg
[[ -f $tagged && -f $untagged ]] || { echo "bench-profiled-open.sh: the photos were not made in $cache" >&2; exit 1; }

BENCH=$bench TAGGED=$tagged UNTAGGED=$untagged WORK=$work RUNS=$runs CACHE=$cache python3 - <<'PY'
import json, os, statistics, subprocess, time

bench, work, runs = os.environ["BENCH"], os.environ["WORK"], int(os.environ["RUNS"])
env = dict(os.environ, TESSEL_BENCH_DIR=os.environ["CACHE"])
out = os.path.join(work, "out.v")

def wall(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    took = time.perf_counter() - start
    if os.path.exists(out):
        os.remove(out)
    return took * 1000

def ours(name):
    """The whole process's wall time, and the open's own (one open, the benchmark's figure)."""
    report = os.path.join(work, "ours.json")
    took = wall([bench, "--benchmark_filter=/" + name + "/", "--benchmark_min_time=0.01",
                 "--benchmark_format=json", "--benchmark_out=" + report])
    with open(report) as f:
        opened = json.load(f)["benchmarks"][0]["real_time"]
    return took, opened

series = {key: [] for key in ("ours p3", "ours p3 open", "vips p3", "ours untagged", "ours untagged open",
                              "vips copy p3", "vips copy untagged")}
tagged, untagged = os.environ["TAGGED"], os.environ["UNTAGGED"]
for _ in range(runs):
    took, opened = ours("display-p3")
    series["ours p3"].append(took)
    series["ours p3 open"].append(opened)
    series["vips p3"].append(wall(["vips", "icc_transform", tagged, out, "srgb", "--embedded", "--intent", "perceptual"]))
    series["vips copy p3"].append(wall(["vips", "copy", tagged, out]))
    took, opened = ours("untagged")
    series["ours untagged"].append(took)
    series["ours untagged open"].append(opened)
    series["vips copy untagged"].append(wall(["vips", "copy", untagged, out]))

m = {key: statistics.median(values) for key, values in series.items()}
cores = os.cpu_count()
load = os.getloadavg()[0]
print(f"{os.path.basename(tagged)}: 8000 x 6000, {os.path.getsize(tagged) / 1e6:.1f} MB; "
      f"median of {runs} runs each, ms wall; {cores} CPUs, load average {load:.1f} at the end")
print(f"{'photo':<12} {'ours (process)':>15} {'ours (open)':>12} {'vips icc_transform':>19} {'vips copy':>10} "
      f"{'ours/vips':>10}")
print(f"{'Display P3':<12} {m['ours p3']:>15.0f} {m['ours p3 open']:>12.0f} {m['vips p3']:>19.0f} "
      f"{m['vips copy p3']:>10.0f} {m['ours p3'] / m['vips p3']:>10.2f}")
print(f"{'untagged':<12} {m['ours untagged']:>15.0f} {m['ours untagged open']:>12.0f} {'':>19} "
      f"{m['vips copy untagged']:>10.0f} {m['ours untagged'] / m['vips copy untagged']:>10.2f}")
print("ours/vips: ours (process) over vips icc_transform for the Display P3 photo, over vips copy untagged")
PY
