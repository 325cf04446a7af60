#!/usr/bin/env bash
# Builds a small firmware project with find_package(Brix) on the sample firmware and checks that brix
# reruns exactly when one of a job's inputs changed: a second build runs nothing, touching one .ptr file
# reruns only -ps, touching one MMI identifier header only -src and -ap, one validation file only -l1v,
# and a new .ptr file (found by the directory walk) -ps again.
# Usage: brix_module_test.sh BRIX REPOSITORY_ROOT
set -uo pipefail
brix=$(realpath "$1")
root=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/brix_module.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
report() { echo "FAIL: $*"; fail=1; }

# The project: the sample firmware, its headers preprocessed as the firmware's build does.
src=$work/src
fw=$root/examples/firmware
mkdir -p "$src/ptr"
cp -a "$root/examples/config" "$fw/globals" "$fw/union_tags.un" "$fw/trace" "$fw/l1v" "$root/examples/mmi" "$src/"
includes=()
for d in "$fw"/include "$fw"/tasks/* "$fw"/nvram "$fw"/custom; do includes+=(-I "$d"); done
gcc -E -nostdinc -x c -DBRIX_INFO_GEN "${includes[@]}" "$fw/brix_info.h" -o "$src/brix_info.i"
customer=()
for d in "$fw"/include "$fw"/nvram "$fw"/custom "$fw"/customer; do customer+=(-I "$d"); done
gcc -E -nostdinc -x c -DCUSTOMER_INFO_GEN "${customer[@]}" "$fw/customer/customer_info.h" -o "$src/customer_info.i"
gcc -E -nostdinc -x c "${customer[@]}" "$fw/customer/mmi_app_info.h" -o "$src/mmi_app_info.i"
for h in "$fw"/traces/*_trace.h; do
  gcc -E -nostdinc -x c -DBRIX_TRACE_GEN -I "$fw/include" -I "$fw/traces" "$h" -o "$src/ptr/$(basename "$h" .h).ptr"
done
cat >"$src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(sample_firmware NONE)
find_package(Brix REQUIRED)
brix_c(info OUTPUT firmware.db ENUM firmware_enum.txt HEADER brix_info.i
  TARGET_CONFIG config/target.cfg PC_CONFIG config/pc.cfg VERSIONS "KR-EVB V1.2" "W26.50 MP1")
brix_ps(ps_traces OUTPUT firmware_ps.db INFO firmware.db DIRECTORY ptr HEADER include/PS_TRC.h)
brix_gv(globals OUTPUT firmware_gv.db INFO firmware.db DIRECTORY globals GV_C GV.c)
brix_un(union_tags OUTPUT firmware_un.db INFO firmware_gv.db TAGS union_tags.un)
brix_l1v(validations OUTPUT firmware_l1v.db INFO firmware.db DIRECTORY l1v)
brix_cm(customer OUTPUT custom.db INFO firmware.db HEADER customer_info.i ENUM custom_enum.txt)
brix_ap(applications OUTPUT mmi/mmi.db INFO custom.db HEADER mmi_app_info.i ENUM mmi_enum.txt
  PREFIX mmi_ MMI_SOURCE mmi)
brix_src(screen_ids HEADER screen_id_candidates.h MMI_DIRS mmi)
brix_rle(trace_rle OUTPUT cc_trace_rle.h TRACE trace/cc_trace.h)
brix_dump(json INFO firmware_un.db OUTPUT firmware_un.json)
EOF

cmake -S "$src" -B "$work/build" -DBrix_DIR="$root/cmake/brix" -DBRIX_EXECUTABLE="$brix" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; echo "FAIL: the project does not configure"; exit 1; }

# build EXPECTED...: builds and compares the brix jobs that ran (from the build's comment lines).
build() {
  local expected="$*" ran
  cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; report "the build failed"; return; }
  ran=$(sed -n 's/^\[ *[0-9]*%\] brix \(-[a-z0-9]*\) .*/\1/p' "$work/build.log" | sort | paste -sd' ' -)
  echo "$step: brix $ran"
  [ "$ran" = "$expected" ] || report "after $step: brix ran \"$ran\", expected \"$expected\""
}
step="the first build"; build "-ap -c -cm -dump -gv -l1v -ps -rle -src -un"
for f in firmware.db _firmware.db.check firmware_enum.txt firmware_ps.db include/PS_TRC.h GV.c \
         firmware_un.db screen_id_candidates.h cc_trace_rle.h firmware_un.json firmware_l1v.db custom.db \
         mmi/mmi.db mmi/_mmi.db.check mmi/mmi_SCR.dbg; do
  [ -s "$work/build/$f" ] || report "the first build did not write $f"
done
step="a second build"; build ""
sleep 1  # a touched file must be newer than the outputs on file systems of one-second times
step="touching one .ptr file"; touch "$src/ptr/$(ls "$src/ptr" | head -n 1)"; build "-ps"
step="touching one MMI identifier header"; touch "$(find "$src/mmi" -name '*Defs.h' | head -n 1)"; build "-ap -src"
step="touching one validation file"; touch "$(find "$src/l1v" -iname '*.l1v' | tail -n 1)"; build "-l1v"
step="touching a file -ps does not read"; touch "$src/ptr/notes.txt"; build ""
sleep 1
step="a new .ptr file"; cp "$src/ptr/$(ls "$src/ptr" | grep '\.ptr$' | head -n 1)" "$src/ptr/copy.PTR"; build "-ps"
step="touching the union tag file"; touch "$src/union_tags.un"; build "-dump -un"

[ $fail -eq 0 ] && echo "find_package(Brix): each job reran exactly when one of its inputs changed"
exit $fail
