#!/bin/bash
# The shell completions of quendle-trades: each script parses in its shell,
# bash and fish offer what the program takes at the points that matter, and
# every option that the commands declare (options.txt, "COMMAND OPTION" a
# line, "-" for the program's own) is offered after its command.
#
#     completion-test.sh bash|zsh|fish COMPLETIONS_DIR
# Exits 77 (skipped) when the shell is not installed.
set -u

shell=$1
dir=$2
passed=0
failed=0

check() { # check WHAT EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "$1" "$2" "$3"
    fi
}

if ! command -v "$shell" >/dev/null 2>&1; then
    echo "$shell is not installed: skipped"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch rom.nds other.NDS changes.json notes.txt hack.bps
mkdir folder

commands="apply apply-patch diff export import make-patch read set show write"

# Each case: the line typed so far (completion at its end) and the candidates
# bash offers, sorted. A folder is always offered where files are.
bash_cases=(
    "quendle-trades |$commands"
    "quendle-trades -|--help --quiet --version -V -h -q"
    "quendle-trades -q |$commands"
    "quendle-trades se|set"
    "quendle-trades show |folder other.NDS rom.nds"
    "quendle-trades show --|--help --json"
    "quendle-trades export |folder other.NDS rom.nds"
    "quendle-trades import rom.nds |changes.json folder"
    "quendle-trades import --dry-run rom.nds |changes.json folder"
    "quendle-trades import --output new.nds rom.nds |changes.json folder"
    "quendle-trades import --|--dialogue --dry-run --help --include-text --no-dialogue --output --patch"
    "quendle-trades diff |folder other.NDS rom.nds"
    "quendle-trades make-patch rom.nds other.NDS --|--help --output"
    "quendle-trades apply-patch rom.nds |folder hack.bps"
    "quendle-trades set rom.nds 2 --patch |folder hack.bps"
    "quendle-trades apply --|--dialogue --dry-run --help --no-dialogue"
    "quendle-trades set rom.nds 2 --inc|--include-text"
    "quendle-trades import --include-text 67:1 |folder other.NDS rom.nds"
    "quendle-trades apply |changes.json folder"
    "quendle-trades apply changes.json |folder other.NDS rom.nds"
    "quendle-trades apply changes.json rom.nds |folder other.NDS rom.nds"
    "quendle-trades set rom.nds 2 --na|--nature"
    "quendle-trades set rom.nds 2 --nature Mo|Modest"
    "quendle-trades set rom.nds 2 --nature=Mo|Modest"
    "quendle-trades set rom.nds 2 --language Ko|Korean"
    "quendle-trades set rom.nds 2 --trainer-gender |female male"
    "quendle-trades set rom.nds 2 --nickname |"
    "quendle-trades set rom.nds 2 --output |folder other.NDS rom.nds"
    "quendle-trades set rom.nds 2 --no-|--no-dialogue"
    "quendle-trades set --nature Modest |folder other.NDS rom.nds"
    "quendle-trades write --|--force --help"
    "quendle-trades read rom.nds |"
)

# Whether each declared option is among what `offered COMMAND` prints.
every_option() { # every_option SHELL
    local command option offers
    for command in - $commands; do
        offers=" $(offered "$command" | LC_ALL=C sort -u | paste -sd " ") "
        while read -r owner option; do
            [ "$owner" = "$command" ] || continue
            check "$1: $command offers $option" yes \
                "$([[ $offers == *" $option "* ]] && echo yes || echo "no, only$offers")"
        done <"$dir/options.txt"
    done
}

bash_offers() { # bash_offers LINE: what bash offers at its end
    LINE=$1 bash -c '
        source "$1" && source "$2" || exit 1
        COMP_LINE=$LINE
        COMP_POINT=${#COMP_LINE}
        words=${COMP_LINE//=/ = }
        read -ra COMP_WORDS <<< "${words//:/ : }"
        [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMPREPLY=()
        _quendle_trades quendle-trades "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"
    ' sh "$completion" "$dir/quendle-trades.bash" 2>&1
}

case $shell in
bash)
    bash -n "$dir/quendle-trades.bash" && passed=$((passed + 1)) || failed=$((failed + 1))
    completion=/usr/share/bash-completion/bash_completion
    if [ ! -r "$completion" ]; then
        echo "$completion is missing (bash-completion): the offers are not checked"
        exit 77
    fi
    for case in "${bash_cases[@]}"; do
        line=${case%%|*}
        expected=${case#*|}
        # As bash splits the line: at blanks, with = and : words of their own.
        got=$(bash_offers "$line" | LC_ALL=C sort | paste -sd " ")
        check "bash: '$line'" "$expected" "$got"
    done
    offered() { bash_offers "quendle-trades $([ "$1" = - ] || echo "$1 ")-"; }
    every_option bash
    ;;
zsh)
    zsh -n "$dir/_quendle-trades" && passed=$((passed + 1)) || failed=$((failed + 1))
    # Loaded the way zsh finds it, from a folder on fpath.
    got=$(zsh -f -c 'fpath=("$1" $fpath); autoload -Uz compinit && compinit -u -D &&
        print -r -- "$_comps[quendle-trades]"' zsh "$dir" 2>&1)
    check "zsh: compinit binds the function" "_quendle-trades" "$got"
    # Each option's entry, in the command's branch of the script: 'NAME[' or
    # 'NAME=[' after an optional exclusion list.
    offered() {
        local branch
        if [ "$1" = - ]; then
            branch=$(sed -n '/^_arguments -C/,/->argument/p' "$dir/_quendle-trades")
        else
            branch=$(sed -n "/^    $1)\$/,/;;/p" "$dir/_quendle-trades")
        fi
        grep -o -- "-[-a-zA-Z0-9]*=\?\[" <<<"$branch" | sed 's/=\?\[$//'
    }
    every_option zsh
    ;;
fish)
    fish --no-execute "$dir/quendle-trades.fish" && passed=$((passed + 1)) || failed=$((failed + 1))
    # fish offers every file, those with the wanted suffix first.
    fish_cases=(
        "quendle-trades |$commands"
        "quendle-trades -q |$commands"
        "quendle-trades show |rom.nds"
        "quendle-trades import rom.nds |changes.json"
        "quendle-trades import --dry-run rom.nds |changes.json"
        "quendle-trades apply |changes.json"
        "quendle-trades apply changes.json |rom.nds"
        "quendle-trades set rom.nds 2 --nature Mo|Modest"
        "quendle-trades set rom.nds 2 --language Ko|Korean"
        "quendle-trades set --nature Modest |rom.nds"
    )
    for case in "${fish_cases[@]}"; do
        line=${case%%|*}
        expected=${case#*|}
        got=$(fish --no-config -c 'source $argv[1]; complete -C $argv[2]' \
            "$dir/quendle-trades.fish" "$line" 2>&1 | cut -f1)
        case $expected in
        # A command list is compared whole, a file by the first offer.
        *" "*) got=$(printf '%s\n' "$got" | LC_ALL=C sort | paste -sd " ") ;;
        *) got=$(printf '%s\n' "$got" | sed -n 1p) ;;
        esac
        check "fish: '$line'" "$expected" "$got"
    done
    offered() {
        local line="quendle-trades $([ "$1" = - ] || echo "$1 ")"
        for prefix in - --; do
            fish --no-config -c 'source $argv[1]; complete -C $argv[2]' \
                "$dir/quendle-trades.fish" "$line$prefix" 2>&1 | cut -f1
        done
    }
    every_option fish
    ;;
*)
    echo "usage: $0 bash|zsh|fish COMPLETIONS_DIR" >&2
    exit 2
    ;;
esac

echo "$shell completion: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
