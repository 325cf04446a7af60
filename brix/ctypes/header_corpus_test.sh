#!/usr/bin/env bash
# Proof against the compiler on real headers: each C library, kernel or compiler header of the table
# is preprocessed by gcc together with a structure that uses its types, read by `brix -c` with a
# description of gcc's x86-64 types, and every layout the database stores (sizes and alignments of
# the tagged structures and unions and of the typedefs, offsets of the named members) must equal what
# gcc computes for the same preprocessed text. A header that brix cannot read is listed with the
# construct that stops it: brix must refuse it with an error line naming that construct.
# Left out of the comparison, as the type model differs from gcc there on purpose: records with
# bit-fields (the model gives every bit-field a whole unit of its type), typedefs of void (GNU C's
# sizeof(void) is 1, the model's 0) and __builtin_va_list's typedefs (an opaque pointer-sized type in
# the model; on x86-64 gcc's is an array of one 24-byte structure).
# Usage: header_corpus_test.sh BRIX
set -euo pipefail
brix=$1
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# header | members of a structure that uses its types | "read", or the text of the error line that stops it
corpus=$(cat <<'EOF'
stdint.h|uint8_t a; int16_t b; uint32_t c; int64_t d; uintptr_t e; int_least8_t f; intmax_t g;|read
stddef.h|size_t n; ptrdiff_t d; wchar_t w; max_align_t m;|read
stdbool.h|_Bool b; int i; _Bool c[3];|read
stdarg.h|int n; va_list *ap; __gnuc_va_list *gp;|read
string.h|size_t n; char *s; locale_t l;|read
stdio.h|FILE *f; fpos_t pos; size_t n; struct _IO_FILE *g;|read
time.h|time_t t; struct timespec ts; struct tm tm; clockid_t c; struct itimerspec it;|read
signal.h|sigset_t set; struct sigaction sa; siginfo_t info; stack_t stack; struct sigevent ev;|read
netinet/in.h|struct sockaddr_in a; struct sockaddr_in6 b; struct in6_addr c; struct ip_mreq d; in_port_t p;|read
linux/input.h|struct input_event ev; struct input_absinfo abs; struct ff_effect ff; struct input_id id;|read
linux/if_ether.h|struct ethhdr h; unsigned char mac[ETH_ALEN];|read
sys/socket.h|struct sockaddr sa; struct sockaddr_storage ss; struct msghdr msg; struct cmsghdr cm; socklen_t len;|read
errno.h|int e; int *p;|read
fcntl.h|struct flock fl; mode_t m; off_t o; pid_t p;|read
poll.h|struct pollfd fds[4]; nfds_t n;|read
sys/stat.h|struct stat st; struct timespec t; dev_t d; ino_t i;|read
sys/time.h|struct timeval tv; struct timezone tz; struct itimerval it; fd_set fds;|read
linux/can.h|struct can_frame f; struct canfd_frame fd; struct sockaddr_can a; struct can_filter flt; canid_t id;|read
linux/if_packet.h|struct sockaddr_ll ll; struct tpacket_hdr h; struct tpacket_req req; struct packet_mreq mr;|read
netinet/ip.h|struct ip *ip; struct iphdr *h; unsigned char tos; struct ip_timestamp *ts;|read
termios.h|struct termios t; speed_t s; tcflag_t f;|read
sys/types.h|pid_t p; off_t o; u_int8_t u; fd_set s; blkcnt_t b;|read
sys/uio.h|struct iovec v[2]; ssize_t n;|read
sys/un.h|struct sockaddr_un u;|read
dirent.h|int n;|type "DIR" is defined as illegal type.
EOF
)

cat >"$work/host.cfg" <<'EOF'
CHAR_SIZE 1; SHORT_SIZE 2; INT_SIZE 4; LONG_SIZE 8; LLONG_SIZE 8; FLOAT_SIZE 4; DOUBLE_SIZE 8;
LDOUBLE_SIZE 16; POINTER_SIZE 8; CHAR_ALIGN 1; SHORT_ALIGN 2; INT_ALIGN 4; LONG_ALIGN 8;
LLONG_ALIGN 8; FLOAT_ALIGN 4; DOUBLE_ALIGN 8; LDOUBLE_ALIGN 16; POINTER_ALIGN 8;
STRUCT_ALIGN 16; ENUM_DEFAULT_USE TRUE; ENUM_DEFAULT_TYPE INT; ENDIAN LITTLE;
EOF

# What the database says, one "KEY VALUE" line each: for tagged records and for typedefs that name a
# record directly (anonymous ones reached through the typedef's name), sizes, alignments and member
# offsets; for other typedefs size and alignment. Function typedefs, typedefs of incomplete arrays
# and records holding a bit-field are left out.
stored_layouts() {
  "$brix" -dump "$1" | jq -r '
    .target_types as $t
    | def bitfields: [.members[] | select((.type / 16384 | floor) % 2 == 1)] | length > 0;
      def anonymous: test("^(struct|union)_gename_[0-9]+$");
      def record($c; $r):
        if ($r | bitfields) then empty else
          "size \($c) \($r.size)", "align \($c) \($r.align)",
          ($r.members[] | select(.name != "" and ((.type / 16384 | floor) % 2 == 0))
            | "offset \($c).\(.name) \(.offset)")
        end;
      ($t.structs + $t.unions | to_entries[] | select(.key | anonymous | not)
        | record((if .value.is_union == 1 then "union " else "struct " end) + .key; .value)),
      ($t.typedefs | to_entries[] | .key as $n | .value as $f
        | select(($f.type / 32768 | floor) % 2 == 0 and ($f.dims | all(. > 0)) and $f.type != 65536)
        | select($n != "__gnuc_va_list" and $n != "va_list")
        | if ($f.type == 67108864 and ($t.structs[$f.type_name] != null)) then record($n; $t.structs[$f.type_name])
          elif ($f.type == 134217728 and ($t.unions[$f.type_name] != null)) then record($n; $t.unions[$f.type_name])
          else "size \($n) \($f.size)", "align \($n) \($f.align)" end)
    ' | sort -u
}

# A probe over the same preprocessed text that prints gcc's value for every key.
probe_source() {
  cat "$1"
  echo 'int printf(const char *, ...);'
  echo 'int main(void) {'
  while read -r line; do
    what=${line%% *}; key=${line#* }; key=${key% *}
    case $what in
      size) echo "  printf(\"size $key %lu\\n\", (unsigned long)sizeof($key));" ;;
      align) echo "  printf(\"align $key %lu\\n\", (unsigned long)_Alignof($key));" ;;
      offset) echo "  printf(\"offset $key %lu\\n\", (unsigned long)__builtin_offsetof(${key%.*}, ${key##*.}));" ;;
    esac
  done <"$2"
  echo '  return 0;'
  echo '}'
}

# What every header given to -c holds besides its own declarations: the test-header structures, the
# command enum, the module, SAP, trace-class and message enums, with one carrier each.
firmware='struct tst_log_prim_header_struct { int a; };
struct tst_index_trace_header_struct { int a; };
struct tst_prompt_trace_header_struct { int a; };
struct tst_command_header_struct { int a; };
typedef enum { TST_CORPUS_COMMAND } tst_command_type;
struct tst_corpus_command_struct { int a; };
typedef enum { MOD_CORPUS = 1 } module_type;
enum sap_type { CORPUS_SAP = 1 };
typedef enum { TRACE_CORPUS } trace_class_enum;
enum msg_type { MSG_TAG_CORPUS, MSG_ID_CORPUS = 1 };
struct corpus_struct { int a; };'

failed=0
read_count=0
compared=0
while IFS='|' read -r header uses expect; do
  [ -n "$header" ] || continue
  name=$(echo "$header" | tr '/.' '__')
  dir=$work/$name; mkdir -p "$dir"
  { printf '#include <%s>\nstruct corpus_use { %s };\n' "$header" "$uses"; echo "$firmware"; } >"$dir/h.c"
  gcc -E -std=gnu11 "$dir/h.c" -o "$dir/h.i"
  status=0
  "$brix" -c "$dir/h.i" "$work/host.cfg" "$work/host.cfg" "$dir/h.db" "$dir/enum.txt" >"$dir/out" 2>"$dir/err" || status=$?
  if [ "$expect" != read ]; then
    if [ $status -eq 0 ] || ! grep -qF -- "$expect" "$dir/err"; then
      echo "$header: expected brix to refuse it with \"$expect\"; status $status"; head -5 "$dir/err"; failed=1
    fi
    continue
  fi
  if [ $status -ne 0 ]; then
    echo "$header: brix -c failed (status $status):"; head -5 "$dir/err"; failed=1; continue
  fi
  stored_layouts "$dir/h.db" >"$dir/brix.txt"
  probe_source "$dir/h.i" "$dir/brix.txt" >"$dir/probe.c"
  if ! gcc -std=gnu11 -w "$dir/probe.c" -o "$dir/probe" 2>"$dir/gcc.err"; then
    echo "$header: the probe does not compile:"; head -5 "$dir/gcc.err"; failed=1; continue
  fi
  "$dir/probe" | sort -u >"$dir/gcc.txt"
  if ! grep -q "^size struct corpus_use " "$dir/gcc.txt"; then
    echo "$header: the structure that uses its types was not stored"; failed=1
  fi
  if ! diff "$dir/gcc.txt" "$dir/brix.txt" >"$dir/diff"; then
    echo "$header: layouts differ from gcc's (< gcc, > brix):"; head -20 "$dir/diff"; failed=1
  fi
  read_count=$((read_count + 1))
  compared=$((compared + $(wc -l <"$dir/gcc.txt")))
done <<<"$corpus"
echo "$read_count headers read, $compared layout numbers equal to gcc's"
exit $failed
