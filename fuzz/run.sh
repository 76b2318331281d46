#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time on a
# seed corpus of its own (made here from the fixtures and the shipped
# files) and the corpus it has grown so far.
#   fuzz/run.sh [seconds] [target...]
#     seconds  per target (default 15)
#     target   load_messages, line_editor, dos_names, resident_settings,
#              pattern_engine, module_image, pattern_walk (default: all)
#   FUZZ_BUILD_DIR  build folder (default build/fuzz); the corpora grow in
#                   its corpus/TARGET folders
#   FUZZ_RUNS       instead of a time: this many executions per target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(load_messages line_editor dos_names resident_settings pattern_engine module_image pattern_walk)
fi
build=${FUZZ_BUILD_DIR:-build/fuzz}

cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"${SILBORA_JOBS:-$(nproc)}"

seeds="$build/seeds"
rm -rf "$seeds"
byte() { printf "\\x$(printf %02x "$1")"; }
seed() {  # seed <target> <file>: standard input becomes that file in the target's seeds
  mkdir -p "$seeds/$1"
  cat >"$seeds/$1/$2"
}

# the loader: a count byte, a heap byte, then the file's content
for f in tests/messages/data/loader/*.MSG tests/messages/data/search/*/SILBORA.MSG; do
  name=$(echo "$f" | tr '/' '_')
  { byte 0; byte 0; cat "$f"; } | seed load_messages "$name-1"
  { byte 2; byte 0; cat "$f"; } | seed load_messages "$name-3"
done
{ byte 30; byte 0; cat data/drive/SILBORA.MSG; } | seed load_messages shipped-31
{ byte 30; byte $((0x80 | 40)); cat data/drive/SILBORA.MSG; } | seed load_messages shipped-31-small-heap

# the editor: capacity, row, column, start at end and text length, the
# characters taken, then keys
{ byte 50; byte 10; byte 30; byte 0; byte 31; printf 'hyphenation\r'; } | seed line_editor word
{ byte 10; byte 3; byte 0; byte 9; byte 31; printf 'ab\0\x4b\0\x4bX\0\x52YZ\0\x47\0\x53\0\x4f\b\b\r'; } |
  seed line_editor editing-keys
{ byte 8; byte 24; byte 70; byte 15; byte 1; printf 'abcdefghij\0\x73\0\x74\0\x4fzz\x1b'; } |
  seed line_editor full-and-clears
{ byte 20; byte 0; byte 0; byte 0; byte 16; printf '\x80\x9a\xa5\xff\0\x52\x81\x82\r'; } | seed line_editor high-codes

# DOS names: the current directory's number, then the name
n=0
for name in 'C:\MSGS\SILBORA.MSG' 'msgs/silbora.msg' 'INNER\SILBORA.MSG' 'CHAIN\..\TOP.TXT' \
            'ABS\Deep\FILE.TXT' 'SELF\SELF\TOP.TXT' 'LOOP\X' 'OUT\secret.txt' 'UP\secret.txt' \
            'LEAK.TXT' 'FIFO' '..\..\outside\secret.txt' 'c:' 'C:\' 'D:\TOP.TXT' 'TOP.TXT\'; do
  { byte $((n % 5)); printf '%s' "$name"; } | seed dos_names "name-$n"
  n=$((n + 1))
done
{ byte 2; printf 'BACK'; } | seed dos_names back
{ byte 4; printf '..\Mixed\Deep\BACK'; } | seed dos_names chain-back

# the resident's settings
n=0
for setting in 'min_word_length=5' 'status=-1' 'option_1=0x8000' 'segment=0x2000' 'description=Test words' \
               'characters=A-Za-z\x80-\x9A\xA0-\xA5' 'characters=a-c\x80\-\\-' 'characters=z-a' \
               'characters=\q' 'MIN_BEFORE_HYPHEN=-0x10'; do
  printf '%s' "$setting" | seed resident_settings "setting-$n"
  n=$((n + 1))
done

# the pattern engine: word length, word, limits, then a prepared file
"$build/fuzz_prepare_patterns" fuzz/seeds/small.dic "$build/small.pat" 2>/dev/null
{ byte 11; printf 'hyphenation'; byte 2; byte 3; cat "$build/small.pat"; } | seed pattern_engine small
{ byte 8; printf "co-op's"; byte 0; byte 0; byte 1; cat "$build/small.pat"; } | seed pattern_engine separators
# a real language's patterns, small enough to keep the engine's target fast
if [ -f /usr/share/hyphen/hyph_it_IT.dic ] &&
   "$build/fuzz_prepare_patterns" /usr/share/hyphen/hyph_it_IT.dic "$build/it_IT.pat" 2>/dev/null; then
  { byte 12; printf 'informazione'; byte 2; byte 2; cat "$build/it_IT.pat"; } | seed pattern_engine it_IT
fi

# the module image and its pattern file: see module_image_fuzz.cpp
{ byte 0; printf 'hyph_en_US.dic'; byte 0; cat fuzz/seeds/small.dic; } | seed module_image on-drive
{ byte 1; printf '/usr/share/hyphen/hyph_en_US.dic'; byte 0; } | seed module_image system-folder
{ byte 0; printf '../outside.dic'; byte 0; } | seed module_image outside

# the walk: the limits, a pattern file, a zero byte, the word
{ byte 0; cat fuzz/seeds/small.dic; byte 0; printf 'hyphenation'; } | seed pattern_walk small
{ byte $((0x55)); printf 'ISO8859-1\nLEFTHYPHENMIN 1\no1b\nNEXTLEVEL\no1o\nb1a\na1r\ns1sz/sz=sz,1,3\n'; byte 0; printf "foobar-o'bassz"; } |
  seed pattern_walk levels
{ byte $((0xff)); printf 'UTF-8\n\xc3\xa41b\nNOHYPHEN -,\xc3\xa4\n'; byte 0; printf 'b\xc3\xa4b-\xc3\xa4bb'; } | seed pattern_walk utf8

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  limit=(-max_total_time="$seconds")
  if [ -n "${FUZZ_RUNS:-}" ]; then
    limit=(-runs="$FUZZ_RUNS")
  fi
  echo "== $target"
  if ! "$build/${target}_fuzz" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/$target-" "$corpus" "$seeds/$target" 2>"$build/$target.log"; then
    status=1
  fi
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec)' "$build/$target.log" || true
  if [ $status -ne 0 ]; then
    tail -40 "$build/$target.log"
    break
  fi
done
exit $status
