#!/usr/bin/env bash
# Installs the Debian packages silbora needs, the one list of them (the
# README's commands and .ci/run use it).
#   scripts/install-deps.sh [run|test|ci]
#     run   what building and running silbora needs
#     test  run, and what the tests need (the default)
#     ci    test, and what the sanitizer build, the fuzz targets and the
#           format-check and tidy targets need
# Packages already installed or provided are left alone; when something is
# missing the package lists are updated first. As root it calls apt-get
# directly, otherwise through sudo.
set -euo pipefail

mode=${1:-test}

# the release build (the program; the DOS package, with the patterns of
# every language it ships; the web page, whose emulator npm installs) and
# what the installed program starts (dosbox for --dos, python3's web server
# for --web); lld lays the code a run executes out together. The pattern
# packages: the languages of code pages 437 and 850, then of 852, 866, 869
# (Greek) and 775 (Baltic), and the others the tests meet
run_packages=(cmake ninja-build g++ lld libncurses-dev libhyphen-dev hyphen-en-us
              hyphen-en-gb hyphen-de hyphen-nl hyphen-sv hyphen-es hyphen-it
              hyphen-da hyphen-no hyphen-pt-pt hyphen-pt-br hyphen-is hyphen-af hyphen-id hyphen-gl
              hyphen-cs hyphen-sk hyphen-pl hyphen-hu hyphen-hr hyphen-sl hyphen-ro hyphen-sr
              hyphen-ru hyphen-uk hyphen-bg hyphen-be hyphen-el hyphen-lt hyphen-lv
              hyphen-fr hyphen-ca
              nodejs npm dosbox python3)
# GoogleTest; man-db for the manual's test, locales for the tests that make
# a Latin-1 locale; the word lists the DOS engine is compared with libhyphen
# over (the tests read each list by its own name, never /usr/share/dict/words;
# where Debian has no list of a language, its hunspell dictionary's words)
test_packages=(libgtest-dev libgmock-dev wamerican tmux chromium man-db locales
               wbritish wngerman wdutch wswedish wspanish witalian
               hunspell-pl hunspell-cs hunspell-sk hunspell-hr hunspell-sl hunspell-sr hunspell-hu
               hunspell-ru hunspell-bg hunspell-el hunspell-lt hunspell-lv hunspell-da hunspell-no
               hunspell-is hunspell-ca hunspell-gl hunspell-id hunspell-pt-pt hunspell-pt-br
               hunspell-ro hunspell-af)
ci_packages=(clang libclang-rt-14-dev clang-format-14 clang-tidy-14 make)

case "$mode" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  ci) packages=("${run_packages[@]}" "${test_packages[@]}" "${ci_packages[@]}") ;;
  -h | --help)
    sed -n '2,11s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
  *)
    echo "install-deps.sh: unknown set '$mode' (run, test or ci)" >&2
    exit 64
    ;;
esac

# A package is there when it is installed or when an installed package
# provides it (some builds of nodejs bring npm and conflict with Debian's).
provided=" $(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
  sed -n 's/^ii *|//p' | tr ',' '\n' | sed 's/(.*//; s/ //g' | tr '\n' ' ' || true) "
missing=()
for p in "${packages[@]}"; do
  [[ "$provided" == *" $p "* ]] && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "install-deps.sh: not root and no sudo; install these as root: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
