#pragma once

#include <string_view>

#include "charts/RenderJob.h"

namespace zevo {

// Whether the drawing program's bytes are a whole file of the kind asked for, so that a program that
// stopped part way, or wrote anything else, never replaces a good file:
// - a PNG: its signature, IHDR first, every chunk within the bytes with a right CRC, IEND last with
//   nothing after it;
// - a PDF: "%PDF-" first; at the end "startxref", an offset and "%%EOF" (an end of line may follow);
//   the offset points into the file at "xref" (then a "trailer" follows it) or at an object (a
//   cross-reference stream).
bool IsWholeDrawnFile(std::string_view bytes, RenderJob::Output output);

} // namespace zevo
