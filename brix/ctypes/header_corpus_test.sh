#!/usr/bin/env bash
# Proof against the compiler on real headers: each C library, kernel or compiler header of the table
# is preprocessed by gcc together with a structure that uses its types, read by `brix -c` with a
# description of gcc's x86-64 types, and every layout the database stores (sizes and alignments of
# the tagged structures and unions and of the typedefs, offsets of the named members) must equal what
# gcc computes for the same preprocessed text. A header that brix cannot read is listed with the
# line that refuses it: those whose opaque typedefs name structures they never define (FILE in
# wchar.h, DIR in dirent.h) are refused by the reference rule, which brix keeps.
# Left out of the comparison, as the type model differs from gcc there on purpose: records with
# bit-fields (the model gives every bit-field a whole unit of its type), typedefs of void (GNU C's
# sizeof(void) is 1, the model's 0) and __builtin_va_list's typedefs (an opaque pointer-sized type in
# the model; on x86-64 gcc's is an array of one 24-byte structure). Records that hold one of these
# stay out of the table's uses, as do records with a lone `unsigned` member (rtnetlink.h, whose
# model word names no size) and __int128 (link.h), which the model has not.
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
assert.h|int n;|read
complex.h|double _Complex z; float _Complex f[2]; char c; long double _Complex l;|read
tgmath.h|double _Complex z; double d;|read
stdatomic.h|atomic_int a; char c; atomic_llong l; atomic_flag f; atomic_bool b; _Atomic short s;|read
ctype.h|int n;|read
dlfcn.h|void *handle; int n;|read
elf.h|Elf64_Ehdr eh; Elf32_Ehdr eh32; Elf64_Shdr sh; Elf64_Sym sym; Elf64_Phdr ph; Elf64_Dyn dyn;|read
endian.h|int n;|read
err.h|int n;|read
fenv.h|fexcept_t ex; int n;|read
float.h|float f; double d; long double ld;|read
fnmatch.h|int n;|read
getopt.h|struct option opt;|read
glob.h|glob_t g;|read
iconv.h|iconv_t cd;|read
inttypes.h|imaxdiv_t d; intmax_t m;|read
langinfo.h|nl_item item;|read
libgen.h|int n;|read
limits.h|char buf[PATH_MAX]; int n;|read
locale.h|struct lconv lc; locale_t l;|read
malloc.h|struct mallinfo mi; struct mallinfo2 mi2;|read
math.h|double_t d; float_t f;|read
monetary.h|ssize_t n;|read
netdb.h|struct addrinfo ai; struct hostent he; struct servent se; struct protoent pe; struct netent ne;|read
nl_types.h|nl_catd cat;|read
pthread.h|pthread_mutex_t m; pthread_cond_t c; pthread_attr_t a; pthread_rwlock_t rw; pthread_barrier_t b; pthread_spinlock_t s; pthread_once_t o; struct __pthread_cleanup_frame f;|read
regex.h|regmatch_t m[2]; regoff_t o; reg_syntax_t s;|read
sched.h|struct sched_param sp; cpu_set_t set;|read
search.h|ENTRY e; ACTION a; VISIT v;|read
semaphore.h|sem_t s;|read
setjmp.h|jmp_buf jb; sigjmp_buf sjb;|read
spawn.h|posix_spawnattr_t a; posix_spawn_file_actions_t fa;|read
stdalign.h|_Alignas(16) char c; int n;|read
stdlib.h|div_t d; ldiv_t ld; lldiv_t lld; struct random_data rd; struct drand48_data dd;|read
stdnoreturn.h|int n;|read
syslog.h|int n;|read
tar.h|int n;|read
threads.h|thrd_t t; mtx_t m; cnd_t c; tss_t k; once_flag o;|read
uchar.h|char16_t a; char32_t b; mbstate_t s;|read
ucontext.h|ucontext_t uc; mcontext_t mc; stack_t st;|read
unistd.h|ssize_t n; off_t o; useconds_t u;|read
utime.h|struct utimbuf b;|read
utmp.h|struct utmp u; struct lastlog l;|read
wctype.h|wctype_t t; wctrans_t tr; wint_t w;|read
wordexp.h|wordexp_t we;|read
aio.h|struct aiocb cb;|read
arpa/inet.h|struct in_addr a; in_addr_t t;|read
net/if.h|struct ifreq r; struct ifconf c; struct if_nameindex ni;|read
netinet/udp.h|struct udphdr h;|read
sys/epoll.h|struct epoll_event ev; epoll_data_t d;|read
sys/ioctl.h|struct winsize ws;|read
sys/mman.h|int n;|read
sys/resource.h|struct rlimit rl; struct rusage ru;|read
sys/select.h|fd_set s; struct timeval tv;|read
sys/sysinfo.h|struct sysinfo si;|read
sys/utsname.h|struct utsname u;|read
sys/wait.h|siginfo_t si; idtype_t id;|read
sys/statvfs.h|struct statvfs sv;|read
sys/shm.h|struct shmid_ds ds;|read
sys/msg.h|struct msqid_ds ds;|read
sys/sem.h|struct semid_ds ds; struct sembuf sb;|read
sys/inotify.h|struct inotify_event ev;|read
sys/signalfd.h|struct signalfd_siginfo si;|read
sys/timerfd.h|struct itimerspec its;|read
linux/virtio_ring.h|struct vring_desc d; struct vring_avail a; struct vring_used_elem ue; struct vring vr; vring_desc_t dt;|read
linux/netlink.h|struct sockaddr_nl a; struct nlmsghdr h; struct nlattr at;|read
linux/if.h|struct ifmap m;|read
linux/ip.h|struct ip_auth_hdr ah; struct ip_esp_hdr esp;|read
linux/fs.h|struct file_clone_range r; struct fstrim_range f;|read
linux/uinput.h|struct uinput_setup s; struct uinput_abs_setup a; struct uinput_user_dev d;|read
linux/ethtool.h|struct ethtool_cmd c; struct ethtool_drvinfo d; struct ethtool_ringparam r;|read
wchar.h|int n;|type "__FILE" is defined as illegal type.
pwd.h|int n;|type "FILE" is defined as illegal type.
grp.h|int n;|type "FILE" is defined as illegal type.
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
        | (if $f.type == 67108864 then $t.structs[$f.type_name] elif $f.type == 134217728 then $t.unions[$f.type_name]
           else null end) as $r
        | if $r == null then "size \($n) \($f.size)", "align \($n) \($f.align)"
          elif ($r | bitfields) then empty
          else "size \($n) \($f.size)", "align \($n) \($f.align)", (record($n; $r) | select(startswith("offset "))) end)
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
