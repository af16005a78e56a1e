#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "charts/RenderJob.h"
#include "core/Result.h"

namespace zevo {

// The name of the drawing program installed beside zevo-pair; it alone loads Qt.
inline constexpr std::string_view RenderProgramName = "zevo-pair-render";

// The drawing program: beside the running executable in a build, in the installation's helper folder
// (libexec) once installed. The first that exists; else the place beside the executable, to name it.
std::filesystem::path FindRenderProgram();

// What the drawing program may take: it is killed when it runs longer or writes more.
struct RenderLimits {
    std::chrono::milliseconds time{std::chrono::seconds(60)};
    std::size_t outputBytes = std::size_t{256} << 20;
};

// Runs `program` with no arguments and no shell, feeds it `input` on its standard input and returns
// what it wrote to its standard output; its messages go to this process's standard error. A program
// that cannot start, that fails, or that goes past a limit (it is then killed) is an error naming it.
Result<std::string> RunRenderProgram(const std::filesystem::path& program, std::string_view input,
                                     const RenderLimits& limits = {});

// The PNG or PDF bytes that the drawing program makes of `job`: refused when the program is missing,
// fails, or gives anything but a whole file of the kind asked for.
Result<std::string> RenderWithProgram(const RenderJob& job);

} // namespace zevo
