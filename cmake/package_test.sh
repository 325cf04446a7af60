#!/usr/bin/env bash
# Builds the Debian package of a build folder, installs it with dpkg into an empty root, runs what it
# installed from there (brix -v, brix -c on the sample firmware, hwc-sim with its module, omx-decode, the
# CMake module), removes it and checks that nothing of it is left.
# Usage: package_test.sh BUILD_DIR REPOSITORY_ROOT
set -uo pipefail
build=$(realpath "$1")
root=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/brix_package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
report() { echo "FAIL: $*"; fail=1; }

# The package, made into a folder of this run's own.
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$work"/deb/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: cpack wrote no .deb"; exit 1; }
dpkg-deb -c "$deb" >"$work/contents.txt"
for f in ./usr/bin/brix ./usr/bin/hwc-sim ./usr/bin/omx-decode ./usr/lib/brix/hwcomposer.kr4410.so \
         ./usr/lib/brix/libsoftaudiodec.so ./usr/share/doc/brix/README.md ./usr/share/doc/brix/jobs/ps.md \
         ./usr/lib/cmake/Brix/BrixConfig.cmake; do
  grep -q " $f\( ->.*\)\?$" "$work/contents.txt" || report "the package lacks $f"
done

# An empty root with dpkg's own records, as on a machine that never had the package.
sys=$work/root
mkdir -p "$sys/var/lib/dpkg/info" "$sys/var/lib/dpkg/updates"
touch "$sys/var/lib/dpkg/status" "$sys/var/lib/dpkg/available"
dpkg=(dpkg --root="$sys" --force-not-root --force-depends --force-script-chrootless --log=/dev/null)
"${dpkg[@]}" -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; report "dpkg -i failed"; }

# The installed programs, run from the root.
usr=$sys/usr
"$usr/bin/brix" -v >"$work/v.txt" 2>&1
[ $? -eq 1 ] && grep -q '^Brix version' "$work/v.txt" || report "brix -v from the package: $(cat "$work/v.txt")"
fw=$root/examples/firmware
includes=()
for d in "$fw"/include "$fw"/tasks/* "$fw"/nvram "$fw"/custom; do includes+=(-I "$d"); done
gcc -E -nostdinc -x c -DBRIX_INFO_GEN "${includes[@]}" "$fw/brix_info.h" -o "$work/brix_info.i"
if "$usr/bin/brix" -c "$work/brix_info.i" "$root/examples/config/target.cfg" "$root/examples/config/pc.cfg" \
     "$work/firmware.db" "$work/firmware_enum.txt" >"$work/c.log" 2>&1; then
  [ -s "$work/firmware.db" ] && [ -s "$work/_firmware.db.check" ] && [ -s "$work/firmware_enum.txt" ] ||
    report "brix -c from the package wrote no information file"
else
  cat "$work/c.log"; report "brix -c from the package failed"
fi
"$usr/bin/hwc-sim" --frames 10 --png "$work/screen.png" >"$work/hwc.log" 2>&1 && [ -s "$work/screen.png" ] ||
  { cat "$work/hwc.log"; report "hwc-sim from the package did not load its module and compose"; }
"$usr/bin/omx-decode" "$root/examples/audio/chord.m4a" "$work/chord.wav" >"$work/omx.log" 2>&1 && [ -s "$work/chord.wav" ] ||
  { cat "$work/omx.log"; report "omx-decode from the package did not decode"; }
cat >"$work/project.cmake" <<EOF
list(APPEND CMAKE_PREFIX_PATH "$usr")
find_package(Brix REQUIRED)
if(NOT BRIX_EXECUTABLE STREQUAL "$usr/bin/brix")
  message(FATAL_ERROR "find_package(Brix) found \${BRIX_EXECUTABLE}")
endif()
EOF
mkdir -p "$work/project"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(p NONE)\ninclude(%s)\n' "$work/project.cmake" >"$work/project/CMakeLists.txt"
cmake -S "$work/project" -B "$work/project/build" >"$work/project.log" 2>&1 ||
  { cat "$work/project.log"; report "find_package(Brix) does not find the installed module and brix"; }

# Removal leaves nothing behind but dpkg's own records.
"${dpkg[@]}" --purge brix >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; report "dpkg --purge failed"; }
left=$(cd "$sys" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/lib/dpkg' ! -path './var/lib/dpkg/*')
[ -z "$left" ] || report "left after removal: $left"

[ $fail -eq 0 ] && echo "package: $(basename "$deb") installs, runs from its root and removes cleanly"
exit $fail
