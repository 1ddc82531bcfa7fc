#pragma once

#include <QString>

#include "framework/translation/Translate.h"

namespace lumora::masterdata {

// Chinese literals of the import are UTF-8 in its sources.
inline QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// A caption or name as the import's messages quote it: 【…】, or […] on an English screen, where
// JoinPhrases sets it apart from the words around it.
inline QString bracketed(const QString& text)
{
    return Translate("【") + text + Translate("】");
}

} // namespace lumora::masterdata
