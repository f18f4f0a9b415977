#pragma once
// The forms' fonts: the faces the windows were laid out for where the system has them, else
// Debian's IPA Gothic faces (fonts-ipafont-gothic), which carry the Japanese texts in the same
// proportional and fixed-pitch forms.
#include <QFont>
#include <QStringList>

inline QFont FormFont() {
    QFont font;
    font.setFamilies({QString::fromUtf8("ＭＳ Ｐゴシック"), "IPAPGothic", "IPAGothic"});
    font.setPixelSize(12);
    return font;
}

inline QFont FixedFont(int pixels) {
    QFont font;
    font.setFamilies({QString::fromUtf8("ＭＳ ゴシック"), "IPAGothic"});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixels);
    return font;
}
