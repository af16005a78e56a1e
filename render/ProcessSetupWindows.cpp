#include "render/ProcessSetup.h"

#include <cstdio>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace zevo {

void PrepareRenderProcess() {
    // The offscreen platform draws with the font files of one folder (Qt's own by default, which no
    // installation has): the system's, where the faces the drawing asks for are.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
        wchar_t folder[MAX_PATH];
        const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            qputenv("QT_QPA_FONTDIR",
                    QFile::encodeName(QString::fromWCharArray(folder, static_cast<qsizetype>(length)) +
                                      "\\Fonts"));
        }
    }
    // Windows' C library cannot reopen a stream without a name; it switches the mode in place.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

} // namespace zevo
