// zevo-pair-render: draws what zevo-pair asks for. It reads one drawing job on standard input and
// writes the PNG or PDF bytes to standard output; zevo-pair writes the file. It needs no display: it
// always uses Qt's offscreen platform.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include <QGuiApplication>

#ifdef _WIN32
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "charts/RenderJob.h"
#include "core/Messages.h"
#include "files/UserFolders.h"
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
#ifdef _WIN32
    // The offscreen platform draws with the font files of one folder (Qt's own by default, which no
    // installation has): on Windows the system's, where the faces the drawing asks for are.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
        wchar_t folder[MAX_PATH];
        const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            qputenv("QT_QPA_FONTDIR",
                    QFile::encodeName(QString::fromWCharArray(folder, static_cast<qsizetype>(length)) +
                                      "\\Fonts"));
        }
    }
#endif
    std::ios::sync_with_stdio(false);
    // The job and the drawing are bytes: no line-end translation on the way.
#ifdef _WIN32
    // Windows' C library cannot reopen a stream without a name; it switches the mode in place.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#else
    std::freopen(nullptr, "rb", stdin);
    std::freopen(nullptr, "wb", stdout);
#endif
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
