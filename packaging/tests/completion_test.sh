#!/usr/bin/env bash
# Tab completion of tavrix-cli: loads the completion script the way bash does
# and checks what each command line completes to, both with the
# bash-completion library loaded (its _filedir completes file names) and
# without it (plain compgen).
#
# Usage: completion_test.sh COMPLETION_SCRIPT [BASH_COMPLETION_LIBRARY]
set -uo pipefail

script=$(realpath "$1")
library=${2:-/usr/share/bash-completion/bash_completion}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch plot.svg site.txt sites.txt
mkdir plots

# Each case: the command line up to the cursor, then "|", then the expected
# completions sorted and separated by spaces ("" for none). A line ending in
# a space completes a new, empty word.
cases=(
    "tavrix-cli --fo|--format"
    "tavrix-cli --format |csv json report site svg"
    "tavrix-cli --format c|csv"
    "tavrix-cli --format=|csv json report site svg"
    "tavrix-cli --format=j|json"
    "tavrix-cli --order |2 3 4 5 6 7"
    "tavrix-cli --lower |none"
    "tavrix-cli --pro|--protect --protect-file"
    "tavrix-cli 1000 1500 --ver|--version"
    "tavrix-cli --output pl|plot.svg plots"
    "tavrix-cli --output=pl|plot.svg plots"
    "tavrix-cli --protect-file si|site.txt sites.txt"
    "tavrix-cli --max-order 1|10 11 12 13 14 15 16 17 18 19"
    "tavrix-cli --th|--three-signal"
    "tavrix-cli --guard |"
    "tavrix-cli --carriers 5|"
    "tavrix-cli -- --fo|"
    "tavrix-cli |"
)

# Splits a line into words as readline does for completion ("=" is a word
# of its own), calls the completion function and prints its sorted result.
complete_line() {
    local line=$1
    local spaced=${line//=/ = }
    read -r -a COMP_WORDS <<<"$spaced"
    [[ $line == *" " || $line == *"=" ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _tavrix_cli tavrix-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sed 's:/$::' | sort | tr '\n' ' ' | sed 's/ *$//'
}

run_cases() {
    local mode=$1 failed=0 entry line want got
    for entry in "${cases[@]}"; do
        line=${entry%|*}
        want=${entry##*|}
        got=$(complete_line "$line")
        if [[ $got != "$want" ]]; then
            echo "FAIL ($mode): '$line' completed to '$got', expected '$want'"
            failed=1
        fi
    done
    return $failed
}

status=0
(
    # shellcheck source=/dev/null
    source "$script"
    complete -p tavrix-cli >/dev/null || { echo "FAIL: no completion registered for tavrix-cli"; exit 1; }
    run_cases "plain bash"
) || status=1
if [[ -r $library ]]; then
    (
        # shellcheck source=/dev/null
        source "$library"
        # shellcheck source=/dev/null
        source "$script"
        run_cases "with bash-completion"
    ) || status=1
else
    # A machine without the library completes as plain bash does, which is
    # checked above.
    echo "note: bash-completion library $library not found; checked without it"
fi
[[ $status -eq 0 ]] && echo "all ${#cases[@]} completion cases pass"
exit $status
