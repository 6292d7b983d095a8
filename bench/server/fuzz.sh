#!/usr/bin/env bash
# Builds the libFuzzer targets of the server (clang from Debian) and runs each for a bounded
# time: the HTTP request parser, database paths and query strings, the rules language, and
# JSON bodies through the tree store. Inputs may be as large as a megabyte; the JSON targets
# use a dictionary of nesting tokens and start from seeds that nest far deeper than allowed.
# Not part of CI.
#
#   bench/server/fuzz.sh [SECONDS_PER_TARGET]      (default 60)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
out="build/fuzz"
mkdir -p "$out"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. $(pkg-config --cflags libpqxx libpq libsodium))
libs=($(pkg-config --libs libpqxx libpq libsodium) -lsqlite3 -lpthread)
mapfile -t sources < <(ls server/http/request_parser.cpp server/http/http_message.cpp server/http/server_log.cpp server/db/*.cpp \
  server/rules/*.cpp)
echo "== building fuzz targets into $out"
objects=()
for source in "${sources[@]}"; do
  object="$out/$(echo "$source" | tr / _).o"
  clang++ "${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -c "$source" -o "$object"
  objects+=("$object")
done
for target in request_parser path_query rules json_body; do
  clang++ "${flags[@]}" "bench/server/fuzz/fuzz_$target.cpp" "${objects[@]}" "${libs[@]}" -o "$out/fuzz_$target"
done
# Seeds that once overflowed the stack: 100,000 levels of arrays and of objects.
seed() {  # target name text
  mkdir -p "$out/corpus_$1"
  printf '%s' "$3" > "$out/corpus_$1/$2"
}
deep_arrays="$(printf '%*s' 100000 '' | tr ' ' '[')$(printf '%*s' 100000 '' | tr ' ' ']')"
deep_objects="$(printf '{"a":%.0s' $(seq 20000))1$(printf '}%.0s' $(seq 20000))"
for target in json_body rules; do
  seed "$target" deep_arrays "$deep_arrays"
  seed "$target" deep_objects "$deep_objects"
done
seed request_parser deep_body "PUT /a.json HTTP/1.1"$'\r\n'"Content-Length: ${#deep_arrays}"$'\r\n\r\n'"$deep_arrays"
# Each run's whole output goes to its log; the figures and any crash report are printed here.
# A fuzzer that stops on a crash, a leak or a timeout exits non-zero, and so does this script;
# the input that did it is kept as $out/fuzz_<target>-crash-<hash> (or -leak-, -timeout-).
failed=()
for target in request_parser path_query rules json_body; do
  echo "== fuzz_$target for ${seconds}s"
  mkdir -p "$out/corpus_$target"
  dict=()
  if [ "$target" = json_body ] || [ "$target" = rules ]; then dict=(-dict=bench/server/fuzz/json.dict); fi
  log="$out/fuzz_$target.log"
  status=0
  "$out/fuzz_$target" -max_total_time="$seconds" -max_len=1048576 "${dict[@]}" -print_final_stats=1 \
    -artifact_prefix="$out/fuzz_$target-" "$out/corpus_$target" >"$log" 2>&1 || status=$?
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|==.*ERROR|SUMMARY|artifact_prefix|Test unit written)" "$log" || true
  if [ "$status" -ne 0 ]; then failed+=("fuzz_$target (exit $status, the whole output in $log)"); fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  printf '== found a fault: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "== no fuzzer found a fault"
