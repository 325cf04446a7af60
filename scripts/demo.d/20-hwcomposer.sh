#!/usr/bin/env bash
# The composer module under the compositor simulator: 300 frames with an I420 video moving across
# the screen, a camera layer turned by 90 degrees and a pop-up that comes and goes; prints what
# hwc-sim measured and writes the last composed screen as a PNG.
# Usage: 20-hwcomposer.sh OUTDIR   (run from the repository root; HWC_SIM may name another hwc-sim)
set -euo pipefail
out="$1/hwcomposer"
sim="${HWC_SIM:-build/hwcomposer/hwc-sim}"
mkdir -p "$out"
does "runs the composer module under hwc-sim for 300 frames: moving video, turned camera, pop-up"
needs hwc-sim
"$sim" --frames 300 --format i420 --rotate --png "$out/screen.png" | tee "$out/hwc-sim.txt"
job "hwc-sim" "$out/screen.png" "$out/hwc-sim.txt"
value() { sed -n "s/^$1: //p" "$out/hwc-sim.txt"; }
result "$(value frames) frames, $(value 'overlay flips') overlay flips, $(value 'frames with a media or camera layer on OpenGL') media frames left to OpenGL, vsync $(value 'vsync interval' | cut -d, -f1); open the composed screen: $out/screen.png"
