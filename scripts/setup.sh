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

# What building the programs needs (qt6-translations-l10n: the texts of Qt's dialogs in the user's language;
# gettext: msgfmt compiles the programs' Russian messages, xgettext and msgmerge extract and check them;
# pkg-config finds libxlsxwriter, whose link line names zlib without its package depending on zlib1g-dev;
# libeigen3-dev: the dense steps of zevo-pair scale, header-only, for the Windows build too).
zevo_build_packages=(cmake g++ ninja-build libicu-dev libboost-math-dev qt6-base-dev qt6-translations-l10n
    fonts-liberation2 nlohmann-json3-dev libxlsxwriter-dev pkg-config zlib1g-dev gettext libeigen3-dev)
# What the tests of the exports read the files back with (besides GoogleTest and Google Benchmark): the
# workbook with openpyxl and LibreOffice Calc, the RTF report with LibreOffice Writer, the result tables
# with pandas and R, the PDFs with poppler-utils; and strace, whose fault injection kills the programs at
# the calls that put their files in place.
zevo_test_packages=(poppler-utils python3-openpyxl libreoffice-writer-nogui libreoffice-calc-nogui python3-pandas
    r-base-core strace)

# What the Windows build (scripts/windows) needs: the MinGW-w64 cross compiler, GoogleTest's sources to
# build for Windows, and Wine to run the results.
zevo_windows_packages=(g++-mingw-w64-x86-64-posix googletest wine64)

zevo_jobs() { nproc 2>/dev/null || echo 2; }

# What scripts/package needs beyond the build: cpack's dependency list (dpkg-shlibdeps, file), the
# Debian build flags, and the checkers of the desktop entry, metadata, manual pages and package.
zevo_package_packages=(dpkg-dev file desktop-file-utils appstream man-db libxml2-utils shared-mime-info
    bash-completion lintian)
