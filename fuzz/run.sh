#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time on a
# seed corpus of its own (made here from the fixtures and the shipped
# files) and the corpus it has grown so far.
#   fuzz/run.sh [seconds] [target...]
#     seconds  per target (default 15)
#     target   load_messages, line_editor, dos_names, resident_settings,
#              pattern_engine, module_image, exceptions, language,
#              terminal_keys, text_words, options, word_list, pattern_walk,
#              pattern_cache, pattern_builder (default: all)
#   FUZZ_BUILD_DIR  build folder (default build/fuzz); the corpora grow in
#                   its corpus/TARGET folders
#   FUZZ_RUNS       instead of a time: this many executions per target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(load_messages line_editor dos_names resident_settings pattern_engine module_image
           exceptions language terminal_keys text_words options word_list pattern_walk pattern_cache
           pattern_builder)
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

# the module image and its pattern file: see module_image_fuzz.cpp; real
# files whole where they are small, the start of a large one
{ byte 1; printf 'PAT\FUZZ.DIC'; byte 0; cat fuzz/seeds/small.dic; } | seed module_image on-drive
{ byte 0; printf '/usr/share/hyphen/hyph_en_US.dic'; byte 0; } | seed module_image system-folder
{ byte 0; printf '../outside.dic'; byte 0; } | seed module_image outside
{ byte 1; printf 'PAT\FUZZ.DIC'; byte 0; printf 'UTF-8\ny1p/yp=p,1,2\ne1n/n=n,2,1\ns1e/se=,1,2\nt1a\nt1i/x\n'; } |
  seed module_image non-standard
for lang in it_IT es_ES; do
  if [ -f "/usr/share/hyphen/hyph_$lang.dic" ]; then
    { byte 3; printf 'FUZZ.DIC'; byte 0; cat "/usr/share/hyphen/hyph_$lang.dic"; } | seed module_image "$lang"
  fi
done
# (libhyphen loses the first of two NOHYPHEN lines of one level: the
# pattern file check refuses them)
{ byte 3; printf 'FUZZ.DIC'; byte 0; printf 'UTF-8\nNOHYPHEN a\nNOHYPHEN b\n1a1\nNEXTLEVEL\nNOHYPHEN c\nh1y\n'; } |
  seed module_image no-hyphen-twice
# (libhyphen reads 19 bytes of the first line as the encoding's name and
# the rest as a pattern line of its own)
{ byte 3; printf 'FUZZ.DIC'; byte 0; printf 'ISO-8859-15:2001-08\n3\n1a1\n'; } | seed module_image long-encoding
# (a replacement with '=' in the first of two levels is refused: libhyphen
# writes past the word where it breaks a compound)
{ byte 1; printf 'PAT\FUZZ.DIC'; byte 0; printf 'UTF-8\ne1n/abcdefghijklmnopqrs=,1,2\nNEXTLEVEL\nh1y\n'; } |
  seed module_image compound-replacement
# (a TEXT before '=' as long as the letters from START is refused: where
# a word of parts is cut there, libhyphen cut the part again without end)
{ byte 1; printf 'PAT\FUZZ.DIC'; byte 0; printf 'UTF-8\n1\ns1e/se=,1,2\nt1aoo1p1t\nNEXTLEVEL'; } | seed module_image endless-cut
# (a NEXTLEVEL line read in pieces that the target leaves out: the level
# stays, else a pattern repeated across it reached libhyphen twice in one level)
seed module_image dropped-level <fuzz/seeds/module_image_dropped_level.bin
# (NOHYPHEN lines in pieces of a NEXTLEVEL line cut by NUL bytes: where
# the target left the level out, two NOHYPHEN lines of one level reached
# libhyphen, which lost the first; two in one level are refused)
seed module_image no-hyphen-twice-merged <fuzz/seeds/module_image_no_hyphen_twice_merged.bin
# (an empty NOHYPHEN string is refused: libhyphen would find it everywhere)
{ byte 3; printf 'FUZZ.DIC'; byte 0; printf 'UTF-8\nNOHYPHEN a,\nh1y\n'; } | seed module_image no-hyphen-empty
if [ -f /usr/share/hyphen/hyph_en_US.dic ]; then
  { byte 1; printf 'C:\PAT\FUZZ.DIC'; byte 0; head -c 4000 /usr/share/hyphen/hyph_en_US.dic; } |
    seed module_image en_US-start
fi

# the DOS pattern builder: a code page's number among the host's, then a
# .dic file (real files' first 80 lines, levels, non-standard patterns)
{ byte 0; cat fuzz/seeds/small.dic; } | seed pattern_builder small
{ byte 1; printf 'ISO8859-1\nLEFTHYPHENMIN 1\nCOMPOUNDLEFTHYPHENMIN 2\n1-1\nNEXTLEVEL\no1b\nb1a\ns1sz/sz=sz,1,3\nc1k/kk=k,1,1\n'; } |
  seed pattern_builder levels-non-standard
n=0
for lang in it_IT hu_HU pl_PL ru_RU el_GR; do
  if [ -f "/usr/share/hyphen/hyph_$lang.dic" ]; then
    { byte $((n * 2)); head -n 80 "/usr/share/hyphen/hyph_$lang.dic"; } | seed pattern_builder "$lang"
    n=$((n + 1))
  fi
done

# the compiled patterns: changes to the true form, three bytes each (none:
# the form as it is; two bytes: the form cut at an offset)
printf '' | seed pattern_cache unchanged
{ byte 40; byte 0; } | seed pattern_cache cut-in-the-header
{ byte 100; byte 0; byte 255; } | seed pattern_cache one-byte-changed

# the walk: the limits, a pattern file, a zero byte, the word
{ byte 0; cat fuzz/seeds/small.dic; byte 0; printf 'hyphenation'; } | seed pattern_walk small
{ byte $((0x55)); printf 'ISO8859-1\nLEFTHYPHENMIN 1\no1b\nNEXTLEVEL\no1o\nb1a\na1r\ns1sz/sz=sz,1,3\n'; byte 0; printf "foobar-o'bassz"; } |
  seed pattern_walk levels
{ byte $((0xff)); printf 'UTF-8\n\xc3\xa41b\nNOHYPHEN -,\xc3\xa4\n'; byte 0; printf 'b\xc3\xa4b-\xc3\xa4bb'; } | seed pattern_walk utf8

# the exceptions: lines made from a real language's patterns (each odd digit
# a point; the first 500, so that the index grows six times and the words'
# numbers pass one byte), and the shapes the reader refuses
if [ -f /usr/share/hyphen/hyph_en_US.dic ]; then
  { byte 0; sed -n '2,500p' /usr/share/hyphen/hyph_en_US.dic | tr -d '.' | sed 's/[13579]/-/g; s/[02468]//g; s/^-*//; s/-*$//'; } |
    seed exceptions en_US-patterns
fi
{ byte 2; printf 'ta-ble\r\npro-ject # a comment\n\n  hy-phen-ation  \n# only a comment\nTa-ble\n\x1aafter-end\n'; } |
  seed exceptions shapes
{ byte 1; printf '\x84-\x94-\x81\n-edge\nedge-\ndou--ble\ntwo words\nctrl\x01\n'; } | seed exceptions refused

# a pattern file's language: the start of real files (the encoding, the
# keyword lines and the first patterns: 80 lines; German's keywords follow
# 30 lines of comments, of which the last few are kept), under each name and
# with each code page
n=0
for f in fuzz/seeds/small.dic /usr/share/hyphen/hyph_{de_DE,en_US,it_IT,sv_SE,es_ES,nl_NL,ru_RU,el_GR,pl_PL,lt_LT}.dic; do
  if [ -f "$f" ]; then
    case "$f" in
      *de_DE*) start() { head -n 1 "$1"; sed -n '29,90p' "$1"; } ;;
      *) start() { head -n 80 "$1"; } ;;
    esac
    { byte $((n % 6 | (n % 8) << 3)); start "$f"; } | seed language "$(basename "$f")"
    n=$((n + 1))
  fi
done
{ byte 1; printf 'UTF-8\nLEFTHYPHENMIN 1\nRIGHTHYPHENMIN 40000\nNOHYPHEN -,\x27\n.a1b\n'; } | seed language keywords

# the terminal's reports: 0xFF k is the key code KEY_MIN + k
{ byte 1; printf 'a\x1b[1~b\x1b[1;5D\x1bOP\x1b[24~\xc3\xa9\r\x7f'; } | seed terminal_keys sequences
{ byte 6; printf '\xffH\xff\xf0x\xff\xf3\x1b[200~y\x1b'; } | seed terminal_keys codes
{ byte 0; printf '\x82\xe9\xc3\x1b[<0;3;4M\x1b['; } | seed terminal_keys latin1

# running text: the project's own pages
{ byte 1; head -c 2500 web/index.html; } | seed text_words html
{ byte 2; head -c 2500 README.md; } | seed text_words readme
{ byte 0; printf "co-op's \xe2\x80\x99tis Stra\xc3\x9fe na\xc3\xafve \xff\xfe x\n"; } | seed text_words letters

# command lines, arguments at zero bytes
n=0
for line in '--words hyphenation Representation' '--language=de-DE --words Silbe --format json' \
            '--words - --hyphen=&shy;' '--resident min_word_length=3 --resident characters=A-Za-z' \
            '--keys K --screen S --trace T --code-page 850 --video-mode 7' '--text - --markup html --no-cache' \
            '--web --port 8080' '--exceptions A.EXC --exceptions B.EXC --patterns x.dic' '--language list' \
            '--drive D --cd C:\QUILMAR --set PATH=C:\ --no-resident'; do
  printf '%s' "$line" | tr ' ' '\0' | seed options "line-$n"
  n=$((n + 1))
done

# the batch word list: see word_list_fuzz.cpp
{ byte 7; printf '\xef\xbb\xbfhyphenation\tRepresentation\r\n\n  Stra\xc3\x9fe \xff word\x0b'; } | seed word_list shapes
{ byte 0; head -c 3000 README.md; } | seed word_list readme
{ byte 200; head -c 3000 README.md; } | seed word_list readme-large-pieces

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$seeds/$target"  # a target without seeds of its own starts from nothing
  limit=(-max_total_time="$seconds")
  if [ -n "${FUZZ_RUNS:-}" ]; then
    limit=(-runs="$FUZZ_RUNS")
  fi
  # inputs grow up to the largest seed or 4,096 bytes, libFuzzer's own
  # rule (real files set the sizes that matter); a burst of terminal keys
  # is a run of keys whose sequences are a few dozen bytes, and a longer
  # one only costs more
  length=()
  if [ "$target" = terminal_keys ]; then
    length=(-max_len=512)
  fi
  echo "== $target"
  if ! "$build/${target}_fuzz" "${limit[@]}" "${length[@]}" -timeout=10 -reload=0 -rss_limit_mb=2048 -print_final_stats=1 \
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
