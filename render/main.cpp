// zevo-pair-render: draws what zevo-pair asks for. It reads one drawing job on standard input and
// writes the PNG or PDF bytes to standard output; zevo-pair writes the file. It needs no display: it
// always uses Qt's offscreen platform.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include <QGuiApplication>

#include "charts/RenderJob.h"
#include "core/Messages.h"
#include "files/UserFolders.h"
#include "render/ProcessSetup.h"
#include "render/ScenePainter.h"

// Font and platform libraries keep caches for the life of the process; their memory is not ours (for
// builds with the leak checker).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

namespace {

// Qt's notes about the platform (no runtime folder, no display) are not the user's business; failures are.
void OnlyFailures(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::cerr << "zevo-pair-render: " << message.toStdString() << "\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(OnlyFailures);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::ios::sync_with_stdio(false);
    zevo::PrepareRenderProcess();
    QGuiApplication app(argc, argv);
    zevo::InitMessages(zevo::RunningProgramFolder());
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    zevo::Result<zevo::RenderJob> job = zevo::DecodeRenderJob(input);
    if (!job) {
        std::cerr << "zevo-pair-render: " << job.error().message << "\n";
        return 1;
    }
    const QByteArray bytes = job->output == zevo::RenderJob::Output::Png ? zevo::ScenePng(job->scenes.front())
                                                                         : zevo::ReportPdf(job.value());
    if (bytes.isEmpty()) {
        std::cerr << "zevo-pair-render: " << zevo::Tr("the drawing could not be encoded") << "\n";
        return 1;
    }
    std::cout.write(bytes.constData(), bytes.size());
    std::cout.flush();
    return std::cout ? 0 : 1;
}
