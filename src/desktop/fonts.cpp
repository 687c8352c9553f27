#include "fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace fonts {

namespace {

// The nearest Japanese fonts Debian ships, best first.
const QHash<QString, QStringList>& substitutes()
{
    static const QHash<QString, QStringList> table{
        {uiGothic, {"IPAPGothic", "Noto Sans CJK JP", "IPAGothic"}},
        {gothic, {"IPAGothic", "Noto Sans Mono CJK JP", "Noto Sans CJK JP"}},
    };
    return table;
}

struct Resolved {
    QString family;
    bool complete;  // the family has every glyph the window shows
};

// Looked up once per family: asking fontconfig again for every control
// and every script is most of what a window like this spends at start-up.
Resolved resolve(const QString& family)
{
    static QHash<QString, Resolved> cache;
    if (auto it = cache.constFind(family); it != cache.constEnd())
        return *it;
    // Membership in the installed families, not QFontDatabase::hasFamily():
    // that asks fontconfig to resolve aliases on every call.
    static const QStringList installed = QFontDatabase::families();
    Resolved resolved{family, false};
    QStringList candidates{family};
    candidates += substitutes().value(family);
    for (const QString& candidate : candidates) {
        if (installed.contains(candidate, Qt::CaseInsensitive)) {
            resolved = {candidate, true};
            break;
        }
    }
    cache.insert(family, resolved);
    return resolved;
}

}  // namespace

QFont font(const QString& family, qreal pointSize)
{
    const Resolved resolved = resolve(family);
    QFont result(resolved.family);
    result.setPointSizeF(pointSize);
    result.setWeight(QFont::Normal);
    // A Japanese font has the kana, kanji, full-width forms and "χ": merging
    // in fallback fonts would only cost a fontconfig search per script. With
    // none installed, merging stays on so any font with the glyphs serves.
    if (resolved.complete)
        result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

}  // namespace fonts
