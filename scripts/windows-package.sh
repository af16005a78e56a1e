# The Windows window's screenshot under Wine, the installer and the zip, and the installer's trial under
# Wine. Sourced by scripts/windows after the build (it sets zevo_root, wine and WINEPREFIX), not run.

zevo_wineserver() {
    local server
    server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
    "$server" "$@"
}

zevo_windows_version() { sed -n 's/^project(ZevoPair VERSION \([0-9.]*\).*/\1/p' "$zevo_root/CMakeLists.txt"; }

# zevo_window_screenshots FOLDER: starts ZEVOPAIRcryAn.exe with the large sample under Wine's X11 driver
# on a virtual screen (Xvfb), inside Wine's own desktop (explorer /desktop), which draws the window's
# frame and system menu and has a taskbar (Shell_TrayWnd) as Windows does; takes pictures of the screen
# with the report (window-under-wine.png), with the system menu open (window-system-menu-under-wine.png)
# and with the About box its item opens (window-about-under-wine.png). scripts/windows-window-probe.cpp
# opens the menu, chooses the item, and checks that the taskbar is hidden and the About box opens, and
# that both programs carry their icon.
zevo_window_screenshots() {
    local folder=$1 probe_output
    x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -static "$zevo_root/scripts/windows-window-probe.cpp" \
        -o "$folder/window-probe.exe" -lshell32
    rm -f "$folder"/window-*under-wine.png
    probe_output="$folder/window-probe.txt"
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        set -u
        cd "$1/build/windows/bin"
        # A Wine left running from the tests before would keep its desktops of another screen.
        "$4" -w 2>/dev/null || true
        desktop=(explorer /desktop=ZEVO-Pair,1200x900)
        LC_CTYPE=C.UTF-8 LANG=ru_RU.UTF-8 "$2" "${desktop[@]}" ZEVOPAIRcryAn.exe "Groups\\Energy15" &
        program=$!
        # Until the main window is there (Wine'"'"'s first start in a prefix takes a while), then the few
        # seconds it takes to read the group and show the report.
        sleep 3
        "$2" "${desktop[@]}" "Z:$3/window-probe.exe" wait >"$3/window-probe.txt" 2>&1
        sleep 5
        import -window root "$3/window-under-wine.png"
        "$2" "${desktop[@]}" "Z:$3/window-probe.exe" menu >>"$3/window-probe.txt" 2>&1
        sleep 2
        import -window root "$3/window-system-menu-under-wine.png"
        "$2" "${desktop[@]}" "Z:$3/window-probe.exe" about >>"$3/window-probe.txt" 2>&1
        sleep 2
        import -window root "$3/window-about-under-wine.png"
        "$4" -k 2>/dev/null || true
        wait "$program" 2>/dev/null || true
    ' zevo-screenshot "$zevo_root" "$wine" "$folder" "$(command -v wineserver || echo /usr/lib/wine/wineserver)"
    [ -s "$folder/window-under-wine.png" ] || { echo "no screenshot of the window was taken" >&2; return 1; }
    # A black screen is no window.
    local brightness
    brightness=$(convert "$folder/window-under-wine.png" -colorspace Gray -format "%[fx:mean]" info:)
    awk -v b="$brightness" 'BEGIN { exit !(b > 0.05) }' ||
        { echo "the screenshot $folder/window-under-wine.png is blank" >&2; return 1; }
    (cd "$zevo_root/build/windows/bin" && "$wine" "Z:$folder/window-probe.exe" icon ZEVOPAIRcryAn.exe zevo-pair.exe) \
        >>"$probe_output" 2>&1 || true
    tr -d '\r' <"$probe_output"
    grep -q "the main window is open" "$probe_output" && grep -q "^taskbar: hidden" "$probe_output" &&
        grep -q "the About box opened" "$probe_output" && grep -q "^ZEVOPAIRcryAn.exe: [1-9]" "$probe_output" &&
        grep -q "^zevo-pair.exe: [1-9]" "$probe_output" ||
        { echo "the window's Windows behaviour differs (see above)" >&2; return 1; }
}

# The installer's file list: File lines for the installer, Delete and RMDir lines (deepest folder first)
# for the uninstaller, from the staged tree.
zevo_nsis_file_list() {
    local stage=$1 folder file relative
    echo '!ifndef ZEVO_UNINSTALL'
    while IFS= read -r folder; do
        relative=${folder#"$stage"}
        echo "SetOutPath \"\$INSTDIR${relative//\//\\}\""
        find "$folder" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort | while IFS= read -r file; do
            echo "File \"$file\""
        done
    done < <(find "$stage" -type d | LC_ALL=C sort)
    echo '!else'
    find "$stage" -type f | LC_ALL=C sort | while IFS= read -r file; do
        relative=${file#"$stage"}
        echo "Delete \"\$INSTDIR${relative//\//\\}\""
    done
    find "$stage" -mindepth 1 -type d | LC_ALL=C sort -r | while IFS= read -r folder; do
        relative=${folder#"$stage"}
        echo "RMDir \"\$INSTDIR${relative//\//\\}\""
    done
    echo '!endif'
}

# build/windows/ZEVO-Pair-<version>-setup.exe and -win64.zip from the installed tree of build/windows.
zevo_windows_packages_make() {
    local version name stage
    version=$(zevo_windows_version)
    name="ZEVO-Pair-$version-win64"
    stage="$zevo_root/build/windows/stage/$name"
    rm -rf "$zevo_root/build/windows/stage"
    cmake --install "$zevo_root/build/windows" --prefix "$stage" --strip >/dev/null
    zevo_nsis_file_list "$stage" >"$zevo_root/build/windows/stage/files.nsh"
    local icon=()
    [ -f "$zevo_root/build/windows/zevo-pair.ico" ] && icon=(-DICON="$zevo_root/build/windows/zevo-pair.ico")
    makensis -V2 -DVERSION="$version" -DFILES="$zevo_root/build/windows/stage/files.nsh" \
        -DOUTFILE="$zevo_root/build/windows/ZEVO-Pair-$version-setup.exe" "${icon[@]}" \
        "$zevo_root/packaging/windows/zevo-pair.nsi"
    rm -f "$zevo_root/build/windows/$name.zip"
    (cd "$zevo_root/build/windows/stage" && cmake -E tar cf "$zevo_root/build/windows/$name.zip" --format=zip "$name")
    ls -l "$zevo_root/build/windows/ZEVO-Pair-$version-setup.exe" "$zevo_root/build/windows/$name.zip"
}

# Installs silently into a Wine prefix of its own (with a home of its own, whose Documents Wine links
# to), runs the installed zevo-pair.exe, uninstalls silently, and shows what is left.
zevo_windows_installer_try() {
    local version trial prefix home installed documents
    version=$(zevo_windows_version)
    trial="$zevo_root/build/windows/installer-trial"
    rm -rf "$trial"
    mkdir -p "$trial/home"
    (
        export WINEPREFIX="$trial/prefix" HOME="$trial/home" WINEDLLOVERRIDES="mscoree,mshtml="
        "$wine" cmd /c exit >/dev/null 2>&1 || true
        "$wine" "$zevo_root/build/windows/ZEVO-Pair-$version-setup.exe" /S
        zevo_wineserver -w
        user_folder=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
        installed="$user_folder/AppData/Local/Programs/ZEVO-Pair"
        [ -x "$installed/bin/zevo-pair.exe" ] || { echo "the installer did not install zevo-pair.exe" >&2; exit 1; }
        [ -f "$user_folder/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ZEVO-Pair.lnk" ] ||
            { echo "the installer made no Start-menu shortcut" >&2; exit 1; }
        grep -q 'ZEVOPair.Answers' "$WINEPREFIX/user.reg" ||
            { echo "the installer did not register the answer files" >&2; exit 1; }
        echo "installed into ${installed#"$WINEPREFIX/"}:"
        (cd "$installed" && find . -type f | LC_ALL=C sort | sed 's/^/  /')
        LC_CTYPE=C.UTF-8 LANG=ru_RU.UTF-8 "$wine" "$installed/bin/zevo-pair.exe" --version
        # The first start makes the user's folders in Documents, with the samples.
        LC_CTYPE=C.UTF-8 LANG=ru_RU.UTF-8 "$wine" "$installed/bin/zevo-pair.exe" --paths
        "$wine" "$installed/uninstall.exe" /S
        zevo_wineserver -w
        [ ! -e "$installed" ] || { echo "the uninstaller left $installed:" >&2; find "$installed" >&2; exit 1; }
        ! grep -q 'ZEVOPair.Answers' "$WINEPREFIX/user.reg" ||
            { echo "the uninstaller left the answer files' registration" >&2; exit 1; }
        documents=$(find -L "$user_folder" -maxdepth 2 -type d -name ZEVO-Pair | head -1)
        [ -n "$documents" ] && [ -d "$documents/Groups" ] ||
            { echo "the user's folders are gone after the uninstall" >&2; exit 1; }
        echo "uninstalled; left behind, the user's folders:"
        (cd "$documents" && find . -maxdepth 2 | LC_ALL=C sort | sed 's/^/  /')
    )
}
