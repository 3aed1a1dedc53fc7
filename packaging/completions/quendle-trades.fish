# fish completion for quendle-trades

set -l commands show export set import apply read write
set -l valued requested requested-species offered offered-species item held-item \
    iv-hp iv-attack iv-defense iv-speed iv-spatk iv-spdef ivs id secret-id \
    cool beauty cute smart tough personality trainer-gender language nature \
    nickname trainer output

# How many arguments the command already has, options and their values left
# out; "argument 0" is the first after the command's name.
function __quendle_trades_argument -a command wanted
    set -l valued $argv[3..-1]
    set -l tokens (commandline -opc)
    set -l seen 0
    set -l count 0
    set -l skip 0
    for token in $tokens[2..-1]
        if test $skip = 1
            set skip 0
        else if test $seen = 0
            if not string match -q -- '-*' $token
                test "$token" = "$command"; or return 1
                set seen 1
            end
        else if string match -q -- '--*=*' $token
        else if string match -q -- '-*' $token
            contains -- (string replace -r '^--' '' -- $token) $valued; and set skip 1
        else
            set count (math $count + 1)
        end
    end
    test $seen = 1; or return 1
    test $skip = 0; or return 1
    switch $wanted
        case '*+'
            test $count -ge (string trim -c + -- $wanted)
        case '*'
            test $count -eq $wanted
    end
end

complete -c quendle-trades -f

# Before the command.
set -l first "not __fish_seen_subcommand_from $commands"
complete -c quendle-trades -n $first -s h -l help -d 'Print the help and exit'
complete -c quendle-trades -n $first -s V -l version -d 'Print the version and exit'
complete -c quendle-trades -n $first -s q -l quiet -d 'Print only data and errors'
complete -c quendle-trades -n $first -a show -d 'Print the game and its trades'
complete -c quendle-trades -n $first -a export -d 'Write the trades as JSON'
complete -c quendle-trades -n $first -a set -d 'Set fields of one trade'
complete -c quendle-trades -n $first -a import -d 'Apply a JSON file as export writes it'
complete -c quendle-trades -n $first -a apply -d 'Apply one change set to several ROMs'
complete -c quendle-trades -n $first -a read -d 'Print bytes at an offset as hex'
complete -c quendle-trades -n $first -a write -d 'Write hex bytes at an offset'

complete -c quendle-trades -n "__fish_seen_subcommand_from $commands" -s h -l help \
    -d 'Print the help of the command and exit'

# The files each command takes.
for command in show export set import read write
    complete -c quendle-trades -n "__quendle_trades_argument $command 0 $valued" -k \
        -a '(__fish_complete_suffix .nds)'
end
complete -c quendle-trades -n "__quendle_trades_argument import 1 $valued" -k \
    -a '(__fish_complete_suffix .json)'
complete -c quendle-trades -n "__quendle_trades_argument apply 0 $valued" -k \
    -a '(__fish_complete_suffix .json)'
complete -c quendle-trades -n "__quendle_trades_argument apply 1+ $valued" -k \
    -a '(__fish_complete_suffix .nds)'

complete -c quendle-trades -n '__fish_seen_subcommand_from show' -l json \
    -d 'Print JSON instead of a table'
complete -c quendle-trades -n '__fish_seen_subcommand_from set import' -l dry-run \
    -d 'Print what would change; write nothing'
complete -c quendle-trades -n '__fish_seen_subcommand_from set import' -l output -r -k \
    -a '(__fish_complete_suffix .nds)' -d 'Write the result to a new ROM file'
complete -c quendle-trades -n '__fish_seen_subcommand_from set import' -l dialogue \
    -d "Also change the names in the game's dialogue"
complete -c quendle-trades -n '__fish_seen_subcommand_from set import' -l no-dialogue \
    -d 'Leave the dialogue as it is'
complete -c quendle-trades -n '__fish_seen_subcommand_from write' -l force \
    -d 'Allow writing into the header'

# The fields of set.
set -l in_set '__fish_seen_subcommand_from set'
complete -c quendle-trades -n $in_set -x -l requested -l requested-species -d 'Species you give'
complete -c quendle-trades -n $in_set -x -l offered -l offered-species -d 'Species offered'
complete -c quendle-trades -n $in_set -x -l item -l held-item -d 'Hold item'
complete -c quendle-trades -n $in_set -x -l iv-hp -d 'HP individual value, 0-31'
complete -c quendle-trades -n $in_set -x -l iv-attack -d 'Attack individual value, 0-31'
complete -c quendle-trades -n $in_set -x -l iv-defense -d 'Defense individual value, 0-31'
complete -c quendle-trades -n $in_set -x -l iv-speed -d 'Speed individual value, 0-31'
complete -c quendle-trades -n $in_set -x -l iv-spatk -d 'Sp. Atk individual value, 0-31'
complete -c quendle-trades -n $in_set -x -l iv-spdef -d 'Sp. Def individual value, 0-31'
complete -c quendle-trades -n $in_set -x -l ivs -d 'All six individual values: HP,Atk,Def,Spe,SpA,SpD'
complete -c quendle-trades -n $in_set -x -l id -d 'ID No., 0-65535'
complete -c quendle-trades -n $in_set -x -l secret-id -d 'Secret ID, 0-65535'
complete -c quendle-trades -n $in_set -x -l cool -d 'Cool condition, 0-255'
complete -c quendle-trades -n $in_set -x -l beauty -d 'Beauty condition, 0-255'
complete -c quendle-trades -n $in_set -x -l cute -d 'Cute condition, 0-255'
complete -c quendle-trades -n $in_set -x -l smart -d 'Smart condition, 0-255'
complete -c quendle-trades -n $in_set -x -l tough -d 'Tough condition, 0-255'
complete -c quendle-trades -n $in_set -x -l personality -d 'Personality value, 0-4294967295'
complete -c quendle-trades -n $in_set -x -l trainer-gender -a 'male female' -d 'Trainer gender'
complete -c quendle-trades -n $in_set -x -l language -d Language \
    -a 'Japanese English French Italian German Spanish Korean'
complete -c quendle-trades -n $in_set -x -l nature -d 'The nearest personality value with this nature' \
    -a 'Hardy Lonely Brave Adamant Naughty Bold Docile Relaxed Impish Lax Timid Hasty Serious
        Jolly Naive Modest Mild Quiet Bashful Rash Calm Gentle Sassy Careful Quirky'
complete -c quendle-trades -n $in_set -l shiny -d 'The nearest personality value that is shiny'
complete -c quendle-trades -n $in_set -l not-shiny -d 'The nearest personality value that is not shiny'
complete -c quendle-trades -n $in_set -x -l nickname -d 'Nickname of the offered Pokémon'
complete -c quendle-trades -n $in_set -x -l trainer -d 'Name of its trainer'
