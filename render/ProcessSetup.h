#pragma once

namespace zevo {

// What differs between the systems as zevo-pair-render starts, before the application object: where
// Qt's offscreen platform finds its fonts, and standard input and output taken as bytes, with no
// line-end translation (the job and the drawing are bytes).
void PrepareRenderProcess();

} // namespace zevo
