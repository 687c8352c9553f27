// The program asks for its Japanese fonts by name. Where they are not
// installed (any stock Linux machine), a substitution list maps them to the
// nearest Japanese fonts Debian ships, so captions keep Japanese glyphs.
#pragma once

#include <QFont>
#include <QString>

namespace fonts {

inline const QString uiGothic = QStringLiteral("MS UI Gothic");      // proportional
inline const QString gothic = QStringLiteral("ＭＳ ゴシック");         // fixed pitch

// The named family at a point size, normal weight: the family itself when it
// is installed, else its nearest installed substitute.
QFont font(const QString& family, qreal pointSize);

}  // namespace fonts
