# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by run.sh and test.sh: installs what is missing and builds.
# Sourced, not run.

say() { printf '==> %s\n' "$*"; }

# Debian packages the build and the program need.
# qt6-translations-l10n: Qt's own texts (context menus, standard buttons) in Swedish;
# fonts-freefont-ttf: the symbols that a partner's control characters are shown as.
BUILD_PACKAGES=(cmake g++ make qt6-base-dev libgl-dev fonts-dejavu-core qt6-translations-l10n fonts-freefont-ttf libnatpmp-dev libminiupnpc-dev)

ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    say "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "error: these packages are missing and sudo is not available: ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs_count() {
    nproc 2>/dev/null || echo 2
}

# configure DIR [cmake options...]: configures DIR when it has no cache yet,
# or when it was last configured with other options (kept in the build
# folder), so that the options asked are the ones built with.
configure() {
    local dir="$1"
    shift
    local stamp="$dir/plintra-configure-options.txt"
    local wanted
    wanted="$(printf '%s\n' "$@")"
    if [ -f "$dir/CMakeCache.txt" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
        return 0
    fi
    say "Configuring $dir"
    rm -f "$stamp"
    cmake -S . -B "$dir" "$@" >/dev/null
    printf '%s\n' "$wanted" >"$stamp"
}

# build DIR [targets...]: builds the targets named, or everything.
build() {
    local dir="$1"
    shift
    local targets=()
    if [ $# -gt 0 ]; then
        targets=(--target "$@")
    fi
    say "Building $dir${1:+ ($*)}"
    cmake --build "$dir" -j "$(jobs_count)" "${targets[@]}"
}

# configure_and_build DIR [cmake options...]: configures and builds everything.
configure_and_build() {
    local dir="$1"
    shift
    configure "$dir" "$@"
    build "$dir"
}

# Run-time settings for the build with AddressSanitizer and
# UndefinedBehaviorSanitizer: leaks count as errors, except those of system
# libraries listed in tests/fault/lsan_suppressions.txt. Run from the top folder.
sanitizer_environment() {
    export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
    export LSAN_OPTIONS="suppressions=$PWD/tests/fault/lsan_suppressions.txt:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}
