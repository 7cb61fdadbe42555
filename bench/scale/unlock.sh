#!/usr/bin/env bash
# Unlocking at scale, whole processes as a user sees them, beside KeePassXC: under Xvfb, each
# program is started on the same records (a Quiverlock vault and a KeePassXC database imported
# from the same KeePass XML), the master password is typed and Return pressed, and the screen is
# watched (scale_screen_watch) until it has been still for 3 s. Figures, in a fresh process per run:
#   first frame  Return to the first picture of the window that shows the vault (Quiverlock: the
#                main window with its frame, sidebar and loading state; KeePassXC: its first change)
#   painted      Return to the full list painted (Quiverlock: all but its sidebar, where the password
#                health section comes once the check made in the background is done)
#   peak         the process's peak resident memory (VmHWM) once the list is painted
#   idle         its resident memory (VmRSS) 5 s later
# Runs alternate between the two programs; the median of ROUNDS runs (default 3) is shown, with the
# load average before each case. Usage: bench/scale/unlock.sh [CASE...], a case being imported-N,
# legacy-N (imported by earlier versions, with their 2,361-character icon) or editor-N; default:
# imported-1000 imported-10000 imported-50000 legacy-10000 editor-10000.
# KeePassXC (Debian's package) is installed here when missing; the tests never need it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="$root/build/bin"
rounds="${ROUNDS:-3}"
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(imported-1000 imported-10000 imported-50000 legacy-10000 editor-10000)
password="bench master 2024"
work="${TMPDIR:-/tmp}/quiverlock-bench-scale"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
if ! command -v keepassxc >/dev/null || ! command -v keepassxc-cli >/dev/null; then
    as_root apt-get install -y --no-install-recommends keepassxc libxtst6 >/dev/null
fi
for tool in scale_make_home scale_screen_watch quiverlock; do
    [ -x "$bin/$tool" ] || { echo "build $tool first (cmake --build build --target $tool)" >&2; exit 1; }
done

# A case's home and KeePassXC database, made once and copied for every run.
template() {
    local case="$1" kind="${1%-*}" n="${1##*-}" dir="$work/templates/$1"
    if [ ! -f "$dir/ready" ]; then
        rm -rf "$dir"
        mkdir -p "$dir"
        if [ "$kind" = legacy ]; then
            "$bin/scale_make_home" "$dir" imported "$n" --legacy-icon "$root/bench/scale/legacy-icon48.png" >/dev/null
        else
            "$bin/scale_make_home" "$dir" "$kind" "$n" >/dev/null
        fi
        touch "$dir/ready"
    fi
    # bench_scale shares the homes; the KeePassXC database is made here once.
    if [ ! -f "$dir/db.kdbx" ]; then
        printf '%s\n%s\n' "$password" "$password" | keepassxc-cli import -q -p "$dir/keepass.xml" "$dir/db.kdbx"
    fi
    echo "$dir"
}

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
run=""
app=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    [ -n "$run" ] && rm -rf "$run"
    true
}
trap cleanup EXIT
sleep 1
export DISPLAY="$display"

kib() { awk -v k="$1" '$1 == k":" { print $2 }' "/proc/$2/status"; }

# One run: prints "first painted peak idle" (ms, ms, MiB, MiB).
measure() {
    local program="$1" dir="$2"
    run="$(mktemp -d)"
    cp -a "$dir/." "$run/"
    local env=(HOME="$run" XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" XDG_CACHE_HOME="$run/cache"
               XDG_RUNTIME_DIR="$run/runtime")
    # Quiverlock's list is painted when all but the sidebar is (its password health section
    # comes later, from the check made in the background).
    local skip=0
    if [ "$program" = quiverlock ]; then
        env "${env[@]}" "$bin/quiverlock" >/dev/null 2>&1 &
        skip=220
    else
        env "${env[@]}" keepassxc "$run/db.kdbx" >/dev/null 2>&1 &
    fi
    app=$!
    local times
    times="$(SCALE_WATCH_SKIP_LEFT=$skip "$bin/scale_screen_watch" "$password" "$app" 3000 120000)"
    local peak idle
    peak="$(kib VmHWM "$app")"
    sleep 5
    idle="$(kib VmRSS "$app")"
    kill "$app"
    wait "$app" 2>/dev/null || true
    app=""
    rm -rf "$run"
    run=""
    local first painted
    first="$(sed -n 's/.*first_frame=\([-0-9]*\).*/\1/p' <<<"$times")"
    painted="$(sed -n 's/.*painted=\([-0-9]*\).*/\1/p' <<<"$times")"
    echo "$first $painted $((peak / 1024)) $((idle / 1024))"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-16s %-10s %12s %12s %10s %10s  %s\n' case program "first frame" painted peak idle load
for case in "${cases[@]}"; do
    dir="$(template "$case")"
    load="$(cut -d' ' -f1 /proc/loadavg)"
    declare -A results=()
    for ((r = 0; r < rounds; r++)); do
        order=(quiverlock keepassxc)
        (( r % 2 )) && order=(keepassxc quiverlock)
        for program in "${order[@]}"; do
            results[$program]+="$(measure "$program" "$dir")"$'\n'
        done
    done
    for program in quiverlock keepassxc; do
        column() { printf '%s' "${results[$program]}" | awk -v c="$1" 'NF { print $c }' | median; }
        printf '%-16s %-10s %9s ms %9s ms %6s MiB %6s MiB  %s\n' "$case" "$program" "$(column 1)" "$(column 2)" \
            "$(column 3)" "$(column 4)" "$load"
    done
    unset results
done
