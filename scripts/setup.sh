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
# libcpp-httplib-dev: the web server of zevo-pair serve; libeigen3-dev: the dense steps of zevo-pair scale,
# header-only, for the Windows build too; libpcg-cpp-dev: the chance baseline's random number generator).
zevo_build_packages=(cmake g++ ninja-build libicu-dev libboost-math-dev qt6-base-dev qt6-translations-l10n
    fonts-liberation2 nlohmann-json3-dev libxlsxwriter-dev pkg-config zlib1g-dev gettext libcpp-httplib-dev
    libeigen3-dev libpcg-cpp-dev)
# What the tests of the exports read the files back with (besides GoogleTest and Google Benchmark): the
# workbook with openpyxl and LibreOffice Calc, the RTF report with LibreOffice Writer, the result tables
# with pandas and R, the PDFs with poppler-utils; strace, whose fault injection kills the programs at
# the calls that put their files in place; and the browser that the pages of zevo-pair serve are tested
# in (driven by the npm package playwright-core, which scripts/test installs from
# tests/browser/package-lock.json).
zevo_test_packages=(poppler-utils python3-openpyxl libreoffice-writer-nogui libreoffice-calc-nogui python3-pandas
    r-base-core strace chromium nodejs npm)

# What the Windows build (scripts/windows) needs: the MinGW-w64 cross compiler, GoogleTest's sources to
# build for Windows, Wine to run the results, dpkg-source to unpack Debian source packages (the web
# server's header-only library, whose binary package holds a build for Linux only) and curl to talk to
# the Windows server under Wine.
zevo_windows_packages=(g++-mingw-w64-x86-64-posix googletest wine64 dpkg-dev curl)

# zevo_fetch_debian_source PACKAGE VERSION FOLDER: the Debian source package PACKAGE of VERSION, unpacked
# with Debian's patches into FOLDER, fetched by apt-get through a configuration of its own (deb-src entries
# for the release and its security updates) that leaves the system's apt settings alone.
zevo_fetch_debian_source() {
    local package=$1 version=$2 folder=$3
    local apt=$zevo_root/build/apt-sources
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/download"
    local suite
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    cat >"$apt/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security $suite-security main
SOURCES
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1)
    apt-get "${options[@]}" -qq update || return 1
    (cd "$apt/download" && apt-get "${options[@]}" -qq source --download-only "$package=$version") || return 1
    rm -rf "$folder"
    mkdir -p "$(dirname "$folder")"
    dpkg-source -x "$apt/download/${package}_${version#*:}.dsc" "$folder" >/dev/null || return 1
}

zevo_jobs() { nproc 2>/dev/null || echo 2; }

# What scripts/package needs beyond the build: cpack's dependency list (dpkg-shlibdeps, file), the
# Debian build flags, and the checkers of the desktop entry, metadata, manual pages and package.
zevo_package_packages=(dpkg-dev file desktop-file-utils appstream man-db libxml2-utils shared-mime-info
    bash-completion lintian)
