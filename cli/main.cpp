#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "files/CipherKey.h"
#include "files/FileIO.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cstdlib>
#include <windows.h>

#include <shellapi.h>

namespace {

std::string Utf8(const wchar_t* wide) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? static_cast<std::size_t>(bytes - 1) : 0, '\0');
    if (bytes > 1) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), bytes, nullptr, nullptr);
    }
    return text;
}

} // namespace
#endif

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    zevo::PrepareProcessForFileWrites();
    std::vector<std::string> args(argv + 1, argv + argc);
    zevo::CliEnvironment environment = zevo::CliEnvironmentFromProcess();
#ifdef _WIN32
    // The narrow argv and environment are in the ANSI code page; the program works in UTF-8, and so does
    // the console it prints to.
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        args.clear();
        for (int k = 1; k < count; ++k) {
            args.push_back(Utf8(wide[k]));
        }
        ::LocalFree(wide);
    }
    const std::string name = zevo::CipherKeyVariable;
    if (const wchar_t* key = _wgetenv(std::wstring(name.begin(), name.end()).c_str())) {
        environment.keySetting = Utf8(key);
    }
    ::SetConsoleOutputCP(CP_UTF8);
#endif
    return zevo::RunZevoPair(args, environment, std::cout, std::cerr);
}
