#!/usr/bin/env bash
# Interning cost per identifier token as the share of distinct names grows (25%, 50%, 90% of 3 million
# tokens): the reader's name table beside a std::unordered_set over the same stream, in one program.
# Goal: the name table's cost per token stays flat.
set -euo pipefail
out="$1/intern"
. "$(dirname "$0")/../bench-tools.sh"
tool="$build/bench/brix_intern_bench"
require_tools "$tool"
mkdir -p "$out"

# The least nanoseconds per token of table $2 ("name table" or "unordered_set") over the runs of NAME.
ns_per_token() { sed -n "s/^$2: \([0-9.]*\) ns per token/\1/p" "$out/$1".*.out | sort -n | head -1; }

declare -A table peer
for share in 25 50 90; do
  measure "s$share" "$share% distinct names (whole program)" "$tool" "$share"
  table[$share]=$(ns_per_token "s$share" "name table")
  peer[$share]=$(ns_per_token "s$share" unordered_set)
done
for share in 25 50 90; do
  echo "$share% distinct: name table ${table[$share]} ns per token, unordered_set ${peer[$share]} ns per token ($(head -1 "$out/s$share.out"))"
done
ratio "name table, ns per token: 90% / 25% distinct" "${table[90]}" "${table[25]}" "flat"
ratio "name table, ns per token: 50% / 25% distinct" "${table[50]}" "${table[25]}" "flat"
ratio "unordered_set, ns per token: 90% / 25% distinct" "${peer[90]}" "${peer[25]}"
