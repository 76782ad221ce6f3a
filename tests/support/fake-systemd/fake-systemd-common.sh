# Shared by the systemd stand-ins.

# ORZOLA_FAKE_SYSTEMD_LOG: file that receives every call: the program name, one argument per
#   line, then an empty line.
# ORZOLA_FAKE_SYSTEMD_UNITS: folder holding one file per started timer unit.
# ORZOLA_FAKE_SYSTEMD_MODE: "answers" (default), "offline" (no user manager) or "hangs".
units=${ORZOLA_FAKE_SYSTEMD_UNITS:?}

{
    basename "$0"
    for argument in "$@"; do
        printf '%s\n' "$argument"
    done
    printf '\n'
} >>"${ORZOLA_FAKE_SYSTEMD_LOG:?}"

case "${ORZOLA_FAKE_SYSTEMD_MODE:-answers}" in
hangs)
    exec sleep 60
    ;;
offline)
    echo "Failed to connect to bus: No medium found" >&2
    exit 1
    ;;
esac

if [ "$1" != --user ]; then
    echo "$(basename "$0") stand-in: only the user manager is served" >&2
    exit 1
fi
