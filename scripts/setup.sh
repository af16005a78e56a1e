# Shared set-up of scripts/run and scripts/test: installs the Debian packages a script needs when any of
# them is missing, and nothing else. Sourced, not run.

zevo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# zevo_need_packages PACKAGE...: installs the missing ones with apt-get (through sudo when not root).
zevo_need_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; return 1; }
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || return 1
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null || return 1
}

# What building the programs needs.
zevo_build_packages=(cmake g++ ninja-build libicu-dev libboost-math-dev qt6-base-dev fonts-liberation2
    nlohmann-json3-dev libxlsxwriter-dev)
# What the tests of the exports read the files back with (besides GoogleTest and Google Benchmark).
zevo_test_packages=(poppler-utils python3-openpyxl)

zevo_jobs() { nproc 2>/dev/null || echo 2; }
