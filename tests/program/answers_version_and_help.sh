#!/usr/bin/env bash
# Every program answers --version with its name and the project's version (and the commit
# when built from a checkout) and --help with a usage on one screen, with status 0 and nothing
# else done: wherever the word stands among other arguments.
# Usage: answers_version_and_help.sh SOURCE_DIR VERSION PROGRAM...
set -euo pipefail
src=$1 version=$2
shift 2
fail() { echo "FAILED: $*" >&2; exit 1; }
commit=$(git -C "$src" rev-parse --short=12 HEAD 2>/dev/null || true)
want=$version${commit:+ (git $commit)}
work=$(mktemp -d)
err=$(mktemp)
trap 'rm -rf "$work" "$err"' EXIT
for program in "$@"; do
    name=$(basename "$program")
    for args in "--version" "--lang en --version" "--help" "-w 300 --help"; do
        # In a folder of its own, with no display: a program that started instead of answering
        # fails or leaves files.
        # shellcheck disable=SC2086
        out=$(cd "$work" && env -u DISPLAY SDL_VIDEODRIVER=dummy timeout 20 "$program" $args 2>"$err") ||
            fail "$name $args: status $? ($(cat "$err"))"
        [ -z "$(ls -A "$work")" ] || fail "$name $args left $(ls -A "$work")"
        [ -z "$(cat "$err")" ] || fail "$name $args wrote on standard error: $(cat "$err")"
        case $args in
        *--version)
            [ "$out" = "$name $want" ] || fail "$name $args said '$out', not '$name $want'" ;;
        *--help)
            lines=$(wc -l <<<"$out")
            width=$(awk '{ if (length > w) w = length } END { print w }' <<<"$out")
            [ "$lines" -le 24 ] && [ "$width" -le 100 ] ||
                fail "$name --help takes $lines lines of up to $width characters"
            grep -q "^usage: $name" <<<"$out" || fail "$name --help shows no usage: $out"
            grep -qe "--version" <<<"$out" || fail "$name --help does not name --version" ;;
        esac
    done
    echo "$name: $want"
done
