#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# tools/install-deps on machines that lack something, with stand-ins for
# id, sudo, dpkg, dpkg-query and apt-get on PATH that log what they are
# asked and change nothing: for each row, the exact commands it runs, its
# message and its status. It runs from a copy of its own, in a tree with
# no npm lock file, but for the last row's.
#   install_deps_test.sh INSTALL_DEPS WORK_DIR
# shellcheck disable=SC2016 # the stand-ins' scripts expand as they run
set -eu
work=$2
rm -rf "$work"
mkdir -p "$work/bin" "$work/tools" "$work/repo/tools"
install_deps=$work/repo/tools/install-deps
cp "$1" "$install_deps"
# The only real commands it may use besides the stand-ins.
for tool in grep sort env dirname find; do
    ln -s "$(command -v "$tool")" "$work/tools/$tool"
done
log=$work/log

stand_in() {
    printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"
    chmod +x "$work/bin/$1"
}
stand_in id '[ "$1" = -u ] && echo "$FAKE_UID"'
stand_in sudo 'echo "sudo $*" >>"$FAKE_LOG"'
stand_in npm 'echo "npm $* (in ${PWD##*/})" >>"$FAKE_LOG"'
stand_in apt-get 'echo "${DEBIAN_FRONTEND:+DEBIAN_FRONTEND=$DEBIAN_FRONTEND }apt-get $*" >>"$FAKE_LOG"
calls=0
[ ! -e "$FAKE_LOG.calls" ] || read -r calls <"$FAKE_LOG.calls"
calls=$((calls + 1))
echo "$calls" >"$FAKE_LOG.calls"
case $FAKE_APT in
"locked "*)
    case " ${FAKE_APT#locked} " in
    *" $calls "* | *" always "*)
        echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
        exit 100 ;;
    esac ;;
broken) echo "E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease" >&2; exit 100 ;;
esac'
stand_in dpkg 'case $1 in
--print-architecture) echo amd64 ;;
--print-foreign-architectures) printf "%s\n" $FAKE_FOREIGN ;;
*) echo "dpkg $*" >>"$FAKE_LOG" ;;
esac'
# The last argument is the package, the format that of install-deps. A
# package of FAKE_STATUS (PACKAGE:ARCHITECTURE=STATUS ...) has the lines
# given there, for each architecture (or the one its name asks); one of
# FAKE_MISSING is unknown; any other is installed for amd64 alone, or for
# the architecture its name asks.
stand_in dpkg-query 'for package; do :; done
[ "$3" = "\${Architecture} \${db:Status-Status}\\n" ] || { echo "dpkg-query: format $3" >&2; exit 2; }
name=${package%%:*} wanted=
case $package in *:*) wanted=${package#*:} ;; esac
found=
for entry in $FAKE_STATUS; do
    case $entry in
    "$name":*)
        found=yes entry=${entry#*:}
        [ -z "$wanted" ] || [ "$wanted" = "${entry%%=*}" ] || continue
        printf "%s %s\n" "${entry%%=*}" "${entry#*=}" ;;
    esac
done
[ -z "$found" ] || exit 0
case " $FAKE_MISSING " in
*" $package "*) echo "dpkg-query: no packages found matching $package" >&2; exit 1 ;;
esac
printf "%s installed\n" "${wanted:-amd64}"'
# sleep is logged, not slept; apt-get fails as FAKE_APT says, logging each
# call: "locked N M..." finds a lock held on its calls N, M... ("always",
# on every call), "broken" fails every call with a message of its own.
stand_in sleep 'echo "sleep $*" >>"$FAKE_LOG"'
# install_deps UID MISSING FOREIGN PROFILE: runs it with only the stand-ins
# and the tools above, in an environment of nothing else but FAKE_STATUS and
# FAKE_APT. PROFILE's words are its arguments.
install_deps() {
    rm -f "$log.calls"
    # shellcheck disable=SC2086 # the profile's words
    env -i FAKE_LOG="$log" FAKE_UID="$1" FAKE_MISSING="$2" FAKE_FOREIGN="$3" \
        FAKE_STATUS="${FAKE_STATUS:-}" FAKE_APT="${FAKE_APT:-}" \
        PATH="$work/bin:$work/tools" "$install_deps" $4
}

failures=0
# Each row: profile | uid | sudo (yes, no) | apt-get (yes, no) | missing |
# foreign architectures | dpkg's statuses (FAKE_STATUS) | how apt-get fails
# (FAKE_APT) | status | the commands, ";" between them | the message on
# standard error (or standard output for "installing"), "\n" between lines.
while IFS='|' read -r profile uid sudo apt missing foreign statuses fails status commands message
do
    [ -n "$profile" ] || continue
    rm -f "$log" "$work/bin/sudo.off" "$work/bin/apt-get.off"
    : >"$log"
    [ "$sudo" = yes ] || mv "$work/bin/sudo" "$work/bin/sudo.off"
    [ "$apt" = yes ] || mv "$work/bin/apt-get" "$work/bin/apt-get.off"
    got_status=0
    got_message=$(FAKE_STATUS=$statuses FAKE_APT=$fails \
        install_deps "$uid" "$missing" "$foreign" "$profile" 2>&1) || got_status=$?
    message=$(printf '%b' "$message" | sed "s|@INSTALL_DEPS@|$install_deps|")
    [ -e "$work/bin/sudo.off" ] && mv "$work/bin/sudo.off" "$work/bin/sudo"
    [ -e "$work/bin/apt-get.off" ] && mv "$work/bin/apt-get.off" "$work/bin/apt-get"
    got_commands=$(awk 'NR > 1 { printf ";" } { printf "%s", $0 }' "$log")
    row="install-deps $profile as uid $uid (sudo: $sudo, apt-get: $apt${fails:+ $fails}, missing:${missing:- nothing}${statuses:+, statuses: $statuses})"
    if [ "$got_status" != "$status" ] || [ "$got_commands" != "$commands" ] ||
        [ "$got_message" != "$message" ]; then
        failures=$((failures + 1))
        printf '%s\n  status   %s, not %s\n  commands %s\n      not  %s\n  message  %s\n      not  %s\n' \
            "$row" "$got_status" "$status" "$got_commands" "$commands" "$got_message" "$message"
    else
        echo "ok: $row"
    fi
done <<'TABLE'
run|0|no|yes|||||0||
run|1000|no|yes|||||0||
run|0|no|yes|libfast-float-dev||||0|DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends libfast-float-dev|install-deps: installing libfast-float-dev
run|0|yes|yes|cmake make g++ libfast-float-dev||||0|DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends cmake make g++ libfast-float-dev|install-deps: installing cmake make g++ libfast-float-dev
run|1000|yes|yes|libfast-float-dev||||0|sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends libfast-float-dev|install-deps: installing libfast-float-dev
run|1000|no|yes|libfast-float-dev||||1||install-deps: these packages are missing, and installing them needs root: libfast-float-dev
test|0|no|yes|libgtest-dev debhelper||||0|DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends libgtest-dev debhelper|install-deps: installing libgtest-dev debhelper
test|0|no|yes|libc6:i386||||0||
test|1000|yes|yes|||libgtest-dev:amd64=installed libgtest-dev:i386=installed libgtest-dev:arm64=installed libc6:amd64=installed libc6:i386=installed libc6:arm64=installed libstdc++6:amd64=installed libstdc++6:arm64=installed libstdc++6:i386=installed debhelper:all=installed||0||
ci|1000|yes|yes|||libgtest-dev:amd64=installed libgtest-dev:i386=installed libgtest-dev:arm64=installed libc6:amd64=installed libc6:i386=installed libc6:arm64=installed libstdc++6:amd64=installed libstdc++6:arm64=installed libstdc++6:i386=installed debhelper:all=installed||0||
test|0|no|yes|||libgtest-dev:i386=installed libgtest-dev:arm64=installed valgrind:amd64=config-files debhelper:all=installed||0|DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends libgtest-dev valgrind|install-deps: installing libgtest-dev valgrind
ci|0|no|yes|||libc6:amd64=installed libc6:arm64=installed libc6:i386=half-configured||0|dpkg --add-architecture i386;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends libc6:i386|install-deps: installing libc6:i386
ci|0|no|yes|libc6:i386 libstdc++6:i386||||0|dpkg --add-architecture i386;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends libc6:i386 libstdc++6:i386|install-deps: installing libc6:i386 libstdc++6:i386
ci|0|no|yes|libc6:i386|i386|||0|DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends libc6:i386|install-deps: installing libc6:i386
ci|1000|yes|yes|libc6:arm64 libc6:i386 faketime|i386|||0|sudo dpkg --add-architecture arm64;sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends libc6:i386 libc6:arm64 faketime|install-deps: installing libc6:i386 libc6:arm64 faketime
run|0|no|yes|cmake|||locked 1 2|0|DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;sleep 5;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;sleep 5;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends cmake|install-deps: installing cmake
run|0|no|yes|cmake|||locked 2|0|DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends cmake;sleep 5;DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends cmake|install-deps: installing cmake
run|0|no|yes|cmake|||broken|1|DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq|install-deps: installing cmake\nE: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease\ninstall-deps: apt-get update failed
run|0|no|no|cmake||||1||install-deps: no apt-get here; install these with your system's tools: cmake make g++ libfast-float-dev
all|0|no|yes|||||2||usage: @INSTALL_DEPS@ [run|test|ci] [list]
ci all|0|no|yes|||||2||usage: @INSTALL_DEPS@ [run|test|ci] [list]
run list|1000|no|no|cmake make||||0||cmake\nmake\ng++\nlibfast-float-dev
TABLE
# A lock held for good: it waits ten minutes (120 sleeps of 5 s), then
# stops with apt-get's own message.
: >"$log"
got_status=0
got_message=$(FAKE_APT="locked always" install_deps 0 cmake "" run 2>&1) || got_status=$?
sleeps=$(grep -c '^sleep 5$' "$log" || true)
want="E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)
install-deps: apt-get update failed"
if [ "$got_status" != 1 ] || [ "$sleeps" != 120 ] || [ "${got_message#*
}" != "$want" ]; then
    failures=$((failures + 1))
    printf 'install-deps with a lock held for good: status %s, %s sleeps, saying\n%s\n' \
        "$got_status" "$sleeps" "$got_message"
else
    echo "ok: install-deps with a lock held for good gives up after 120 tries, saying why"
fi

# A lock file newer than what npm last put in place: npm installs the
# packages it pins, for ci alone; then nothing more is to do.
printf '{}\n' >"$work/repo/package-lock.json"
for profile in test ci; do
    : >"$log"
    install_deps 0 "" "" "$profile" >/dev/null 2>&1
    got=$(cat "$log")
    want=""
    [ "$profile" = test ] || want="npm ci --ignore-scripts --no-audit --no-fund --loglevel=error (in repo)"
    if [ "$got" != "$want" ]; then
        failures=$((failures + 1))
        printf 'install-deps %s with a new lock file ran "%s", not "%s"\n' "$profile" "$got" "$want"
    else
        echo "ok: install-deps $profile with a new lock file"
    fi
done
mkdir -p "$work/repo/node_modules"
# Times of their own, not the clock's: the clock may be faked (as a
# reproducibility checker fakes it) while the file system stamps files by
# the real one.
touch -d @1700000000 "$work/repo/package-lock.json"
touch -d @1700003600 "$work/repo/node_modules/.package-lock.json"
: >"$log"
install_deps 0 "" "" ci >/dev/null 2>&1
if [ -s "$log" ]; then
    failures=$((failures + 1))
    echo "install-deps ci with the npm packages in place ran: $(cat "$log")"
else
    echo "ok: install-deps ci with the npm packages in place"
fi
[ "$failures" -eq 0 ] || { echo "$failures rows failed"; exit 1; }
