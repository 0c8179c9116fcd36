#!/bin/sh
# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
# A check of a check: the command, given a fault it must see, fails, and
# its output says so in the words given. Prints the first line that does.
#   fails_saying.sh WORDS COMMAND [ARGUMENT...]
set -u
words=$1
shift
if output=$("$@" 2>&1); then
    printf '%s\n' "$output" | tail -n 20
    echo "fails_saying.sh: $* passed, though given a fault it must see"
    exit 1
fi
printf '%s\n' "$output" | grep -m1 -F -e "$words" && exit 0
printf '%s\n' "$output" | tail -n 20
echo "fails_saying.sh: $* failed without saying \"$words\""
exit 1
