#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins for id, sudo, dpkg-query and
# apt-get on a PATH of their own: as root it calls apt-get itself, as a user
# through sudo, without sudo it says what to install; the lists are updated
# before the install; nothing is done when everything is there.
#   install_deps_test.sh SCRIPT
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# make_path DIR WITH_SUDO: the stand-ins; FAKE_UID, FAKE_INSTALLED (yes/no),
# FAKE_PROVIDES (what installed packages provide) and LOG steer them
make_path() {
  mkdir -p "$1"
  ln -s "$(command -v grep)" "$1/grep"
  ln -s "$(command -v env)" "$1/env"
  ln -s "$(command -v sed)" "$1/sed"
  ln -s "$(command -v tr)" "$1/tr"
  printf '#!%s\necho "$FAKE_UID"\n' "$BASH" >"$1/id"
  cat >"$1/dpkg-query" <<STUB
#!$BASH
case "\$*" in
  *Provides*) echo "ii |\$FAKE_PROVIDES" ;;
  *) [ "\$FAKE_INSTALLED" = yes ] && echo "install ok installed" ;;
esac
STUB
  printf '#!%s\necho "apt-get $* frontend=$DEBIAN_FRONTEND" >>"$LOG"\n' "$BASH" >"$1/apt-get"
  if [ "$2" = yes ]; then
    printf '#!%s\necho "sudo" >>"$LOG"\nexec "$@"\n' "$BASH" >"$1/sudo"
  fi
  chmod +x "$1"/*
}
make_path "$work/with_sudo" yes
make_path "$work/without_sudo" no

# check NAME SET UID INSTALLED PATH-DIR STATUS EXPECTED-CALLS [ABSENT]: the
# calls match the pattern EXPECTED-CALLS and name none of the packages ABSENT
check() {
  local log="$work/$1.log"
  : >"$log"
  LOG=$log FAKE_PROVIDES=${FAKE_PROVIDES:-} FAKE_UID=$3 FAKE_INSTALLED=$4 PATH="$work/$5" "$BASH" "$script" "$2" >/dev/null 2>"$work/$1.err"
  local status=$?
  local got
  got=$(cat "$log")
  local named=no absent
  for absent in ${8:-}; do
    [[ " $got " == *" $absent "* ]] && named=yes
  done
  if [ "$status" -ne "$6" ] || [[ "$got" != $7 ]] || [ $named = yes ]; then
    echo "FAIL $1: status $status (want $6), calls:" >&2
    echo "$got" >&2
    cat "$work/$1.err" >&2
    failures=$((failures + 1))
  fi
}

nl=$'\n'
update="apt-get update frontend=noninteractive"
install="apt-get install -y cmake *"
end="* frontend=noninteractive"
# the run set builds and runs what the release preset makes, and no test
check root_test test 0 no without_sudo 0 "$update${nl}${install}hyphen-en-us *dosbox *libgtest-dev *tmux *${end}" clang
check root_run run 0 no without_sudo 0 "$update${nl}${install}libhyphen-dev hyphen-en-us *nodejs npm dosbox python3${end}" \
  "libgtest-dev libgmock-dev tmux chromium"
check root_ci ci 0 no without_sudo 0 "$update${nl}${install}hyphen-en-us *dosbox *tmux *clang libclang-rt-14-dev${end}"
check user_with_sudo test 1000 no with_sudo 0 "sudo${nl}$update${nl}sudo${nl}${install}dosbox *${end}"
check user_without_sudo test 1000 no without_sudo 1 ""
check all_there test 1000 yes without_sudo 0 ""
check unknown_set everything 0 no without_sudo 64 ""
FAKE_PROVIDES="nodejs-doc, tmux (= 3.3), libfoo" check provided test 0 no without_sudo 0 "$update${nl}${install}dosbox *${end}" tmux
if ! grep -q "install these as root: cmake" "$work/user_without_sudo.err"; then
  echo "FAIL user_without_sudo: no advice on stderr" >&2
  failures=$((failures + 1))
fi

exit $((failures > 0))
