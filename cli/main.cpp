#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Cli.h"
#include "core/Messages.h"
#include "core/Text.h"
#include "files/CipherKey.h"
#include "files/FileIO.h"
#include "files/UserFolders.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cstdlib>
#include <windows.h>

#include <shellapi.h>
#endif

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    zevo::InitMessages(zevo::RunningProgramFolder());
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
            args.push_back(zevo::Utf8FromWide(wide[k]));
        }
        ::LocalFree(wide);
    }
    const std::string name = zevo::CipherKeyVariable;
    if (const wchar_t* key = _wgetenv(std::wstring(name.begin(), name.end()).c_str())) {
        environment.keySetting = zevo::Utf8FromWide(key);
    }
    ::SetConsoleOutputCP(CP_UTF8);
#endif
    // Under a limit on memory or threads the standard library throws; that is a refusal, not an abort.
    try {
        return zevo::RunZevoPair(args, environment, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "zevo-pair: " << zevo::Tr("out of memory.") << '\n';
    } catch (const std::system_error& error) {
        std::cerr << "zevo-pair: " << zevo::Tr("the system refused: {0}.", std::string(error.what())) << '\n';
    }
    return 1;
}
