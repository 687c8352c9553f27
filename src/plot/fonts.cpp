#include "fonts.h"

#include <QStringList>

namespace fonts {

void installSubstitutes()
{
    static const bool installed = [] {
        QFont::insertSubstitutions(uiGothic, QStringList{"IPAPGothic", "Noto Sans CJK JP", "IPAGothic"});
        QFont::insertSubstitutions(gothic, QStringList{"IPAGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP"});
        return true;
    }();
    Q_UNUSED(installed);
}

QFont font(const QString& family, qreal pointSize)
{
    installSubstitutes();
    QFont result(family);
    result.setPointSizeF(pointSize);
    result.setWeight(QFont::Normal);
    return result;
}

}  // namespace fonts
