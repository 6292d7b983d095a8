#!/usr/bin/env bash
# Memory with held event streams: starts lexicarta-server (release build, SQLite) and holds
# N streams on it with server_streams_bench, which prints the server's resident memory before
# and after. Not part of CI.
#
#   bench/server/streams.sh [STREAMS]      (default 10000; SERVER_BIN=path measures another build)
set -euo pipefail
cd "$(dirname "$0")/../.."
count="${1:-10000}"
root="$(mktemp -d /tmp/lexicarta-streams.XXXXXX)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

cmake --preset release >/dev/null
cmake --build --preset release --target lexicarta-server server_streams_bench -j 4 >/dev/null
echo "streamsadmin" > "$root/admin.key"
cat > "$root/server.json" <<JSON
{"listen":"127.0.0.1:0","dataDir":"$root/data","adminKeyFile":"$root/admin.key"}
JSON
"${SERVER_BIN:-build/release/server/lexicarta-server}" serve --config "$root/server.json" >"$root/server.log" 2>&1 &
pid=$!
port=""
for _ in $(seq 1 300); do
  port=$(sed -nE 's/.*listening on port ([0-9]+).*/\1/p' "$root/server.log")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "streams.sh: the server did not start: $(cat "$root/server.log")"; exit 1; }
build/release/bench/server_streams_bench --url "http://127.0.0.1:$port" --pid "$pid" --admin-key streamsadmin \
  --streams "$count"
