/*
 * Converts paths between Qt strings and the standard library, through wide strings on Windows and
 * through the bytes of Qt's file name encoding elsewhere.
 */
#include "ui/PathText.h"

#include <QFile>

namespace zevo {

std::filesystem::path PathOf(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    const QByteArray bytes = QFile::encodeName(text);
    return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
#endif
}

QString TextOf(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace zevo
