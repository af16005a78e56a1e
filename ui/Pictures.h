#pragma once

#include <QIcon>
#include <QPixmap>

namespace zevo {

// The program's pictures, drawn in code so that the program needs no image files or image plug-ins.

QIcon OpenFolderPicture(); // an opening folder with an arrow
QIcon DiskettePicture();
QIcon MagnifierMinusPicture();
QIcon MagnifierPlusPicture();

// The program's own picture: two objects of a pair with the choice between them.
QPixmap ProgramPicture(int size);
QIcon ProgramIcon();

} // namespace zevo
