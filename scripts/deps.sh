# Sourced by scripts/run and scripts/test: installs what is missing.
# Debian packages the build, the tests and the program need (node-acorn: the pages' check
# parses their scripts; fonts-noto-cjk: the Chinese pages' glyphs).
QUIVERLOCK_APT_PACKAGES=(
    cmake g++ make ccache pkg-config clang-format
    qtbase5-dev qtbase5-dev-tools libqt5webkit5-dev libqt5sql5 libqt5svg5-dev qt5keychain-dev libqt5x11extras5-dev
    libsqlcipher-dev sqlcipher
    libsodium-dev libzxcvbn-dev diceware
    fonts-noto-cjk
    curl xvfb xauth
    desktop-file-utils appstream
    node-acorn
)
# What scripts/package needs besides: CPack's dependency lookup (dpkg-shlibdeps,
# file) and Debian's package checker. --check also makes a Debian root.
QUIVERLOCK_PACKAGE_APT_PACKAGES=(dpkg-dev file lintian)
QUIVERLOCK_CHECK_APT_PACKAGES=(debootstrap)

# Installs what is missing of the packages above and of those named as arguments.
quiverlock_install_deps() {
    local missing=()
    local p
    for p in "${QUIVERLOCK_APT_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    # Node.js may come from elsewhere with its own npm; Debian's only when absent.
    command -v npm >/dev/null || missing+=(nodejs npm)
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
}

# Configures (once) and builds into build/ with both cores.
quiverlock_build() {
    local root="$1"
    local build="$root/build"
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${@:2}"
    fi
    cmake --build "$build" -j "$(nproc)"
}
