#include "framework/translation/SessionLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace lumora {

namespace {

int g_sessionLanguage = LanguageChinese;

// Qt's own texts (dialog buttons, file, colour and input dialogs, edit menus) follow the
// interface language: Chinese from Qt's translations, English as Qt writes them.
void applyQtTranslations(int language)
{
    static QPointer<QTranslator> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (language == LanguageChinese) {
        if (installed)
            return;
        auto* translator = new QTranslator(app);
        if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete translator;
            return;
        }
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
}

} // namespace

int SessionLanguage()
{
    return g_sessionLanguage;
}

void SetSessionLanguage(int language)
{
    g_sessionLanguage = language;
    applyQtTranslations(language);
}

ScopedSessionLanguage::ScopedSessionLanguage(int language)
    : m_previous(g_sessionLanguage)
{
    SetSessionLanguage(language);
}

ScopedSessionLanguage::~ScopedSessionLanguage()
{
    SetSessionLanguage(m_previous);
}

} // namespace lumora
