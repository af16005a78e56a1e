# Builds the libraries the Windows window needs from Debian's source packages, with the MinGW-w64
# cross compiler, into a cache outside the checkout: Qt (qt6-base and qt6-svg, the host's version) and
# libxlsxwriter. Sourced by scripts/windows, not run. A cached build is reused while its version and
# the options below are unchanged: each cache folder holds a stamp with both.
#
# Only Debian's archive is contacted: the source packages come through apt-get source with a deb-src
# entry in a private apt configuration (the system's own sources stay as they are).

zevo_windows_cache=${ZEVO_WINDOWS_CACHE:-/var/cache/zevo-pair}
zevo_mingw=x86_64-w64-mingw32
# The Qt build is the longest part of the set-up; the machine is shared, so it uses few jobs.
zevo_qt_jobs=${ZEVO_QT_JOBS:-8}

# Source versions of the host's Qt and libxlsxwriter: the Windows build uses the very same sources.
zevo_source_version() { dpkg-query -W -f='${source:Version}' "$1"; }
zevo_upstream_version() { local v=${1#*:}; v=${v%-*}; echo "${v%%+*}"; }

# zevo_fetch_source PACKAGE VERSION DESTINATION: unpacks Debian's source package into DESTINATION.
zevo_fetch_source() {
    local package=$1 version=$2 destination=$3
    [ -f "$destination/.unpacked" ] && return 0
    local apt="$zevo_windows_cache/apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
    zevo_source_entries "$apt"
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Dir::Cache::pkgcache="
        -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root")
    if [ ! -f "$apt/lists/.updated" ]; then
        apt-get "${options[@]}" update -qq && touch "$apt/lists/.updated"
    fi
    rm -rf "$destination.tmp"
    mkdir -p "$destination.tmp"
    if ! (cd "$destination.tmp" && apt-get "${options[@]}" source -qq "$package=$version"); then
        rm -rf "$destination.tmp"
        return 1
    fi
    rm -rf "$destination"
    mv "$destination.tmp" "$destination"
    touch "$destination/.unpacked"
}

# The source folder apt-get source unpacked (PACKAGE-UPSTREAM).
zevo_source_folder() { find "$1" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | head -1; }

# The cross compiler as CMake arguments; the thread model is posix, as for the programs.
zevo_cross_cmake_args() {
    echo -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
        -DCMAKE_C_COMPILER=$zevo_mingw-gcc-posix -DCMAKE_CXX_COMPILER=$zevo_mingw-g++-posix \
        -DCMAKE_RC_COMPILER=$zevo_mingw-windres -DCMAKE_FIND_ROOT_PATH=/usr/$zevo_mingw \
        -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
        -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY
}

# Qt is built statically: each program is one .exe with Qt, the C++ library and the plugins it needs
# inside, so no second copy of the C++ runtime sits beside Qt's. Only what the programs use is built;
# zlib, libpng, FreeType, HarfBuzz and PCRE2 come from Qt's own source tree.
# Debian leaves out the Wacom tablet header (its licence forbids changes), hence no tablet events; the
# Windows platform plugin of 6.4.2 does not build or link without OpenGL and Direct2D, so those stay.
# -fno-ipa-ra as for the programs (cmake/mingw-w64-x86_64.cmake says why).
zevo_qt_options=(-DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-fno-ipa-ra
    -DCMAKE_CXX_FLAGS=-fno-ipa-ra -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_GENERATE_SBOM=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_freetype=ON -DFEATURE_harfbuzz=ON -DFEATURE_png=ON -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_sql=OFF
    -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_opengl=ON
    -DFEATURE_vulkan=OFF -DFEATURE_direct2d=ON -DFEATURE_tabletevent=OFF -DFEATURE_testlib=ON -DFEATURE_widgets=ON
    -DFEATURE_gui=ON)

zevo_qt_prefix() {
    echo "$zevo_windows_cache/qt-$(zevo_upstream_version "$(zevo_source_version libqt6core6)")-mingw64"
}

# The stamp that says which sources and options a cache folder was built from.
zevo_qt_stamp() {
    echo "qt6-base $(zevo_source_version libqt6core6) qt6-svg $(zevo_source_version libqt6svg6)"
    echo "${zevo_qt_options[*]}"
    $zevo_mingw-g++-posix --version | head -1
}

zevo_qt_cached() {
    local prefix
    prefix=$(zevo_qt_prefix)
    [ -f "$prefix/zevo-stamp" ] && [ "$(cat "$prefix/zevo-stamp")" = "$(zevo_qt_stamp)" ]
}

# zevo_build_qt: builds Qt into the cache unless it is there already.
zevo_build_qt() {
    local prefix
    prefix=$(zevo_qt_prefix)
    if zevo_qt_cached; then
        echo "Qt for Windows: reusing $prefix"
        return 0
    fi
    local work="$zevo_windows_cache/work" start=$SECONDS
    mkdir -p "$work"
    zevo_fetch_source qt6-base "$(zevo_source_version libqt6core6)" "$work/qt6-base" || return 1
    # A build folder left by an interrupted run is carried on (every option is given explicitly).
    rm -rf "$prefix"
    echo "Qt for Windows: building into $prefix with $zevo_qt_jobs jobs"
    # shellcheck disable=SC2046
    cmake -S "$(zevo_source_folder "$work/qt6-base" qt6-base)" -B "$work/build-qtbase" -G Ninja \
        $(zevo_cross_cmake_args) -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_INSTALL_PREFIX="$prefix" "${zevo_qt_options[@]}" || return 1
    cmake --build "$work/build-qtbase" -j "$zevo_qt_jobs" || return 1
    cmake --install "$work/build-qtbase" || return 1
    zevo_build_qt_svg "$prefix" "$work" || return 1
    zevo_qt_stamp >"$prefix/zevo-stamp"
    # The build trees take gigabytes; the unpacked sources stay for the next build.
    rm -rf "$work/build-qtbase" "$work/build-qtsvg"
    echo "Qt for Windows: built in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s, $(du -sh "$prefix" | cut -f1) in $prefix"
}

# Qt SVG (the SVG image format and icon engine) is built when Debian's archive serves its source; the
# programs write SVG themselves and do not need it, so a missing source is said and not fatal.
zevo_build_qt_svg() {
    local prefix=$1 work=$2
    if ! zevo_fetch_source qt6-svg "$(zevo_source_version libqt6svg6)" "$work/qt6-svg"; then
        echo "Qt for Windows: the source of qt6-svg could not be fetched; building without Qt SVG" >&2
        return 0
    fi
    # shellcheck disable=SC2046
    cmake -S "$(zevo_source_folder "$work/qt6-svg" qt6-svg)" -B "$work/build-qtsvg" -G Ninja \
        $(zevo_cross_cmake_args) -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF || return 1
    cmake --build "$work/build-qtsvg" -j "$zevo_qt_jobs" || return 1
    cmake --install "$work/build-qtsvg"
}

# libxlsxwriter, static, against Debian's zlib for MinGW (libz-mingw-w64-dev); its own minizip and MD5.
# Numbers are written as Debian's build writes them (printf's "%.16G"), so the cells equal the Linux
# workbook's; the C library's locale stays "C" in the programs on Windows, so the point is a point.
zevo_xlsxwriter_options=(-DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-fno-ipa-ra
    -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF)

zevo_xlsxwriter_prefix() {
    echo "$zevo_windows_cache/libxlsxwriter-$(zevo_upstream_version "$(zevo_source_version libxlsxwriter4)")-mingw64"
}

zevo_xlsxwriter_stamp() {
    echo "libxlsxwriter $(zevo_source_version libxlsxwriter4) zlib $(zevo_source_version libz-mingw-w64-dev)"
    echo "${zevo_xlsxwriter_options[*]}"
    $zevo_mingw-gcc-posix --version | head -1
}

zevo_build_xlsxwriter() {
    local prefix work="$zevo_windows_cache/work"
    prefix=$(zevo_xlsxwriter_prefix)
    if zevo_xlsxwriter_cached; then
        echo "libxlsxwriter for Windows: reusing $prefix"
        return 0
    fi
    mkdir -p "$work"
    zevo_fetch_source libxlsxwriter "$(zevo_source_version libxlsxwriter4)" "$work/libxlsxwriter" || return 1
    rm -rf "$prefix" "$work/build-libxlsxwriter"
    # shellcheck disable=SC2046
    cmake -S "$(zevo_source_folder "$work/libxlsxwriter" libxlsxwriter)" -B "$work/build-libxlsxwriter" -G Ninja \
        $(zevo_cross_cmake_args) -DCMAKE_INSTALL_PREFIX="$prefix" "${zevo_xlsxwriter_options[@]}" >/dev/null || return 1
    cmake --build "$work/build-libxlsxwriter" -j "$zevo_qt_jobs" >/dev/null || return 1
    cmake --install "$work/build-libxlsxwriter" >/dev/null || return 1
    zevo_xlsxwriter_stamp >"$prefix/zevo-stamp"
    echo "libxlsxwriter for Windows: built into $prefix"
}

zevo_xlsxwriter_cached() {
    local prefix
    prefix=$(zevo_xlsxwriter_prefix)
    [ -f "$prefix/zevo-stamp" ] && [ "$(cat "$prefix/zevo-stamp")" = "$(zevo_xlsxwriter_stamp)" ]
}
