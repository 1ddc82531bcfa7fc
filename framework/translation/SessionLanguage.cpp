#include "framework/translation/SessionLanguage.h"

namespace lumora {

namespace {
int g_sessionLanguage = LanguageChinese;
}

int SessionLanguage()
{
    return g_sessionLanguage;
}

void SetSessionLanguage(int language)
{
    g_sessionLanguage = language;
}

ScopedSessionLanguage::ScopedSessionLanguage(int language)
    : m_previous(g_sessionLanguage)
{
    g_sessionLanguage = language;
}

ScopedSessionLanguage::~ScopedSessionLanguage()
{
    g_sessionLanguage = m_previous;
}

} // namespace lumora
