#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "charts/ChartScene.h"
#include "core/Result.h"

namespace zevo {

// What the drawing program (zevo-pair-render) is asked to make: a PNG of one scene, or a PDF of a
// report (its lines in a monospaced font under a header, with page numbers) followed by one page per
// scene. The command line, which loads no Qt, builds the job and sends it on the program's standard
// input; the program writes the file's bytes to its standard output.
struct RenderJob {
    enum class Output { Png, Pdf };
    Output output = Output::Png;
    bool landscape = false;               // PDF: the pages' orientation
    std::string documentTitle;            // PDF metadata
    std::string header;                   // PDF: the line above every report page
    std::vector<std::string> reportLines; // PDF: UTF-8, one per line
    std::vector<ChartScene> scenes;       // PNG: exactly one
};

// A compact, self-delimiting encoding of the job (length-prefixed fields), and its reader, which
// refuses anything malformed rather than guessing.
std::string EncodeRenderJob(const RenderJob& job);
Result<RenderJob> DecodeRenderJob(std::string_view bytes);

} // namespace zevo
