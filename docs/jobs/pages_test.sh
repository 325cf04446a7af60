#!/usr/bin/env bash
# Checks the job pages against the program: every message text that a job's code can print appears on
# its page (or, for the readers every job shares, on README.md here), and so does the job's line of the
# usage text; every page's example prints what the page shows and ends with the status it names; and a
# second run of all examples (another time of day, another time zone) writes every output file byte for
# byte as the first.
# Usage: pages_test.sh BRIX REPOSITORY_ROOT
set -uo pipefail
brix=$(realpath "$1")
root=$(realpath "$2")
pages=$root/docs/jobs
fail=0
report() { echo "FAIL: $*"; fail=1; }

# Each page and the sources whose messages it must carry. A pattern that matches no file is an error:
# the code moved and this list must follow it.
declare -A sources=(
  [README]="brix/database/*.cpp brix/ctypes/*.cpp brix/ctypes/*.l brix/ctypes/*.y brix/driver/main.cpp"
  [v]="brix/driver/driver.cpp"
  [c]="brix/target/*.cpp brix/target/*.l brix/target/*.y"
  [l1]="brix/l1trace/l1_*.cpp brix/l1trace/l1_*.l brix/l1trace/l1_*.y"
  [l1v]="brix/l1trace/l1v_*.cpp brix/l1trace/l1v_*.l brix/l1trace/l1v_*.y"
  [ps]="brix/pstrace/*.cpp brix/pstrace/*.l brix/pstrace/*.y"
  [gv]="brix/globals/global_var_job.cpp brix/globals/gv_*.cpp brix/globals/gv_*.l brix/globals/gv_*.y"
  [un]="brix/globals/union_tag_*.cpp brix/globals/union_tag_*.l brix/globals/union_tag_*.y"
  [cm]="brix/mmi/custom_info_job.cpp brix/mmi/mmi_collection.cpp"
  [ap]="brix/mmi/custom_info_job.cpp brix/mmi/mmi_collection.cpp"
  [src]="brix/mmi/screen_id_job.cpp brix/mmi/mmi_collection.cpp"
  [ss]="brix/split/split_system_job.cpp brix/split/routing_*.cpp brix/split/routing_*.l brix/split/routing_*.y"
  [rle]="brix/split/trace_count_job.cpp"
  [sign]="brix/driver/sign_job.cpp"
  [dump]="brix/driver/dump_job.cpp"
)
# In the order the examples build on each other.
order=(v c l1 l1v ps gv un cm ap src ss rle sign dump)

# The message texts of source files: the string literals of statements that write to the output
# streams or report an error, cut at printf conversions, kept when they hold three letters or more.
messages() {
  perl -0777 -ne '
    my @texts;
    while (/(?:std::cout|std::cerr|\berr\s*<<|\bout\s*<<|Report\s*\(|Error\s*\(|\bprintf\s*\(|fprintf\s*\(\s*stderr|\.(?:none_found|parsed|listing_failed)\s*=)[^;]*;/sg) {
      my $statement = $&;
      push @texts, $1 while $statement =~ /"((?:[^"\\]|\\.)*)"/g;
    }
    push @texts, $1 while /"((?:Error|Warning)(?:[^"\\]|\\.)*)"/g;
    for my $text (@texts) {
      {
        $text =~ s/\\[nrt]//g; $text =~ s/\\(["\\])/$1/g;
        for my $piece (split /%[-+ #0-9.]*[hlzjt]*[sdiuxXcp]/, $text) {
          $piece =~ s/^\s+|\s+$//g;
          print "$piece\n" if ($piece =~ tr/A-Za-z//) >= 3;
        }
      }
    }' "$@" | sort -u
}

for page in "${!sources[@]}"; do
  file=$pages/$page.md
  [ -f "$file" ] || { report "no page $file"; continue; }
  files=()
  read -r -a patterns <<<"${sources[$page]}"
  for pattern in "${patterns[@]}"; do
    matched=0
    for f in "$root"/$pattern; do
      [ -e "$f" ] || continue
      case "$f" in *_test.cpp) continue ;; esac
      files+=("$f"); matched=1
    done
    [ $matched -eq 1 ] || case "$pattern" in *.l|*.y) ;; *) report "$page: no source file matches $pattern" ;; esac
  done
  while IFS= read -r text; do
    grep -qF -- "$text" "$file" "$pages/README.md" || report "$page.md: message text not on the page: $text"
  done < <(messages "${files[@]}")
done

# The usage text's line of each job, as the program prints it, is on the job's page.
while IFS= read -r line; do
  option=$(sed 's/^Brix -\([A-Za-z0-9]*\).*/\1/' <<<"$line" | tr '[:upper:]' '[:lower:]')
  grep -qxF -- "$line" "$pages/$option.md" 2>/dev/null || report "$option.md: the usage line is not on the page: $line"
done < <("$brix" | tr -d '\r' | grep '^Brix -')

# The examples: each page's block of commands after "<!-- example -->", the status named in the line
# "Output (exit status N):" and the text block after it. They run in a copy of the sample data, from its
# root, with brix on the PATH; times of day become {TIME} before comparing, and the "\r" that ends a few
# progress lines is dropped.
work=$(mktemp -d "${TMPDIR:-/tmp}/brix_pages.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -a "$root/examples" "$work/"
mkdir -p "$work/docs/jobs" "$work/bin"
cp "$pages/prepare.sh" "$work/docs/jobs/"
ln -s "$brix" "$work/bin/brix"
export PATH=$work/bin:$PATH

normalize='s/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/{TIME}/g; s/\r$//'
example_part() {  # example_part PAGE commands|status|output
  awk -v part="$2" '
    /^<!-- example -->/ { state = 1; next }
    state == 1 && /^```sh/ { state = 2; next }
    state == 2 && /^```/ { state = 3; next }
    state == 2 { if (part == "commands") print; next }
    state == 3 && /^Output \(exit status [0-9]+\):/ {
      if (part == "status") { sub(/^Output \(exit status /, ""); sub(/\).*/, ""); print }
      state = 4; next }
    state == 4 && /^```/ { state = 5; next }
    state == 5 && /^```/ { exit }
    state == 5 { if (part == "output") print }' "$1"
}

run_examples() {  # run_examples CHECK(0/1)
  (cd "$work" && docs/jobs/prepare.sh) || { report "docs/jobs/prepare.sh failed"; return; }
  for page in "${order[@]}"; do
    local file=$pages/$page.md commands status
    commands=$(example_part "$file" commands)
    status=$(example_part "$file" status)
    [ -n "$commands" ] && [ -n "$status" ] || { report "$page.md: no example with its exit status"; continue; }
    (cd "$work" && bash -c "$commands") >"$work/example.out" 2>&1
    local got=$?
    [ "$1" = 1 ] || continue
    [ "$got" = "$status" ] || report "$page.md: the example ended with status $got, the page says $status"
    if ! diff -u <(example_part "$file" output | sed "$normalize") <(sed "$normalize" "$work/example.out") >"$work/diff"; then
      report "$page.md: the example's output differs from the page's:"; cat "$work/diff"
    fi
  done
}

run_examples 1
# The same inputs once more, a second later and in another time zone: the same bytes.
mv "$work/out/jobs" "$work/first"
sleep 1
TZ=Pacific/Kiritimati run_examples 0
if ! diff -r -q -x prepare.log "$work/first" "$work/out/jobs"; then
  report "a second run of the examples wrote different files"
fi
n=$(find "$work/first" -type f ! -name prepare.log | wc -l)
[ "$n" -gt 30 ] || report "the examples wrote only $n files"

[ $fail -eq 0 ] && echo "pages: messages, examples and repeat runs agree ($n output files identical)"
exit $fail
