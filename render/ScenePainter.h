#pragma once

#include <QByteArray>
#include <QImage>

#include "charts/ChartScene.h"
#include "charts/RenderJob.h"

class QPainter;

namespace zevo {

// Paints the scene in its own pixel coordinates onto whatever the painter draws on; the caller sets a
// transform to place or scale it. Needs a QGuiApplication (fonts).
void PaintScene(QPainter& painter, const ChartScene& scene);

// The scene on an image of its own size (rounded to whole pixels), white behind.
QImage SceneImage(const ChartScene& scene);

// The image as PNG bytes; empty when encoding failed.
QByteArray ScenePng(const ChartScene& scene);

// The PDF of a report job: A4 pages of the report in a monospaced font sized so that the widest line
// fits, each under the job's header and over its page number, then one page per scene.
QByteArray ReportPdf(const RenderJob& job);

} // namespace zevo
