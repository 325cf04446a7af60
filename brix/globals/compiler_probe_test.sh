#!/usr/bin/env bash
# Proof against the compiler: with a target description of gcc's -m32 layout, every record that
# `brix -gv` writes is followed from gvTBL (table index, flag, path list, offset) as the viewer does,
# on live data, and must reach the address and size that gcc gives the same C expression.
# Usage: compiler_probe_test.sh BRIX SOURCE_DIR
set -euo pipefail
brix=$1; src=$2
data=$src/brix/globals/testdata
fw=$src/examples/firmware
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
echo 'int main(void) { return 0; }' >"$work/m32.c"
if ! gcc -m32 "$work/m32.c" -o "$work/m32" 2>/dev/null; then
  echo "gcc -m32 is not available (scripts/bootstrap installs gcc-multilib)"
  exit 1
fi
# A kernel without 32-bit support runs the probe under user-mode emulation (qemu-user).
run=()
"$work/m32" 2>/dev/null || run=(qemu-i386)

mkdir -p "$work/gv"
includes=()
for d in "$fw"/include "$fw"/tasks/* "$fw"/nvram "$fw"/custom "$data"; do includes+=(-I "$d"); done
printf '#include "brix_info.h"\n#include "gv_probe.h"\n' >"$work/all.h"
gcc -E -nostdinc -x c -DBRIX_INFO_GEN -I "$fw" "${includes[@]}" "$work/all.h" -o "$work/all.i"
"$brix" -c "$work/all.i" "$data/m32.cfg" "$src/examples/config/pc.cfg" "$work/fw.db" "$work/enum.txt" >/dev/null
cp "$data/probe.gv" "$work/gv/"
"$brix" -gv "$work/gv.db" "$work/fw.db" "$work/gv" "$work/GV.c" >/dev/null
"$brix" -dump "$work/gv.db" |
  jq -r '.global_vars | to_entries[] | "\(.key) \(.value.table_index) \(.value.flag) \(.value.offset) \(.value.size) \(.value.path | length) \(.value.path | map(tostring) | join(","))"' \
  >"$work/records.txt"

{
  echo '#include <stdio.h>'
  echo '#include "gv_probe.h"'
  echo 'extern void *gvTBL[];'
  echo 'extern unsigned int gvTBL_size;'
  echo 'void probe_init(void);'
  echo 'static int bad;'
  echo '/* The viewer: start at the table entry, take the stored pointer first for flag 1, follow each path'
  echo '   entry as the offset of a pointer, then add the offset. */'
  echo 'static char *reach(unsigned index, int flag, const unsigned *path, int n, unsigned offset) {'
  echo '  char *address = (char *)gvTBL[index];'
  echo '  int i;'
  echo '  if (flag) address = *(char **)address;'
  echo '  for (i = 0; i < n; ++i) address = *(char **)(address + path[i]);'
  echo '  return address + offset;'
  echo '}'
  echo 'static void check(const char *name, char *reached, unsigned size, char *expected, unsigned expected_size) {'
  echo '  if (reached != expected || size != expected_size) {'
  echo '    printf("%s: reached %p size %u, gcc %p size %u\n", name, (void *)reached, size, (void *)expected, expected_size);'
  echo '    bad = 1;'
  echo '  }'
  echo '}'
  echo 'int main(void) {'
  echo '  probe_init();'
  while read -r name expr; do
    record=$(grep "^$name " "$work/records.txt") || { echo "  puts(\"$name: no record\"); bad = 1;"; continue; }
    read -r _ index flag offset size count path <<<"$record"
    echo "  { static const unsigned path[] = {${path:-0}};"
    echo "    check(\"$name\", reach($index, $flag, path, $count, $offset), $size, (char *)&($expr), sizeof($expr)); }"
  done <"$data/probe_expressions.txt"
  echo '  return bad;'
  echo '}'
} >"$work/probe.c"
[ "$(wc -l <"$work/records.txt")" -eq "$(wc -l <"$data/probe_expressions.txt")" ] || {
  echo "records and expressions differ in number"; exit 1; }
gcc -m32 -std=gnu89 -w -c "$work/GV.c" -o "$work/gv.o"
gcc -m32 -std=c99 -Wall -Werror -I "$data" "$work/probe.c" "$data/probe_data.c" "$work/gv.o" -o "$work/probe"
"${run[@]}" "$work/probe"
echo "$(wc -l <"$work/records.txt") records reach gcc's address and size"
