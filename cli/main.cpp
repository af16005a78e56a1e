#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Cli.h"
#include "core/Messages.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::error_code error;
    zevo::InitMessages(std::filesystem::read_symlink("/proc/self/exe", error).parent_path());
    const std::vector<std::string> args(argv + 1, argv + argc);
    return zevo::RunZevoPair(args, zevo::CliEnvironmentFromProcess(), std::cout, std::cerr);
}
