#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <map>

namespace {

QString Resolve(const QString& family)
{
    // The installed families, as the font database lists them: no font
    // matching is done to read them.
    // Substitutes come back in lower case; the face is named as listed.
    const QStringList installed = QFontDatabase::families();
    QStringList candidates{family};
    candidates += QFont::substitutes(family);
    for (const QString& candidate : candidates)
        for (const QString& face : installed)
            if (face.compare(candidate, Qt::CaseInsensitive) == 0)
                return face;
    return family;
}

} // namespace

QString InstalledFamily(const std::string& family)
{
    // A name that is not installed would send every size of it through the
    // font system's fallback search before it lands on the same face; asking
    // once for the face and naming it directly draws the same text.
    static std::map<std::string, QString> resolved;
    const auto found = resolved.find(family);
    if (found != resolved.end())
        return found->second;
    return resolved.emplace(family, Resolve(QString::fromStdString(family))).first->second;
}
