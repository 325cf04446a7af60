# Helpers for the setup scripts of end-to-end cases (source "$BRIX_TESTS_LIB").

u32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }

# empty_database FILE [TRACE_CLASS...]: an information file with no records but the given trace classes.
empty_database() {
  local file=$1; shift
  types() {  # 20 zero values, a u16 and a u32 zero, three empty names, the platform, six empty maps
    head -c 86 /dev/zero
    u32 1; printf '\0'; u32 1; printf '\0'; u32 1; printf '\0'
    u32 "$1"
    head -c 24 /dev/zero
  }
  {
    printf 'ORVD'; u32 4; u32 0
    types 0; types 1
    u32 $#
    local c; for c in "$@"; do u32 $((${#c} + 1)); printf '%s\0' "$c"; done
    u32 0; u32 0                                  # modules, saps
    printf 'LLEN'; u32 4; u32 0                   # l1_entries
    printf 'LLEN'; u32 4; u32 0                   # l1_points
    u32 0                                         # nvram_items
    printf 'LLEN'; u32 4; u32 0                   # l1_modules
    u32 0; u32 0; u32 0; u32 0                    # ps_traces, global_vars, union tags
  } > "$file"
}

# seal FILE: writes the check file _FILE.check beside FILE (SHA-256, marker "BXCK", tag 0x5332, length 32).
seal() {
  local dir name hex
  dir=$(dirname "$1"); name=$(basename "$1")
  hex=$(sha256sum < "$1" | cut -c1-64)
  { printf "$(echo "$hex" | sed 's/../\\x&/g')"; printf 'BXCK'; u32 $(((0x5332 << 16) | 32)); } > "$dir/_$name.check"
}

# sample_database FILE: the information file (sealed) that `brix -c` makes of the sample firmware in
# examples/.
sample_database() {
  local fw includes=() d
  fw=$(dirname "$BRIX_TESTS_LIB")/../../examples
  for d in "$fw"/firmware/include "$fw"/firmware/tasks/* "$fw"/firmware/nvram "$fw"/firmware/custom; do
    includes+=(-I "$d")
  done
  gcc -E -nostdinc -x c -DBRIX_INFO_GEN "${includes[@]}" "$fw/firmware/brix_info.h" -o .sample.i
  "$BRIX" -c .sample.i "$fw/config/target.cfg" "$fw/config/pc.cfg" "$1" .sample_enum.txt >/dev/null
  rm -f .sample.i .sample_enum.txt
}
