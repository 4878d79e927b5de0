#!/bin/sh
# Runs every cartridge under a folder with --test-result and prints a table.
# usage: tools/run_test_roms.sh FOLDER [MACHINE] [FRAMES] [PNG_FOLDER]
#   MACHINE described or accurate (default accurate); FRAMES the most frames
#   each may run (default 3600). Cartridges that never report through $6000
#   (the older suites show their result on screen) are marked "screen"; with
#   PNG_FOLDER their last frame is written there as NAME.png to look at.
#   One that reports through $6000 but has no result by the last frame is
#   marked "unfinished".
#   On the accurate machine a mapper 4 cartridge whose header names no MMC3
#   chip and that fails on the newer chip is run again on the older one; if
#   it passes there it is marked "passed (older MMC3 chip)".
#   TARVEL_HEADLESS names the runner (default: the release build's).
set -u
folder=${1:?usage: run_test_roms.sh FOLDER [MACHINE] [FRAMES] [PNG_FOLDER]}
machine=${2:-accurate}
frames=${3:-3600}
pngs=${4:-}
runner=${TARVEL_HEADLESS:-$(dirname "$0")/../build/release/tools/tarvel-headless}
[ -n "$pngs" ] && mkdir -p "$pngs"

# The iNES header's mapper number, and whether it is a NES 2.0 header (which
# names the MMC3 chip itself).
header_byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
mapper_of() { echo $(( ($(header_byte "$1" 6) >> 4) | ($(header_byte "$1" 7) & 240) )); }
nes2_header() { [ $(( $(header_byte "$1" 7) & 12 )) -eq 8 ]; }

# Runs one cartridge: sets code and out.
run() {
    out=$("$runner" "$@" 2>&1)
    code=$?
}

printf '%-50s %-25s %s\n' cartridge result text
find "$folder" -name '*.nes' | sort | while read -r cart; do
    name=$(basename "$cart" .nes)
    set -- "$cart" --machine "$machine" --test-result --frames "$frames"
    [ -n "$pngs" ] && set -- "$@" --png "$pngs/$name.png"
    run "$@"
    chip=
    case $code in 0 | 124) ;; *)
        if [ "$machine" = accurate ] && [ "$(mapper_of "$cart")" -eq 4 ] && ! nes2_header "$cart"; then
            newer_code=$code newer_out=$out
            run "$@" --mmc3 old
            if [ "$code" -eq 0 ]; then
                chip=" (older MMC3 chip)"
            else
                code=$newer_code out=$newer_out
            fi
        fi ;;
    esac
    case $code in
        0) verdict="passed$chip" ;;
        124) case $out in *"still running"*) verdict=unfinished ;; *) verdict=screen ;; esac ;;
        *) verdict="failed($code)" ;;
    esac
    # The cartridge's text on one line, without the runner's own lines.
    text=$(printf '%s\n' "$out" | grep -v '^frames=\|^result=\|^tarvel-headless:' | tr '\n' ' ' |
        sed 's/  */ /g' | cut -c1-60)
    printf '%-50s %-25s %s\n' "${cart#"$folder"/}" "$verdict" "$text"
done
