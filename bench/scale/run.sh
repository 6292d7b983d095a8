#!/usr/bin/env bash
# Several lexicarta-server processes behind HAProxy over a PostgreSQL cluster that fails over,
# all on loopback: a three-member etcd, Patroni with a primary and a synchronous replica, three
# servers that find the primary through a multi-host connection string, and the game's mixed
# workload from server_load_bench. Prints throughput with 1, 2 and 3 servers (the game's mix, and
# the mix with saves that leave the coins alone), then four fault runs under load: the primary's
# PostgreSQL killed, a switchover asked of Patroni (as for maintenance), a server killed, the etcd
# member on the primary's machine killed. Each fault run reports when writes were refused and
# reads back every acknowledged write.
#
#   bench/scale/run.sh [SECONDS]     (default 20 s per throughput run; each fault run lasts 40 s;
#                                     about 12 minutes in all)
#
# Needs the Debian packages patroni, etcd-server, etcd-client, haproxy and postgresql; run as
# root it installs the missing ones with apt-get, otherwise it says which. It starts and stops
# everything it uses, listens on loopback only and gives up after a bound. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-20}"
fault_seconds=40
fault_at=10   # seconds into a fault run
here=bench/scale
pg_bin=/usr/lib/postgresql/15/bin
python=/usr/bin/python3

need=()
for tool in patroni:patroni etcd:etcd-server etcdctl:etcd-client haproxy:haproxy curl:curl; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool##*:}")
done
[ -x "$pg_bin/postgres" ] || need+=(postgresql)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then echo "run.sh: needs: sudo apt-get install ${need[*]}"; exit 2; fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}" >/dev/null
fi

# Two cores for each server, three for each database machine (its etcd member, Patroni and
# PostgreSQL), one for HAProxy and the third etcd member, the rest for the load, where the
# machine has them; otherwise nothing is pinned.
pin=yes
[ "$(nproc)" -ge 15 ] || pin=no
declare -A cores=([server1]=0,1 [server2]=2,3 [server3]=4,5 [patroni1]=6-8 [patroni2]=9-11 [etcd3]=12
                  [haproxy]=12 [load]=13-$(( $(nproc) - 1 )))
cores[etcd1]=${cores[patroni1]}
cores[etcd2]=${cores[patroni2]}

root="$(mktemp -d /tmp/lexicarta-scale.XXXXXX)"
chmod 755 "$root"
# PostgreSQL will not run as root: then the database side runs as the postgres user.
as_postgres=()
[ "$(id -u)" -eq 0 ] && as_postgres=(setpriv --reuid=postgres --regid=postgres --init-groups)
own() { if [ "$(id -u)" -eq 0 ]; then chown -R postgres:postgres "$@"; fi; }

declare -A pid=()
# Starts COMMAND in the background (on NAME's cores where it has some), its output appended to LOG; its process id
# (the command's own: taskset and setpriv exec it) goes to pid[NAME].
spawn() {  # NAME LOG COMMAND...
  local name="$1" log="$2"; shift 2
  [ "$pin" = yes ] && [ -n "${cores[$name]:-}" ] && set -- taskset -c "${cores[$name]}" "$@"
  "$@" >>"$log" 2>&1 &
  pid[$name]=$!
  [ "$name" = load ] || disown "$!"  # killed on purpose; no notice from the shell
}
alive() { [ -n "${pid[$1]:-}" ] && kill -0 "${pid[$1]}" 2>/dev/null; }
postmaster() { head -1 "$root/node$1/data/postmaster.pid" 2>/dev/null || echo 0; }

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  for name in load haproxy server1 server2 server3 patroni2 patroni1; do
    alive "$name" && kill -TERM "${pid[$name]}" 2>/dev/null
  done
  # Patroni stops its PostgreSQL on the way out; what is left after a while is killed.
  for _ in $(seq 1 100); do
    alive patroni1 || alive patroni2 || break
    sleep 0.2
  done
  for n in 1 2; do
    alive "patroni$n" && kill -KILL "${pid[patroni$n]}" 2>/dev/null
    [ -f "$root/node$n/data/postmaster.pid" ] && kill -KILL "$(postmaster "$n")" 2>/dev/null
  done
  alive watchdog && kill -KILL $(pgrep -P "${pid[watchdog]}") "${pid[watchdog]}" 2>/dev/null
  for name in etcd1 etcd2 etcd3; do alive "$name" && kill -KILL "${pid[$name]}" 2>/dev/null; done
  # The logs stay for a look afterwards; the data goes.
  rm -rf "$root"/node* "$root"/etcd? "$root"/server?
  [ "$status" -eq 0 ] || echo "run.sh: failed ($status); logs are in $root"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 143' INT TERM
limit=$(( 900 + 6 * seconds + 4 * fault_seconds ))
spawn watchdog /dev/null sh -c "sleep $limit; echo 'run.sh: still running after ${limit}s; stopping' >&2; kill -TERM $$"

# Ports: a block of a hundred that no socket uses, below the range the kernel hands out to
# outgoing connections.
low_ephemeral=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range)
for _ in $(seq 1 20); do
  base=$(( 10000 + RANDOM % ((low_ephemeral - 10100) / 100) * 100 ))
  ss -Htan | awk '{print $4}' | grep -qE ":$(( base / 100 ))[0-9]{2}$" || break
done
etcd_port() { echo $(( base + $1 )); }
peer_port() { echo $(( base + 10 + $1 )); }
rest_port() { echo $(( base + 20 + $1 )); }
pg_port() { echo $(( base + 30 + $1 )); }
server_port() { echo $(( base + 40 + $1 )); }
front_port() { echo $(( base + 50 + $1 )); }

wait_for() {  # SECONDS WHAT COMMAND...: until COMMAND succeeds
  local bound="$1" what="$2"; shift 2
  local deadline=$(( $(date +%s) + bound ))
  until "$@" >/dev/null 2>&1; do
    if [ "$(date +%s)" -ge "$deadline" ]; then echo "run.sh: no $what after ${bound}s"; return 1; fi
    sleep 0.2
  done
}
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
load_average() { cut -d' ' -f1-3 /proc/loadavg; }
secret() { head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n'; }
fill() {  # TEMPLATE NAME=VALUE...: the template with each @NAME@ replaced
  local text; text="$(cat "$1")"; shift
  for pair in "$@"; do text="${text//@${pair%%=*}@/${pair#*=}}"; done
  printf '%s\n' "$text"
}

echo "== building (release)"
cmake --preset release >/dev/null
cmake --build --preset release --target lexicarta-server server_load_bench -j 4 >/dev/null
server_bin=build/release/server/lexicarta-server
load_bin=build/release/bench/server_load_bench
echo "== machine: $(nproc) cores, load average $(load_average), pinned: $pin; logs go to $root"

start_etcd() {  # N
  local n="$1" cluster=""
  for m in 1 2 3; do cluster+="${cluster:+,}e$m=http://127.0.0.1:$(peer_port "$m")"; done
  mkdir -p "$root/etcd$n" && chmod 700 "$root/etcd$n" && own "$root/etcd$n"
  spawn "etcd$n" "$root/etcd$n.log" "${as_postgres[@]}" etcd --name "e$n" --data-dir "$root/etcd$n" --logger zap \
    --listen-client-urls "http://127.0.0.1:$(etcd_port "$n")" --advertise-client-urls "http://127.0.0.1:$(etcd_port "$n")" \
    --listen-peer-urls "http://127.0.0.1:$(peer_port "$n")" --initial-advertise-peer-urls "http://127.0.0.1:$(peer_port "$n")" \
    --initial-cluster "$cluster" --initial-cluster-token "lexicarta-$base" --initial-cluster-state new
}
etcd_healthy() { ETCDCTL_API=3 etcdctl --endpoints="http://127.0.0.1:$(etcd_port "$1")" --dial-timeout=1s endpoint health; }

echo "== etcd: three members"
for n in 1 2 3; do start_etcd "$n"; done
for n in 1 2 3; do wait_for 30 "etcd member $n" etcd_healthy "$n"; done

cluster_json() { curl -sf --max-time 1 "http://127.0.0.1:$(rest_port 1)/cluster" || curl -sf --max-time 1 "http://127.0.0.1:$(rest_port 2)/cluster"; }
member_with() {  # ROLE: the running member of that role, or nothing
  cluster_json 2>/dev/null | "$python" -c 'import json, sys
for m in json.load(sys.stdin).get("members", []):
    if m.get("role") == sys.argv[1] and m.get("state") in ("running", "streaming"): print(m["name"]); break' "$1" || true
}
has_leader() { [ -n "$(member_with leader)" ]; }
has_sync() { [ -n "$(member_with leader)" ] && [ -n "$(member_with sync_standby)" ]; }

echo "== Patroni: a primary and a synchronous replica"
superuser_password="$(secret)"
replication_password="$(secret)"
app_password="$(secret)"
for n in 1 2; do
  mkdir -p "$root/node$n/sock"
  chmod 700 "$root/node$n"
  fill "$here/patroni.yml" NAME="pg$n" REST_PORT="$(rest_port "$n")" PG_PORT="$(pg_port "$n")" \
    ETCD_HOSTS="127.0.0.1:$(etcd_port 1),127.0.0.1:$(etcd_port 2),127.0.0.1:$(etcd_port 3)" \
    DATA_DIR="$root/node$n/data" SOCKET_DIR="$root/node$n/sock" SUPERUSER_PASSWORD="$superuser_password" \
    REPLICATION_PASSWORD="$replication_password" >"$root/node$n/patroni.yml"
  chmod 600 "$root/node$n/patroni.yml"
  own "$root/node$n"
done
spawn patroni1 "$root/patroni1.log" "${as_postgres[@]}" patroni "$root/node1/patroni.yml"
wait_for 60 "primary" has_leader
# The password goes in on standard input, not on a command line.
"${as_postgres[@]}" "$pg_bin/psql" -q -v ON_ERROR_STOP=1 -h "$root/node1/sock" -p "$(pg_port 1)" -U postgres -d postgres >/dev/null <<SQL
CREATE ROLE lexicarta LOGIN PASSWORD '$app_password';
CREATE DATABASE lexicarta OWNER lexicarta;
CREATE DATABASE probe;
\c probe
CREATE TABLE commits(at timestamptz DEFAULT now());
SQL
echo "INSERT INTO commits DEFAULT VALUES;" >"$root/probe.sql"
spawn patroni2 "$root/patroni2.log" "${as_postgres[@]}" patroni "$root/node2/patroni.yml"
wait_for 120 "synchronous replica" has_sync
echo "   primary $(member_with leader), synchronous replica $(member_with sync_standby)"

echo "== three lexicarta-server processes"
printf '127.0.0.1:*:lexicarta:lexicarta:%s\n' "$app_password" >"$root/lexicarta.pgpass"
secret >"$root/signing.key"
secret >"$root/admin.key"
chmod 600 "$root/lexicarta.pgpass" "$root/signing.key" "$root/admin.key"
start_server() {  # N
  local n="$1"
  fill "$here/server.json" SERVER_PORT="$(server_port "$n")" PG1_PORT="$(pg_port 1)" PG2_PORT="$(pg_port 2)" \
    PASSFILE="$root/lexicarta.pgpass" DATA_DIR="$root/server$n" SIGNING_KEY_FILE="$root/signing.key" \
    ADMIN_KEY_FILE="$root/admin.key" >"$root/server$n.json"
  # All the load comes from one address, so builds with per-address limits have them lifted.
  if grep -q requestsPerSecondPerAddress server/app/settings.cpp; then
    sed -i 's/"workers"/"requestsPerSecondPerAddress": 0, "maxConnectionsPerAddress": 0, "workers"/' "$root/server$n.json"
  fi
  spawn "server$n" "$root/server$n.log" "$server_bin" serve --config "$root/server$n.json"
  wait_for 30 "server $n" listening "$(server_port "$n")"
}
for n in 1 2 3; do start_server "$n"; done

echo "== HAProxy"
fill "$here/haproxy.cfg" SERVER1_PORT="$(server_port 1)" SERVER2_PORT="$(server_port 2)" SERVER3_PORT="$(server_port 3)" \
  FRONT1_PORT="$(front_port 1)" FRONT2_PORT="$(front_port 2)" FRONT3_PORT="$(front_port 3)" >"$root/haproxy.cfg"
spawn haproxy "$root/haproxy.log" haproxy -f "$root/haproxy.cfg" -db
front_healthy() { curl -sf --max-time 1 "http://127.0.0.1:$(front_port "$1")/healthz"; }
for n in 1 2 3; do wait_for 30 "HAProxy frontend $n" front_healthy "$n"; done

# Processor time of processes and their children, in clock ticks (live children, and what the
# ones that ended left with their parent).
ticks() {
  local total=0
  for p in "$@" $(pgrep -P "$(IFS=,; echo "$*")" 2>/dev/null || true); do
    [ -r "/proc/$p/stat" ] || continue
    total=$(( total + $(sed 's/^.*) //' "/proc/$p/stat" | awk '{print $12 + $13 + $14 + $15}') ))
  done
  echo "$total"
}
components=(server1 server2 server3 pg1 pg2 haproxy)
component_pids() {
  case "$1" in
    pg1|pg2) postmaster "${1#pg}" ;;
    *) echo "${pid[$1]:-0}" ;;
  esac
}

# server_load_bench against frontend N, in the background until finish_load; ARGS go to it.
start_load() {  # N LABEL ARGS...
  local front="$1" label="$2"; shift 2
  rm -f "$root/started" "$root/load.out"
  spawn load "$root/load.out" "$load_bin" --target ours --url "http://127.0.0.1:$(front_port "$front")" \
    --timeout-ms 10000 --start-file "$root/started" --label "$label" "$@"
  wait_for 300 "start of the load" test -f "$root/started"
}
finish_load() {
  local status=0
  wait "${pid[load]}" || status=$?
  unset 'pid[load]'
  sed 's/^/   /' "$root/load.out"
  return "$status"
}

# How long one commit takes on the primary, alone: what every write that holds a lock of its
# own waits for, with the synchronous replica and with the primary's own disk only.
commit_latency() {  # SYNCHRONOUS_COMMIT
  local n; n=$(member_with leader); n=${n#pg}
  PGOPTIONS="-c synchronous_commit=$1" "${as_postgres[@]}" "$pg_bin/pgbench" -n -h "$root/node$n/sock" -p "$(pg_port "$n")" \
    -U postgres -c 1 -T 3 -f "$root/probe.sql" probe 2>/dev/null | awk '/latency average/ {print $4}'
}

summary=()
throughput() {  # LABEL ARGS...: a run with 1, 2 and 3 servers
  local label="$1"; shift
  echo "== throughput, $label: ${seconds}s each, 96 connections, unthrottled"
  echo "   one commit alone: $(commit_latency on) ms with the synchronous replica, $(commit_latency local) ms on the primary only"
  for n in 1 2 3; do
    echo "   load average $(load_average)"
    start_load "$n" "$n server(s), $label" --seconds "$seconds" --connections 96 --players 2000 --detail yes "$@"
    local -A before=()
    for c in "${components[@]}"; do before[$c]=$(ticks $(component_pids "$c")); done
    local started busy="" used; started=$(now)
    finish_load || true
    local elapsed; elapsed=$(since "$started")
    for c in "${components[@]}"; do
      used=$(( $(ticks $(component_pids "$c")) - ${before[$c]} ))
      busy+=" $c $(awk -v t="$used" -v s="$elapsed" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz / s }')"
    done
    echo "   cores busy:$busy"
    summary+=("$(head -1 "$root/load.out")")
    last_rate=$(head -1 "$root/load.out" | awk '{for (i = 1; i < NF; i++) if ($(i + 1) == "req/s") print int($i)}')
  done
}
throughput "game mix"
# The fault runs offer a third of what three servers took, so that two can carry it and what is
# seen is the fault.
fault_rate=$(( last_rate / 3 > 200 ? last_rate / 3 : 200 ))
throughput "saves leave coins alone" --same-coins yes

fault_run() {  # TITLE FAULT: the checked workload through all three servers, FAULT called 10 s in
  echo "== fault: $1 (at +${fault_at}s of ${fault_seconds}s, ${fault_rate} req/s offered, load average $(load_average))"
  start_load 3 "$1" --seconds "$fault_seconds" --connections 48 --players 960 --rate "$fault_rate" --check yes
  local started; started=$(now)
  sleep "$fault_at"
  local at what; at=$(since "$started")
  what="$("$2")"
  echo "   +${at}s: $what"
  finish_load || echo "   the check FAILED"
  summary+=("$1: $what" "$(grep -E 'refused writes' "$root/load.out")" "$(grep -E 'acknowledged writes:' "$root/load.out")")
}

kill_primary_postgres() {
  local old; old=$(member_with leader)
  local pm; pm=$(postmaster "${old#pg}")
  kill -KILL "$pm" $(pgrep -P "$pm") 2>/dev/null || true
  local killed new=""; killed=$(now)
  for _ in $(seq 1 300); do
    new=$(member_with leader)
    [ -n "$new" ] && [ "$new" != "$old" ] && break
    sleep 0.2
  done
  echo "SIGKILL to the PostgreSQL of $old (postmaster $pm and its children); Patroni promoted ${new:-nobody} $(since "$killed")s later"
}
switch_over() {
  local old new; old=$(member_with leader); new=$(member_with sync_standby)
  local asked; asked=$(now)
  local answer; answer=$(curl -s --max-time 30 -X POST -d "{\"leader\":\"$old\",\"candidate\":\"$new\"}" \
    "http://127.0.0.1:$(rest_port "${old#pg}")/switchover")
  echo "switchover from $old to $new asked of Patroni, answered after $(since "$asked")s: $answer"
}
kill_server() {
  kill -KILL "${pid[server2]}"
  echo "SIGKILL to server 2 (pid ${pid[server2]}); HAProxy routes around it"
}
kill_primary_etcd() {
  local leader; leader=$(member_with leader)
  local n=${leader#pg}
  local raft; raft=$(ETCDCTL_API=3 etcdctl --endpoints="http://127.0.0.1:$(etcd_port "$n")" endpoint status -w json 2>/dev/null |
    "$python" -c 'import json, sys; s = json.load(sys.stdin)[0]["Status"]; print("the raft leader" if s["header"]["member_id"] == s["leader"] else "a raft follower")' || echo "?")
  kill -KILL "${pid[etcd$n]}"
  echo "SIGKILL to etcd member e$n ($raft), on the machine of the primary $leader"
}

fault_run "primary PostgreSQL killed" kill_primary_postgres
back=$(now)
wait_for 180 "synchronous replica again" has_sync
summary+=("   primary now $(member_with leader); $(member_with sync_standby) synchronous replica again $(since "$back")s after the run")

fault_run "planned switchover" switch_over
wait_for 180 "synchronous replica again" has_sync

fault_run "server process killed" kill_server
start_server 2
wait_for 30 "server 2 back behind HAProxy" front_healthy 3

primary_before=$(member_with leader)
fault_run "etcd member of the primary killed" kill_primary_etcd
summary+=("   primary before $primary_before, after $(member_with leader)")
for n in 1 2 3; do
  alive "etcd$n" || { start_etcd "$n"; wait_for 30 "etcd member $n back" etcd_healthy "$n"; }
done

echo "== summary (load average $(load_average))"
printf '   %s\n' "${summary[@]}"
