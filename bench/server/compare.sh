#!/usr/bin/env bash
# Comparative load run on loopback: lexicarta-server on SQLite, lexicarta-server on PostgreSQL,
# and Parse Server (npm) on the same PostgreSQL, each pinned to two cores, driven by
# server_load_bench with the game's mixed workload. Prints one line per run.
#
#   bench/server/compare.sh [SECONDS]      (default 10 seconds per run; FUZZ_SECONDS=30 per fuzz target after)
#
# BASELINE_BIN=path/to/lexicarta-server also runs that build (an earlier one) in the same run,
# for figures before and after side by side. Each unthrottled run of ours also prints the
# server's processor time per request, which other load on the machine disturbs less than
# requests per second.
#
# Needs: the Debian postgresql package, node and npm (Parse Server is installed into a temp
# folder with npm). Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-10}"
root="$(mktemp -d /tmp/lexicarta-compare.XXXXXX)"
chmod 755 "$root"
pg_bin=/usr/lib/postgresql/15/bin
server_cores=0,1
load_cores="2-$(( $(nproc) - 1 ))"
[ "$(nproc)" -ge 4 ] || { echo "compare.sh: needs at least 4 cores (2 for the server, the rest for the load)"; exit 2; }

as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  as_postgres "$pg_bin/pg_ctl" stop -m fast -D "$root/pg" >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap cleanup EXIT

echo "== building (release)"
cmake --preset release >/dev/null
cmake --build --preset release --target lexicarta-server server_load_bench -j 4 >/dev/null
server_bin=build/release/server/lexicarta-server
load_bin=build/release/bench/server_load_bench

echo "== PostgreSQL"
mkdir -p "$root/pg" "$root/sock"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$root/pg" "$root/sock"
as_postgres "$pg_bin/initdb" -D "$root/pg" -U postgres -A trust >/dev/null
pg_port=$(( 25000 + RANDOM % 5000 ))
# PostgreSQL runs on the load's cores: the two server cores are the server's alone.
as_postgres taskset -c "$load_cores" "$pg_bin/pg_ctl" start -w -D "$root/pg" -l "$root/pg/server.log" \
  -o "-p $pg_port -k $root/sock -c listen_addresses=127.0.0.1 -c max_connections=200 -c shared_buffers=256MB" >/dev/null
for db in bench_ours bench_parse; do
  as_postgres "$pg_bin/psql" -q -h "$root/sock" -p "$pg_port" -U postgres -c "CREATE DATABASE $db" postgres
done

wait_port() {  # port [tenths of a second]
  for _ in $(seq 1 "${2:-100}"); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.1; done
  echo "compare.sh: nothing listens on port $1"; return 1
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The port the server says it listens on (it picks a free one).
listening_port() {  # log
  for _ in $(seq 1 300); do
    local port
    port=$(sed -nE 's/.*listening on port ([0-9]+).*/\1/p' "$1")
    [ -n "$port" ] && { echo "$port"; return 0; }
    sleep 0.1
  done
  echo "compare.sh: the server did not start: $(cat "$1")" >&2; return 1
}

run_ours() {  # label store workers [binary]
  local label="$1" store="$2" workers="$3" bin="${4:-$server_bin}" name="${1//\//-}"
  echo "benchadmin" > "$root/admin.key"
  cat > "$root/ours.json" <<JSON
{"listen":"127.0.0.1:0","store":"$store","dataDir":"$root/data-$name","adminKeyFile":"$root/admin.key","workers":$workers}
JSON
  taskset -c "$server_cores" "$bin" serve --config "$root/ours.json" >"$root/$name.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local port
  port=$(listening_port "$root/$name.log")
  local before after line
  before=$(cpu_ticks "$pid")
  line=$(taskset -c "$load_cores" "$load_bin" --target ours --url "http://127.0.0.1:$port" --seconds "$seconds" \
    --connections 32 --label "$label unthrottled" 2>"$root/$name.err" | tail -1) || true
  after=$(cpu_ticks "$pid")
  echo "$line"
  local requests
  requests=$(echo "$line" | sed -nE 's/.*\(([0-9]+) requests.*/\1/p')
  [ -n "$requests" ] && echo "    server processor time: $(( (after - before) * 1000000 / $(getconf CLK_TCK) / requests )) us a request (setup of 1000 players included)"
  taskset -c "$load_cores" "$load_bin" --target ours --url "http://127.0.0.1:$port" --seconds "$seconds" \
    --connections 32 --rate 2000 --label "$label @2000/s" || true
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

echo "== runs (server on cores $server_cores, load on cores $load_cores, ${seconds}s each)"
if [ -n "${BASELINE_BIN:-}" ]; then
  as_postgres "$pg_bin/psql" -q -h "$root/sock" -p "$pg_port" -U postgres -c "CREATE DATABASE bench_before" postgres
  run_ours "before/sqlite" "sqlite:$root/before.sqlite" 8 "$BASELINE_BIN"
  run_ours "before/postgres" "postgresql://postgres@127.0.0.1:$pg_port/bench_before" 16 "$BASELINE_BIN"
fi
run_ours "lexicarta/sqlite" "sqlite:$root/ours.sqlite" 8
run_ours "lexicarta/postgres" "postgresql://postgres@127.0.0.1:$pg_port/bench_ours" 16

parse_dir=/tmp/lexicarta-parse-server
if [ ! -d "$parse_dir/node_modules/parse-server" ]; then
  echo "== installing parse-server from npm into $parse_dir"
  mkdir -p "$parse_dir"
  (cd "$parse_dir" && npm init -y >/dev/null && npm install --no-audit --no-fund parse-server@9 >/dev/null)
fi
cp bench/server/parse_server.js "$parse_dir/"
parse_port=$(( 36000 + RANDOM % 2000 ))
(cd "$parse_dir" && exec taskset -c "$server_cores" node parse_server.js "$parse_port" \
  "postgresql://postgres@127.0.0.1:$pg_port/bench_parse" lexicarta-bench benchmaster) >"$root/parse.log" 2>&1 &
pids+=("$!")
wait_port "$parse_port" 600  # Node takes its time to start on a busy machine
parse_args=(--target parse --url "http://127.0.0.1:$parse_port/parse" --app-id lexicarta-bench --master-key benchmaster)
# A short first run creates the classes; then the same indexes as ours get created.
taskset -c "$load_cores" "$load_bin" "${parse_args[@]}" --seconds 1 --players 50 --label "parse warm-up" >/dev/null || true
as_postgres "$pg_bin/psql" -q -h "$root/sock" -p "$pg_port" -U postgres bench_parse \
  -c 'CREATE INDEX ON "Users"("DeviceId")' -c 'CREATE INDEX ON "UserLeaderboard"("CombinedLevelCoins")'
taskset -c "$load_cores" "$load_bin" "${parse_args[@]}" --seconds "$seconds" --connections 32 --label "parse-server/postgres unthrottled" || true
taskset -c "$load_cores" "$load_bin" "${parse_args[@]}" --seconds "$seconds" --connections 32 --rate 2000 --label "parse-server/postgres @2000/s" || true

# The fuzz targets, for a bounded time each (FUZZ_SECONDS=0 skips them).
fuzz_seconds="${FUZZ_SECONDS:-30}"
if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== fuzzing, ${fuzz_seconds}s per target"
  bench/server/fuzz.sh "$fuzz_seconds"
fi
