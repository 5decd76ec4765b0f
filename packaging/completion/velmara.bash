# bash completion for velmara: commands, options, registered paths, groups.
# Works with or without the bash-completion package.

# Registered paths, one per line, from `velmara list` ("PATH<TAB>[GROUP]").
_velmara_registered()
{
    velmara list 2>/dev/null | while IFS=$'\t' read -r path _; do
        printf '%s\n' "$path"
    done
}

# The registered repositories' folder names: what `path` and `open` look for.
_velmara_names()
{
    _velmara_registered | while IFS= read -r path; do
        printf '%s\n' "${path##*/}"
    done | sort -u
}

_velmara_groups()
{
    printf '%s\n' __ungrouped__
    velmara list 2>/dev/null | while IFS=$'\t' read -r _ group; do
        [[ $group == \[*\] ]] && printf '%s\n' "${group:1:${#group}-2}"
    done | sort -u
}

# COMPREPLY from newline-separated words, so paths with spaces stay whole.
_velmara_words()
{
    local IFS=$'\n'
    COMPREPLY+=($(compgen -W "$1" -- "$2"))
}

_velmara_folders()
{
    local IFS=$'\n'
    COMPREPLY+=($(compgen -d -- "$1"))
    compopt -o filenames 2>/dev/null
}

_velmara()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local commands="list add scan remove path open fetch push-all status help"
    COMPREPLY=()

    case $prev in
    --group)
        _velmara_words "$(_velmara_groups)" "$cur"
        return ;;
    -openRepo)
        _velmara_words "$(_velmara_registered)" "$cur"
        return ;;
    -openAddPanel | -openSettings)
        _velmara_words "YES" "$cur"
        return ;;
    esac

    if ((COMP_CWORD == 1)); then
        if [[ $cur == -* ]]; then
            _velmara_words $'--help\n-h\n--version\n-openRepo\n-openAddPanel\n-openSettings' "$cur"
        else
            _velmara_words "${commands// /$'\n'}" "$cur"
            _velmara_folders "$cur"
        fi
        return
    fi

    case ${COMP_WORDS[1]} in
    add)
        if [[ $cur == -* ]]; then _velmara_words $'--group\n--help' "$cur"; else _velmara_folders "$cur"; fi ;;
    scan)
        if [[ $cur == -* ]]; then _velmara_words $'--group\n--help' "$cur"; else _velmara_folders "$cur"; fi ;;
    remove)
        if [[ $cur == -* ]]; then _velmara_words "--help" "$cur"; else _velmara_words "$(_velmara_registered)" "$cur"; fi ;;
    path | open)
        if [[ $cur == -* ]]; then _velmara_words "--help" "$cur"; elif ((COMP_CWORD == 2)); then _velmara_words "$(_velmara_names)" "$cur"; fi ;;
    fetch)
        _velmara_words $'--group\n--help' "$cur" ;;
    push-all)
        _velmara_words $'--group\n--yes\n--help' "$cur" ;;
    status)
        if [[ $cur == -* ]]; then _velmara_words $'--json\n--fetch\n--attention\n--cached\n--help' "$cur"; else _velmara_words "$(_velmara_registered)" "$cur"; fi ;;
    help)
        ((COMP_CWORD == 2)) && _velmara_words "${commands// /$'\n'}" "$cur" ;;
    -*)
        # Window switches: any folder after them.
        _velmara_folders "$cur" ;;
    *)
        [[ ${COMP_WORDS[1]} == */* || -d ${COMP_WORDS[1]} ]] && _velmara_folders "$cur" ;;
    esac
    return 0
}

complete -F _velmara velmara
