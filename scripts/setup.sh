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
    zevo_apt_get "${sudo[@]}" update -qq || return 1
    zevo_apt_get "${sudo[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || return 1
}

# zevo_apt_get [sudo] ARGUMENT...: apt-get, waiting (up to 15 minutes) while another install holds the
# package manager's locks instead of failing at once: dpkg's lock through DPkg::Lock::Timeout, the
# package lists' lock (apt-get update) by trying again.
zevo_apt_get() {
    local sudo=()
    [ "${1:-}" = sudo ] && { sudo=(sudo); shift; }
    local errors status waited=0
    errors=$(mktemp)
    while :; do
        status=0
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@" 2>"$errors" ||
            status=$?
        if [ "$status" -ne 0 ] && grep -qE 'Could not get lock|Unable to lock' "$errors" && [ "$waited" -lt 900 ]; then
            [ "$waited" -eq 0 ] && echo "Waiting for another package install to finish..." >&2
            sleep 10
            waited=$((waited + 10))
            continue
        fi
        cat "$errors" >&2
        rm -f "$errors"
        return "$status"
    done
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
# tests/browser/package-lock.json, with Node.js: Debian's nodejs and npm where no node and npm are there).
zevo_test_packages=(poppler-utils python3-openpyxl libreoffice-writer-nogui libreoffice-calc-nogui python3-pandas
    r-base-core strace chromium)
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    zevo_test_packages+=(nodejs npm)
fi

# What the Windows build (scripts/windows) needs: the MinGW-w64 cross compiler, GoogleTest's sources to
# build for Windows, and Wine to run the results; dpkg-source (dpkg-dev) to unpack Debian source packages
# (the web server's header-only library, whose binary package holds a build for Linux only; Qt and
# libxlsxwriter, built for the window); curl to talk to the Windows server under Wine; zlib for MinGW,
# NSIS for the installer, Xvfb, xauth, x11-utils and ImageMagick for the window's screenshot under Wine,
# and the readers the comparison with the Linux build uses.
zevo_windows_packages=(g++-mingw-w64-x86-64-posix googletest wine64 dpkg-dev curl libz-mingw-w64-dev nsis xvfb
    xauth x11-utils imagemagick python3-openpyxl poppler-utils)

# zevo_source_entries APT_FOLDER: the system's own Debian sources as source entries (deb-src) in a private
# apt configuration under APT_FOLDER (its sources.list and sources.list.d), so that apt-get source reaches
# the archive the system already uses and the system's apt settings stay as they are.
zevo_source_entries() {
    local apt=$1
    mkdir -p "$apt/sources.list.d"
    rm -f "$apt/sources.list.d/"*.sources
    : >"$apt/sources.list"
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$apt/sources.list"
    fi
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/sources.list.d/$(basename "$file")"
    done
    for file in /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$apt/sources.list"
    done
}

# zevo_fetch_debian_source PACKAGE VERSION FOLDER: the Debian source package PACKAGE of VERSION, unpacked
# with Debian's patches into FOLDER, fetched by apt-get through a configuration of its own (source entries
# of the system's own Debian sources) that leaves the system's apt settings alone.
zevo_fetch_debian_source() {
    local package=$1 version=$2 folder=$3
    local apt=$zevo_root/build/apt-sources
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/download"
    zevo_source_entries "$apt"
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1)
    apt-get "${options[@]}" -qq update || return 1
    (cd "$apt/download" && apt-get "${options[@]}" -qq source --download-only "$package=$version") || return 1
    rm -rf "$folder"
    mkdir -p "$(dirname "$folder")"
    dpkg-source -x "$apt/download/${package}_${version#*:}.dsc" "$folder" >/dev/null || return 1
}

# ZEVO_JOBS caps the parallel jobs (on a shared machine); all cores otherwise.
zevo_jobs() { [ -n "${ZEVO_JOBS:-}" ] && echo "$ZEVO_JOBS" || nproc 2>/dev/null || echo 2; }

# What scripts/package needs beyond the build: cpack's dependency list (dpkg-shlibdeps, file), the
# Debian build flags, and the checkers of the desktop entry, metadata, manual pages and package.
zevo_package_packages=(dpkg-dev file desktop-file-utils appstream man-db libxml2-utils shared-mime-info
    bash-completion lintian)
