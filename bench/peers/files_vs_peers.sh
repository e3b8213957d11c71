#!/usr/bin/env bash
# The 4096 x 4096 x 10 document of bench-files beside its peers, in
# interleaved rounds on the same machine; prints each time and the medians:
# - native save beside `pigz -6 -p8` on the same pixel bytes (from a file in
#   /dev/shm, to /dev/null);
# - PSD open beside peers that read every layer of the same file too, as
#   MESK does: python3-psd-tools decoding each layer's pixels
#   (`layer.topil()` for every layer; Debian's python3-psd-tools, installed
#   by hand) and, when Debian's imagemagick is installed, `convert` reading
#   the file's whole image list (the merged image and each layer);
# - KRA save beside native save.
# Run it under a memory limit: the document alone is 640 MiB.
# Not part of `make test`.
#
#   bench/peers/files_vs_peers.sh [BUILD_DIR]   (ROUNDS=3)
set -euo pipefail
build=${1:-build}
rounds=${ROUNDS:-3}
command -v pigz > /dev/null || { echo "pigz is not installed (apt-get install pigz)" >&2; exit 1; }
/usr/bin/python3 -c 'import psd_tools' 2> /dev/null ||
    { echo "psd-tools is not installed (apt-get install python3-psd-tools)" >&2; exit 1; }
bench="$build/bench/bench-files"
[ -x "$bench" ] || { echo "$bench is missing: configure with -DMESK_BUILD_BENCH=ON and build it" >&2; exit 1; }

tmp=$(mktemp -d /dev/shm/mesk-files-XXXXXX)
trap 'rm -rf "$tmp"' EXIT

seconds() { python3 -c 'import time; print(f"{time.time():.6f}")'; }
elapsed() {  # command...: wall seconds of one run
    local t0 t1
    t0=$(seconds)
    "$@" > /dev/null
    t1=$(seconds)
    python3 -c "print($t1 - $t0)"
}
ours() {  # benchmark name: seconds of one run
    MESK_BENCH_KEEP="$tmp" "$bench" --benchmark_filter="^$1/" --benchmark_min_time=0.01 --benchmark_format=json \
        2> /dev/null | python3 -c 'import json, sys; b = json.load(sys.stdin)["benchmarks"][0]; print(b["real_time"] / 1000, b.get("peak_MiB", 0))'
}
pigz_run() { pigz -6 -p8 -c "$tmp/bench.raw" > /dev/null; }
psd_tools_run() {
    /usr/bin/python3 -c 'import sys
from psd_tools import PSDImage
psd = PSDImage.open(sys.argv[1])
layers = [layer.topil() for layer in psd.descendants() if layer.has_pixels()]
assert len(layers) == 10, len(layers)' "$tmp/bench.psd"
}
# Debian's ImageMagick (not a stand-in of the same name elsewhere on PATH).
magick=/usr/bin/convert
[ -x "$magick" ] && "$magick" -version 2> /dev/null | grep -q ImageMagick || magick=
magick_run() { "$magick" "$tmp/bench.psd" info:; }

native=() pigz_t=() kra=() psd=() psd_peak=() tools=() im=()
for round in $(seq "$rounds"); do
    read -r n _ <<< "$(ours BM_NativeSave)"
    p=$(elapsed pigz_run)
    read -r k _ <<< "$(ours BM_KraSave)"
    read -r o peak <<< "$(ours BM_PsdOpen)"
    t=$(elapsed psd_tools_run)
    i=0
    [ -n "$magick" ] && i=$(elapsed magick_run)
    echo "round $round: native save ${n}s, pigz ${p}s, KRA save ${k}s, PSD open ${o}s (peak ${peak} MiB)," \
         "psd-tools every layer ${t}s, ImageMagick every layer ${i}s"
    native+=("$n") pigz_t+=("$p") kra+=("$k") psd+=("$o") psd_peak+=("$peak") tools+=("$t") im+=("$i")
done
python3 - "${native[*]}" "${pigz_t[*]}" "${kra[*]}" "${psd[*]}" "${psd_peak[*]}" "${tools[*]}" "${im[*]}" <<'PY'
import statistics, sys
n, p, k, o, peak, t, i = ([float(x) for x in a.split()] for a in sys.argv[1:8])
m = statistics.median
print(f"medians: native save {m(n):.3f}s, pigz {m(p):.3f}s, KRA save {m(k):.3f}s, PSD open {m(o):.3f}s, "
      f"psd-tools {m(t):.3f}s" + (f", ImageMagick {m(i):.3f}s" if m(i) > 0 else ""))
print(f"native save / pigz = {m(n) / m(p):.2f}; KRA save / native save = {m(k) / m(n):.2f}; "
      f"PSD open / psd-tools every layer = {m(o) / m(t):.2f}"
      + (f"; PSD open / ImageMagick every layer = {m(o) / m(i):.2f}" if m(i) > 0 else "")
      + f"; PSD open peak = {m(peak):.0f} MiB = {m(peak) / 640:.2f} x the pixels")
PY
