#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# The transcripts' two checks, run_transcripts.sh and transcript.cmake, on
# stand-in programs for one transcript (10 and 3): the program as it is
# passes both; one that writes a byte more, writes to standard error, or
# ends with another status fails both, each saying why (with the status,
# where the output differs too).
#   transcript_checks_test.sh TRANSCRIPTS_DIR CMAKE WORK_DIR
set -eu
transcripts=$1 cmake=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/transcripts"
for extension in in out err status; do
    cp "$transcripts/ten_and_three.$extension" "$work/transcripts/"
done
out=$work/transcripts/ten_and_three.out

failures=0
# Each row: the stand-in's name | what it does after printing the report |
# what both checks must say (empty: they must pass).
while IFS='|' read -r name tail says; do
    [ -n "$name" ] || continue
    program=$work/$name
    printf '#!/bin/sh\ncat >/dev/null\ncat "%s"\n%s\n' "$out" "$tail" >"$program"
    chmod +x "$program"
    before=$failures
    for check in run_transcripts.sh transcript.cmake; do
        code=0
        if [ "$check" = run_transcripts.sh ]; then
            said=$(sh "$here/run_transcripts.sh" "$program" "$work/transcripts" 2>&1) || code=$?
        else
            said=$("$cmake" -DPROGRAM="$program" -DCASE="$work/transcripts/ten_and_three" \
                -DCASE_OUTPUT="$work/$name.got" -P "$here/transcript.cmake" 2>&1) || code=$?
        fi
        if [ -z "$says" ]; then
            [ "$code" -eq 0 ] && continue
            echo "FAIL: $check failed $name, which is right: $said"
        else
            case $code:$said in
            0:*) echo "FAIL: $check passed $name, which it must fail, saying \"$says\"" ;;
            *"$says"*) continue ;;
            *) echo "FAIL: $check failed $name without saying \"$says\": $said" ;;
            esac
        fi
        failures=$((failures + 1))
    done
    [ "$failures" -ne "$before" ] || echo "ok: $name${says:+: both checks say \"$says\"}"
done <<'TABLE'
right|exit 0|
a_byte_more|printf x; exit 0|standard output
an_error|echo oops >&2; exit 0|standard error
another_status|exit 1|exit status 1, expected 0
a_byte_more_and_status_3|printf x; exit 3|(exit status 3)
TABLE
[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
