#!/usr/bin/env bash
# Proof against the compiler: the sample firmware's trace declarations, preprocessed into ".ptr" text
# for `brix -ps` and compiled into the firmware's own enums, must give every trace the same identifier,
# and every name of the generated header must expand to the compiler's value.
# Usage: compiler_ids_test.sh BRIX SOURCE_DIR
set -euo pipefail
brix=$1; src=$2
fw=$src/examples/firmware
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ptr"

includes=()
for d in "$fw"/include "$fw"/tasks/* "$fw"/nvram "$fw"/custom "$fw"/traces; do includes+=(-I "$d"); done
gcc -E -nostdinc -x c -DBRIX_INFO_GEN "${includes[@]}" "$fw/brix_info.h" -o "$work/info.i"
"$brix" -c "$work/info.i" "$src/examples/config/target.cfg" "$src/examples/config/pc.cfg" \
  "$work/fw.db" "$work/enum.txt" >/dev/null
for h in "$fw"/traces/*_trace.h; do
  gcc -E -nostdinc -x c -DBRIX_TRACE_GEN "${includes[@]}" "$h" -o "$work/ptr/$(basename "$h" .h).ptr"
done
"$brix" -ps "$work/ps.db" "$work/fw.db" "$work/ptr" "$work/PS_TRC.h" >/dev/null
"$brix" -dump "$work/ps.db" | jq -r '.ps_traces[] | "\(.name) \(.id)"' >"$work/ids.txt"
[ -s "$work/ids.txt" ] || { echo "no trace in the database"; exit 1; }

{
  echo '#include <stdio.h>'
  echo '#include "module_id.h"'
  for h in "$fw"/traces/*_trace.h; do echo "#include \"$(basename "$h")\""; done
  echo "#include \"$work/PS_TRC.h\""
  echo '#define FIRST(x) FIRST_(x)'
  echo '#define FIRST_(a, b) a'
  echo 'int main(void) {'
  echo '  int bad = 0;'
  while read -r name id; do
    if [[ $name == *_NEWLINE_* ]]; then
      # A piece of a multi-line trace takes one of its trace's reserved identifiers.
      base=${name%_NEWLINE_*}
      echo "  if (!($id > ${base}__enum && $id <= ${base}__last)) { printf(\"$name $id outside %d..%d\\n\", ${base}__enum, ${base}__last); bad = 1; }"
    else
      echo "  if (FIRST($name) != $id || ${name}__enum != $id) { printf(\"$name $id != %d\\n\", ${name}__enum); bad = 1; }"
    fi
  done <"$work/ids.txt"
  echo '  return bad;'
  echo '}'
} >"$work/check.c"
gcc -std=c99 -Wall -Werror -I "$fw/include" -I "$fw/traces" "$work/check.c" -o "$work/check"
"$work/check"
echo "$(wc -l <"$work/ids.txt") trace identifiers equal the compiler's"
