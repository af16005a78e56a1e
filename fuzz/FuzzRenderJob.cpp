// Decodes the fuzz input as a drawing job, the bytes zevo-pair-render reads from its standard input: a
// job the decoder accepts encodes again to bytes that decode to the same encoding, and a PNG is never
// given more than one scene. The same bytes also go through the check of the program's output, which
// must hold for no input it cannot walk within its bounds.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "charts/DrawnFile.h"
#include "charts/RenderJob.h"

using namespace zevo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Result<RenderJob> job = DecodeRenderJob(bytes);
    if (job.ok()) {
        fuzz::Require(job->output != RenderJob::Output::Png || job->scenes.size() == 1,
                      "a PNG job has exactly one scene");
        const std::string encoded = EncodeRenderJob(job.value());
        const Result<RenderJob> again = DecodeRenderJob(encoded);
        fuzz::Require(again.ok(), "an accepted job encodes to bytes the decoder accepts");
        fuzz::Require(EncodeRenderJob(again.value()) == encoded, "the encoding of a decoded job is stable");
    }
    if (IsWholeDrawnFile(bytes, RenderJob::Output::Png)) {
        fuzz::Require(bytes.starts_with("\x89PNG\r\n\x1a\n") &&
                          bytes.ends_with(std::string_view("IEND\xae\x42\x60\x82")),
                      "a whole PNG ends in its IEND chunk");
    }
    if (IsWholeDrawnFile(bytes, RenderJob::Output::Pdf)) {
        fuzz::Require(bytes.starts_with("%PDF-") && bytes.find("%%EOF") != std::string_view::npos,
                      "a whole PDF has its header and end marker");
    }
    return 0;
}
