# bash completion for quendle-trades                       -*- shell-script -*-

_quendle_trades()
{
    local cur prev words cword split
    _init_completion -s || return

    local commands="show export set import apply read write"
    # Options that take the next word as their value.
    local valued="--requested --requested-species --offered --offered-species --item
        --held-item --iv-hp --iv-attack --iv-defense --iv-speed --iv-spatk --iv-spdef --ivs
        --id --secret-id --cool --beauty --cute --smart --tough --personality
        --trainer-gender --language --nature --nickname --trainer --output"

    local i command="" command_at=0
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} != -* ]]; then
            command=${words[i]}
            command_at=$i
            break
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "-h --help -V --version -q --quiet" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    case $prev in
        --nature)
            COMPREPLY=($(compgen -W "Hardy Lonely Brave Adamant Naughty Bold Docile Relaxed
                Impish Lax Timid Hasty Serious Jolly Naive Modest Mild Quiet Bashful Rash Calm
                Gentle Sassy Careful Quirky" -- "$cur"))
            return
            ;;
        --language)
            COMPREPLY=($(compgen -W "Japanese English French Italian German Spanish Korean" \
                -- "$cur"))
            return
            ;;
        --trainer-gender)
            COMPREPLY=($(compgen -W "male female" -- "$cur"))
            return
            ;;
        --output)
            _filedir nds
            return
            ;;
    esac
    # A species, an item, a number or a name: nothing to offer.
    [[ " ${valued//$'\n'/ } " == *" $prev "* ]] && return
    $split && return

    local options=""
    case $command in
        show) options="--json" ;;
        set)
            options="$valued --shiny --not-shiny --dry-run --dialogue --no-dialogue"
            ;;
        import) options="--dry-run --output --dialogue --no-dialogue" ;;
        write) options="--force" ;;
        export | apply | read) ;;
        *) return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options -h --help" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    # Which argument of the command this is, options and their values left out.
    local n=0
    for ((i = command_at + 1; i < cword; i++)); do
        if [[ ${words[i]} == --*=* ]]; then
            continue
        elif [[ ${words[i]} == -* ]]; then
            [[ " ${valued//$'\n'/ } " == *" ${words[i]} "* ]] && ((i++))
        else
            ((n++))
        fi
    done

    case $command:$n in
        show:0 | export:0 | set:0 | import:0 | read:0 | write:0 | apply:[1-9]*)
            _filedir nds
            ;;
        import:1 | apply:0)
            _filedir json
            ;;
    esac
} &&
    complete -F _quendle_trades quendle-trades

# ex: filetype=sh
