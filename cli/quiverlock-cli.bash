# Bash completion for quiverlock-cli: commands, their options, the values
# some options take, and file names where a file is asked for. Records and
# labels are not completed: reading them needs the master password.

_quiverlock_cli_commands="create ls search show totp add edit rm generate health export import passwd protect sync help"
_quiverlock_cli_common="--vault --email --json -q --quiet -h --help"
_quiverlock_cli_generator="-L --length -l --lower -U --upper -n --numeric -s --special --exclude-similar --words --separator --capitalize --digit"

_quiverlock_cli_options()
{
    local vault="--vault --email"
    case "$1" in
        create) echo "--standard $vault" ;;
        ls) echo "--label --starred --trash $vault" ;;
        search | totp | health | passwd | protect) echo "$vault" ;;
        show) echo "-s --show-secrets -a --attribute $vault" ;;
        add) echo "--user --url --totp -g --generate -p --password-prompt --label --note --star $_quiverlock_cli_generator $vault" ;;
        edit) echo "--title --user --url --totp -g --generate -p --password-prompt --label --note --star --unstar --restore $_quiverlock_cli_generator $vault" ;;
        rm) echo "--forever $vault" ;;
        generate) echo "$_quiverlock_cli_generator" ;;
        export) echo "-f --format -o --output $vault" ;;
        import) echo "-t --type --keep-duplicates $vault" ;;
        sync) echo "--force $vault" ;;
    esac
    echo "--json -q --quiet -h --help"
}

# File names (folders too, to go into them); with globs, the files matching one of them.
_quiverlock_cli_files()
{
    compopt -o filenames 2>/dev/null
    if (($# == 0)); then
        COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -d -- "$cur"))
    local glob
    for glob in "$@"; do
        COMPREPLY+=($(compgen -f -X "!$glob" -- "$cur"))
    done
}

_quiverlock_cli()
{
    local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD - 1]}"
    local -a words=("${COMP_WORDS[@]}")
    local cword=$COMP_CWORD

    # The command: the first word that is neither an option nor an option's value.
    local i command="" argc=0
    for ((i = 1; i < cword; i++)); do
        case "${words[i]}" in
            --vault | --email) ((i++)) ;;
            -*) ;;
            *)
                if [[ -z $command ]]; then
                    command="${words[i]}"
                else
                    ((argc++))
                fi
                ;;
        esac
    done

    case "$prev" in
        --vault)
            _quiverlock_cli_files '*.qvld'
            return
            ;;
        -o | --output)
            _quiverlock_cli_files
            return
            ;;
        -f | --format)
            COMPREPLY=($(compgen -W "qvle csv csv-managers" -- "$cur"))
            return
            ;;
        -t | --type)
            COMPREPLY=($(compgen -W "csv qvle" -- "$cur"))
            return
            ;;
        --email | --label | --user | --url | --totp | --note | --title | -a | --attribute | -L | --length | --words | --separator)
            return
            ;;
    esac

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$_quiverlock_cli_common --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$_quiverlock_cli_commands" -- "$cur"))
        fi
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_quiverlock_cli_options "$command")" -- "$cur"))
        return
    fi
    if ((argc == 0)); then
        case "$command" in
            sync) COMPREPLY=($(compgen -W "verify upload download merge" -- "$cur")) ;;
            protect) COMPREPLY=($(compgen -W "on off" -- "$cur")) ;;
            import) _quiverlock_cli_files '*.csv' '*.qvle' ;;
            help) COMPREPLY=($(compgen -W "$_quiverlock_cli_commands" -- "$cur")) ;;
        esac
    fi
} && complete -F _quiverlock_cli quiverlock-cli
