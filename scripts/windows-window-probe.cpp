// Looks at the running window the way Windows shows it to the user, for scripts/windows (under Wine,
// inside Wine's own desktop). "probe wait": waits for the main window. "probe menu": the taskbar (Shell_TrayWnd) must be hidden while the window
// is open, and the window's system menu is opened (for the screenshot: "О программе" ends it). "probe
// about": closes that menu and chooses the item (command 1025); the About box must open. "probe icon
// FILE...": each program must carry an icon in its resources, the one Explorer and the shortcuts show.
// Built by scripts/windows with the MinGW-w64 compiler; prints what it found, exits 1 where it differs.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

constexpr UINT AboutCommand = 1025; // the window's command number for its system menu item

struct Search {
    const wchar_t* prefix;
    HWND found = nullptr;
};

BOOL CALLBACK FindByTitle(HWND window, LPARAM search) {
    auto* wanted = reinterpret_cast<Search*>(search);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (IsWindowVisible(window) && std::wstring(title).starts_with(wanted->prefix)) {
        wanted->found = window;
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window whose title starts so, waited for up to `seconds`.
HWND WaitForWindow(const wchar_t* prefix, int seconds) {
    Search search{prefix};
    for (int second = 0; second <= seconds; ++second) {
        EnumWindows(FindByTitle, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            break;
        }
        Sleep(1000);
    }
    return search.found;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "icon") {
        int missing = 0;
        for (int k = 2; k < argc; ++k) {
            const UINT icons = ExtractIconExA(argv[k], -1, nullptr, nullptr, 0);
            std::printf("%s: %u icon%s\n", argv[k], icons, icons == 1 ? "" : "s");
            missing += icons == 0 ? 1 : 0;
        }
        return argc > 2 && missing == 0 ? 0 : 1;
    }
    const HWND window = WaitForWindow(L"ZEVO.Pair - ", mode == "wait" ? 120 : 10);
    if (window == nullptr) {
        std::puts("the main window did not open");
        return 1;
    }
    if (mode == "wait") {
        std::puts("the main window is open");
        return 0;
    }
    if (mode == "menu") {
        const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
        std::printf("taskbar: %s\n", taskbar == nullptr ? "none" : IsWindowVisible(taskbar) ? "shown" : "hidden");
        SetForegroundWindow(window);
        PostMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        return taskbar != nullptr && !IsWindowVisible(taskbar) ? 0 : 1;
    }
    if (mode == "about") {
        PostMessageW(window, WM_CANCELMODE, 0, 0);
        PostMessageW(window, WM_SYSCOMMAND, AboutCommand, 0);
        const bool opened = WaitForWindow(L"About", 10) != nullptr;
        std::printf("system command %u: the About box %s\n", AboutCommand, opened ? "opened" : "did not open");
        return opened ? 0 : 1;
    }
    std::puts("usage: probe wait|menu|about|icon FILE...");
    return 2;
}
