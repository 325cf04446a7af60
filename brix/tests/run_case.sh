#!/usr/bin/env bash
# Runs one end-to-end case of brix: run_case.sh BRIX CASE_DIR. See README.md in this folder.
# A BRIX ending in ".exe" is the Windows build: it runs under Wine ($BRIX_WINE, else wine64), its text
# output must end every line in "\r\n", and is compared with the expected text apart from that.
set -u
brix=$(realpath "$1")
case_dir=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

work=$(mktemp -d "${TMPDIR:-/tmp}/brix_case.XXXXXX")
tools=$(mktemp -d "${TMPDIR:-/tmp}/brix_tools.XXXXXX")
trap 'rm -rf "$work" "$tools"' EXIT
run_brix=("$brix")
windows=0
if [[ "$brix" == *.exe ]]; then
  windows=1
  run_brix=("${BRIX_WINE:-wine64}" "$brix")
  # Setup scripts run "$BRIX" like a program.
  printf '#!/bin/sh\nexec %q %q "$@"\n' "${run_brix[@]}" > "$tools/brix"
  chmod +x "$tools/brix"
  brix="$tools/brix"
fi
if [ $windows -eq 1 ] && [ -f "$case_dir/posix_only" ]; then
  echo "skipped for Windows: $(cat "$case_dir/posix_only")"
  exit 77
fi
[ -d "$case_dir/in" ] && cp -a "$case_dir/in/." "$work/"

fail=0
report() { echo "FAIL: $*"; fail=1; }

# The work folder's path (also in its Windows form) and times of day vary from run to run.
work_windows="Z:$(printf '%s' "$work" | tr / '\\')"
sed_quote() { printf '%s' "$1" | sed 's/[][\\.*^$|]/\\&/g'; }
normalize() {
  from_text "$1" | sed -e "s|$(sed_quote "$work")|{WORK}|g" -e "s|$(sed_quote "$work_windows")|{WORK}|g" \
    -e 's/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/{TIME}/g'
}
# Text that the Windows build wrote ends each line in "\r\n"; that "\r" goes before comparing.
from_text() { if [ $windows -eq 1 ]; then sed 's/\r$//' "$1"; else cat "$1"; fi; }
check_line_ends() {  # check_line_ends FILE LABEL
  [ $windows -eq 1 ] || return 0
  if LC_ALL=C grep -qv $'\r$' "$1"; then
    report "$2 has lines that do not end in \\r\\n:"; LC_ALL=C grep -nv $'\r$' "$1" | head -3
  fi
}

# "{/}" in an expected file stands for the separator of the paths that brix builds: "\" on Windows.
separator=/; [ $windows -eq 1 ] && separator='\\'
expected() {
  if LC_ALL=C grep -qF '{/}' "$1"; then LC_ALL=C sed "s|{/}|$separator|g" "$1"; else cat "$1"; fi
}

compare() {  # compare EXPECTED ACTUAL LABEL
  check_line_ends "$2" "$3"
  if ! diff -u --label "expected $3" --label "actual $3" <(expected "$1") <(normalize "$2"); then
    report "$3 differs"
  fi
}

args=()
if [ -f "$case_dir/args" ]; then
  while IFS= read -r line || [ -n "$line" ]; do args+=("$line"); done < "$case_dir/args"
fi

(
  cd "$work" || exit 99
  export BRIX="$brix" BRIX_TESTS_LIB="$here/lib.sh"
  unset BRIX_SIGN_COMMAND
  if [ -f "$case_dir/env" ]; then
    while IFS= read -r line || [ -n "$line" ]; do [ -n "$line" ] && export "$line"; done < "$case_dir/env"
  fi
  if [ -f "$case_dir/setup" ]; then
    bash "$case_dir/setup" > "$work/.setup.log" 2>&1 || { cat "$work/.setup.log"; exit 98; }
  fi
  if [ -f "$case_dir/combined" ]; then
    "${run_brix[@]}" "${args[@]}" > "$work/.stdout" 2>&1 < /dev/null
  else
    "${run_brix[@]}" "${args[@]}" > "$work/.stdout" 2> "$work/.stderr" < /dev/null
  fi
  echo $? > "$work/.status"
)
rc=$?
[ $rc -eq 98 ] && { echo "FAIL: setup failed"; exit 1; }
[ $rc -ne 0 ] && { echo "FAIL: could not run the case ($rc)"; exit 1; }

expected_status=0
[ -f "$case_dir/status" ] && expected_status=$(tr -d ' \n' < "$case_dir/status")
actual_status=$(cat "$work/.status")
[ "$actual_status" = "$expected_status" ] || report "exit status $actual_status, expected $expected_status"

empty=$(mktemp); trap 'rm -rf "$work" "$empty"' EXIT
if [ -f "$case_dir/combined" ]; then
  compare "$case_dir/combined" "$work/.stdout" "standard output and error"
else
  compare "$( [ -f "$case_dir/stdout" ] && echo "$case_dir/stdout" || echo "$empty")" "$work/.stdout" "standard output"
  compare "$( [ -f "$case_dir/stderr" ] && echo "$case_dir/stderr" || echo "$empty")" "$work/.stderr" "standard error"
fi

if [ -d "$case_dir/files" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$case_dir/files/"}
    if [ ! -f "$work/$rel" ]; then report "file $rel was not written"
    elif [ $windows -eq 1 ] && tr -d '\000\r' < "$f" | cmp -s - "$f"; then
      # A text file (no NUL byte, and no carriage return of its own) is written in text mode: on Windows its
      # lines end in "\r\n". The others (databases, files written in binary mode with their own line
      # ends) are the same bytes on every host.
      check_line_ends "$work/$rel" "file $rel"
      from_text "$work/$rel" | cmp -s <(expected "$f") - || { report "file $rel differs"; from_text "$work/$rel" | diff -u <(expected "$f") - | head -40; }
    elif ! cmp -s <(expected "$f") "$work/$rel"; then
      report "file $rel differs"; diff -u <(expected "$f") "$work/$rel" | head -40
    fi
  done < <(find "$case_dir/files" -type f -print0)
fi

if [ -d "$case_dir/dumps" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$case_dir/dumps/"}; rel=${rel%.json}
    if ! "${run_brix[@]}" -dump "$work/$rel" > "$work/.dump" 2>&1; then report "-dump $rel failed"; cat "$work/.dump"
    else compare "$f" "$work/.dump" "dump of $rel"; fi
  done < <(find "$case_dir/dumps" -type f -name '*.json' -print0)
fi

# Every path that an output line matched by a pattern of `named_paths` names (its first group) must be a
# file that this host opens: checked by Wine's own command interpreter for the Windows build.
if [ -f "$case_dir/named_paths" ]; then
  named=()
  while IFS= read -r pattern || [ -n "$pattern" ]; do
    [ -n "$pattern" ] || continue
    matched=0
    while IFS= read -r line; do
      if [[ $line =~ $pattern ]]; then named+=("${BASH_REMATCH[1]}"); matched=1; fi
    done < <(from_text "$work/.stdout"; [ -f "$work/.stderr" ] && from_text "$work/.stderr")
    [ $matched -eq 1 ] || report "no output line matches the named_paths pattern $pattern"
  done < "$case_dir/named_paths"
  if [ $windows -eq 1 ]; then
    for p in "${named[@]}"; do printf '@if not exist "%s" echo %s\r\n' "$p" "$p"; done > "$work/.named.bat"
    missing=$(cd "$work" && "${run_brix[0]}" cmd /c .named.bat < /dev/null 2>&1 | tr -d '\r')
    [ -z "$missing" ] || report "named paths that do not open: $missing"
  else
    for p in "${named[@]}"; do (cd "$work" && [ -f "$p" ]) || report "named path $p does not open"; done
  fi
fi

if [ -f "$case_dir/absent" ]; then
  while IFS= read -r rel || [ -n "$rel" ]; do
    [ -n "$rel" ] && [ -e "$work/$rel" ] && report "file $rel should not exist"
  done < "$case_dir/absent"
fi

if [ -n "${BRIX_UPDATE_GOLDEN:-}" ] && [ $fail -ne 0 ]; then
  echo "$actual_status" > "$case_dir/status"
  if [ -f "$case_dir/combined" ]; then normalize "$work/.stdout" > "$case_dir/combined"
  else
    normalize "$work/.stdout" > "$case_dir/stdout"; normalize "$work/.stderr" > "$case_dir/stderr"
    [ -s "$case_dir/stdout" ] || rm "$case_dir/stdout"; [ -s "$case_dir/stderr" ] || rm "$case_dir/stderr"
  fi
  echo "updated the expected status and streams of $case_dir; review them before committing"
fi
exit $fail
