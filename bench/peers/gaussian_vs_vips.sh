#!/usr/bin/env bash
# Gaussian blur, sigma 10, of a SIDE x SIDE RGBA picture: MESK's kernel
# (bench-filter's BM_GaussianKernelSigma10) beside vips gaussblur, each
# measured the same way inside its own process: the picture in memory, one
# untimed pass that takes the output memory fresh, then timed passes that
# reuse it; vips's mask widened to MESK's support (61 taps rather than its
# default 35). vips runs from bench/peers/vips_gaussblur.c, built here
# against Debian's libvips-dev. In interleaved rounds on the same machine;
# prints each time and the medians. Not part of `make test`.
#
#   bench/peers/gaussian_vs_vips.sh [BUILD_DIR]   (SIDE=8192 THREADS=8 ROUNDS=5 PASSES=5)
set -euo pipefail
build=${1:-build}
side=${SIDE:-8192}
threads=${THREADS:-8}
rounds=${ROUNDS:-5}
passes=${PASSES:-5}
pkg-config --exists vips || { echo "libvips-dev is not installed (apt-get install libvips-dev)" >&2; exit 1; }
bench="$build/bench/bench-filter"
[ -x "$bench" ] || { echo "$bench is missing: configure with -DMESK_BUILD_BENCH=ON and build it" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
here=$(cd "$(dirname "$0")" && pwd)
cc -O2 -o "$tmp/vips_gaussblur" "$here/vips_gaussblur.c" $(pkg-config --cflags --libs vips) -lm

theirs() { "$tmp/vips_gaussblur" "$side" "$threads" "$passes"; }
ours() {
    "$bench" --benchmark_filter="^BM_GaussianKernelSigma10/$side/$threads/" \
        --benchmark_repetitions="$passes" --benchmark_min_time=0.01 --benchmark_format=json 2> /dev/null |
        python3 -c 'import json, statistics, sys
runs = [b["real_time"] / 1000 for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"]
print(statistics.median(runs))'
}

vips_times=() our_times=()
for round in $(seq "$rounds"); do
    out=$(theirs)
    [ "$round" = 1 ] && echo "vips $(head -1 <<< "$out")"
    v=$(awk '/^median/ { print $2 }' <<< "$out")
    o=$(ours)
    echo "round $round: vips ${v}s, MESK ${o}s"
    vips_times+=("$v") our_times+=("$o")
done
python3 - "${vips_times[*]}" "${our_times[*]}" <<'PY'
import statistics, sys
v, o = ([float(x) for x in a.split()] for a in sys.argv[1:3])
mv, mo = statistics.median(v), statistics.median(o)
print(f"medians: vips {mv:.3f}s, MESK {mo:.3f}s; MESK / vips = {mo / mv:.2f}")
PY
