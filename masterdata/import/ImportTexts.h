#pragma once

#include <QString>

namespace lumora::masterdata {

// Chinese literals of the import are UTF-8 in its sources.
inline QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// A caption or name as the import's messages quote it.
inline QString bracketed(const QString& text)
{
    return QStringLiteral("【") + text + QStringLiteral("】");
}

} // namespace lumora::masterdata
