#!/usr/bin/env bash
# Gaussian blur, sigma 10, of a SIDE x SIDE RGBA picture: MESK's kernel
# (bench-filter's BM_GaussianKernelSigma10) beside `vips gaussblur` (Debian's
# libvips-tools, installed by hand), in interleaved rounds on the same
# machine; prints each time and the medians. vips is timed as a whole run
# over files in /dev/shm, and also less a plain `vips copy` of the same files
# (its reading and writing). Not part of `make test`.
#
#   bench/peers/gaussian_vs_vips.sh [BUILD_DIR]   (SIDE=8192 THREADS=8 ROUNDS=5)
set -euo pipefail
build=${1:-build}
side=${SIDE:-8192}
threads=${THREADS:-8}
rounds=${ROUNDS:-5}
command -v vips > /dev/null || { echo "vips is not installed (apt-get install libvips-tools)" >&2; exit 1; }
bench="$build/bench/bench-filter"
[ -x "$bench" ] || { echo "$bench is missing: configure with -DMESK_BUILD_BENCH=ON and build it" >&2; exit 1; }

tmp=$(mktemp -d /dev/shm/mesk-vips-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
vips gaussnoise "$tmp/noise.v" "$side" "$side" --mean 128 --sigma 40
vips cast "$tmp/noise.v" "$tmp/grey.v" uchar
vips bandjoin "$tmp/grey.v $tmp/grey.v $tmp/grey.v $tmp/grey.v" "$tmp/in.v"
rm -f "$tmp/noise.v" "$tmp/grey.v"

seconds() { python3 -c 'import sys, time; print(f"{time.time():.6f}")'; }
elapsed() {  # command...: wall seconds of one run
    local t0 t1
    t0=$(seconds)
    "$@" > /dev/null
    t1=$(seconds)
    python3 -c "print($t1 - $t0)"
}
ours() {
    "$bench" --benchmark_filter="^BM_GaussianKernelSigma10/$side/$threads/" --benchmark_min_time=1 \
        --benchmark_format=json 2> /dev/null |
        python3 -c 'import json, sys; print(json.load(sys.stdin)["benchmarks"][0]["real_time"] / 1000)'
}

vips_times=() copy_times=() our_times=()
for round in $(seq "$rounds"); do
    v=$(elapsed vips gaussblur "$tmp/in.v" "$tmp/out.v" 10 --vips-concurrency="$threads")
    c=$(elapsed vips copy "$tmp/in.v" "$tmp/copy.v" --vips-concurrency="$threads")
    o=$(ours)
    rm -f "$tmp/out.v" "$tmp/copy.v"
    echo "round $round: vips ${v}s, vips copy ${c}s, MESK ${o}s"
    vips_times+=("$v") copy_times+=("$c") our_times+=("$o")
done
python3 - "${vips_times[*]}" "${copy_times[*]}" "${our_times[*]}" <<'PY'
import statistics, sys
v, c, o = ([float(x) for x in a.split()] for a in sys.argv[1:4])
mv, mc, mo = statistics.median(v), statistics.median(c), statistics.median(o)
net = statistics.median([a - b for a, b in zip(v, c)])
print(f"medians: vips {mv:.3f}s (less its copy {net:.3f}s), MESK {mo:.3f}s")
print(f"MESK / vips = {mo / mv:.2f}; MESK / (vips less copy) = {mo / net:.2f}")
PY
