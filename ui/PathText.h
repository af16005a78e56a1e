#pragma once

#include <filesystem>

#include <QString>

namespace zevo {

// Paths cross between Qt and the file layers in the file system's own encoding.
std::filesystem::path PathOf(const QString& text);
QString TextOf(const std::filesystem::path& path);

} // namespace zevo
