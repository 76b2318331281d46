#!/usr/bin/env bash
# Builds the loader's fuzz target with clang and runs it for a bounded time
# on a seed corpus made from the message fixtures and the shipped file.
#   fuzz/run.sh [seconds]        (default 30; FUZZ_BUILD_DIR, default build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${FUZZ_BUILD_DIR:-build/fuzz}

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)"

# seed inputs: a count byte, a heap byte, then the file's content
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/corpus"
seed() {  # seed NAME COUNT-BYTE HEAP-BYTE FILE
  { printf "\\x$(printf %02x "$2")\\x$(printf %02x "$3")"; cat "$4"; } >"$seeds/$1"
}
for f in tests/messages/data/loader/*.MSG tests/messages/data/search/*/SILBORA.MSG; do
  name=$(echo "$f" | tr '/' '_')
  seed "$name-1" 0 0 "$f"
  seed "$name-3" 2 0 "$f"
done
seed shipped-31 30 0 data/drive/SILBORA.MSG
seed shipped-31-small-heap 30 $((0x80 | 40)) data/drive/SILBORA.MSG

"$build/load_messages_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$build/corpus" "$seeds"
