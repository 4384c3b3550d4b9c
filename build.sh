#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine (run as root, or with sudo available):
#   ./build.sh run    install packages, build, pack the game and start it
#   ./build.sh test   install packages, build and run every test (what CI runs)
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)
build="${KOVA_BUILD_DIR:-$top/build}"
jobs=$(nproc 2>/dev/null || echo 4)

install_packages() {
    mapfile -t want < <(grep -v '^\s*#' tools/debian-packages.txt | sed '/^\s*$/d')
    missing=()
    for p in "${want[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$jobs"
}

fuzz_smoke() {
    # Short coverage-guided passes over the loaders; a crash fails the run. A picture may be as large
    # as 8192 x 8192, which with its copies and the sanitizer needs more than a gigabyte.
    local fb="$top/build-fuzz"
    CC=clang CXX=clang++ cmake -S "$top" -B "$fb" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_FUZZ=ON >/dev/null
    cmake --build "$fb" -j "$jobs" --target fuzz_all
    for f in "$fb"/fuzz/fuzz_*; do
        [ -x "$f" ] || continue
        name=$(basename "$f")
        corpus=$(mktemp -d)
        cp -r "$top/fuzz/corpus/${name#fuzz_}/." "$corpus/" 2>/dev/null || true
        echo "== $name"
        local out
        out=$(mktemp)
        if ! "$f" "$corpus" -max_total_time="${KOVA_FUZZ_SECONDS:-20}" -timeout=10 -max_len=4096 -rss_limit_mb=3072 \
            -print_final_stats=0 >"$out" 2>&1; then
            # The sanitizer's report and the input that made it, then the run fails.
            sed -n '/^==[0-9]*==\|^ERROR\|^SUMMARY\|^ \+#[0-9]/p' "$out" | head -60
            tail -3 "$out"
            rm -rf "$corpus" "$out"
            return 1
        fi
        tail -1 "$out"
        rm -rf "$corpus" "$out"
    done
}

# The stand-in media, then game/ packed into the tree the player reads.
pack_game() {
    "$build/tools/placeholders/kova-placeholders" "$top/game/media.list" "$build/placeholders"
    "$build/tools/pack/kova-pack" --media "$build/placeholders" --libdef "$top/src/commands/libdef.hbx" \
        "$top/game" "$build/package"
}

cmd="${1:-test}"
case "$cmd" in
    deps) install_packages ;;
    build) install_packages; configure_and_build ;;
    test)
        install_packages
        configure_and_build
        (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
        fuzz_smoke
        ;;
    run)
        install_packages
        configure_and_build
        shift || true
        pack_game
        exec "$build/src/boot/kova" --game "$build/package" "$@"
        ;;
    *) echo "usage: $0 run|test|build|deps" >&2; exit 2 ;;
esac
