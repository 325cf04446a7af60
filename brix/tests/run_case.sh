#!/usr/bin/env bash
# Runs one end-to-end case of brix: run_case.sh BRIX CASE_DIR. See README.md in this folder.
set -u
brix=$(realpath "$1")
case_dir=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

work=$(mktemp -d "${TMPDIR:-/tmp}/brix_case.XXXXXX")
trap 'rm -rf "$work"' EXIT
[ -d "$case_dir/in" ] && cp -a "$case_dir/in/." "$work/"

fail=0
report() { echo "FAIL: $*"; fail=1; }

# The work folder's path and times of day vary from run to run.
normalize() { sed -e "s|$work|{WORK}|g" -e 's/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/{TIME}/g' "$1"; }

compare() {  # compare EXPECTED ACTUAL LABEL
  if ! diff -u --label "expected $3" --label "actual $3" "$1" <(normalize "$2"); then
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
    "$brix" "${args[@]}" > "$work/.stdout" 2>&1 < /dev/null
  else
    "$brix" "${args[@]}" > "$work/.stdout" 2> "$work/.stderr" < /dev/null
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
    elif ! cmp -s "$f" "$work/$rel"; then
      report "file $rel differs"; diff -u "$f" "$work/$rel" | head -40
    fi
  done < <(find "$case_dir/files" -type f -print0)
fi

if [ -d "$case_dir/dumps" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$case_dir/dumps/"}; rel=${rel%.json}
    if ! "$brix" -dump "$work/$rel" > "$work/.dump" 2>&1; then report "-dump $rel failed"; cat "$work/.dump"
    else compare "$f" "$work/.dump" "dump of $rel"; fi
  done < <(find "$case_dir/dumps" -type f -name '*.json' -print0)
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
