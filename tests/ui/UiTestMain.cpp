// The window's tests run the real window on Qt's offscreen platform.
#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

// Font and platform libraries keep caches for the life of the process; their memory is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

namespace {
QtMessageHandler previousHandler = nullptr;

// The offscreen platform says at every shown window that it cannot pass size hints on, and at every
// menu that it cannot raise it or grab the keyboard; nothing to see.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.contains("propagateSizeHints") && !message.contains("This plugin does not support")) {
        previousHandler(type, context, message);
    }
}
} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef _WIN32
    // On Windows the offscreen platform reads the font files of one folder, Qt's own by default, which
    // this Qt does not ship: the system's, as the drawing program does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
        if (const QByteArray windows = qgetenv("WINDIR"); !windows.isEmpty()) {
            qputenv("QT_QPA_FONTDIR", windows + "\\Fonts");
        }
    }
#endif
    previousHandler = qInstallMessageHandler(QuietMessages);
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZEVO-Pair");
    return RUN_ALL_TESTS();
}
