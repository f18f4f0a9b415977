#pragma once
// The program's own pictures, drawn in code: the small picture of the settings window (also the
// program's icon) and the tall picture of the about box.
#include <QIcon>
#include <QPixmap>

QPixmap SmallPicture();  // 33 x 33
QPixmap TallPicture();   // 33 x 89
QIcon ProgramIcon();
