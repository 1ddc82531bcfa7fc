#include "framework/translation/SessionLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <algorithm>

#include "framework/translation/Translate.h"

namespace lumora {

namespace {

int g_sessionLanguage = LanguageChinese;

// The windows of the platform layers (print preview, template designer) write their Chinese texts
// with tr(); on an English screen they are looked up in the translation table like every other
// text shown. Texts without Chinese are Qt's own and left to it.
class TableTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        const QString text = QString::fromUtf8(sourceText);
        if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; }))
            return {};
        const QString english = TranslatePhrase(text, LanguageEnglish);
        return english == text ? QString() : english;
    }
};

void applyTableTranslator(int language)
{
    static QPointer<QTranslator> installed;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (language == LanguageEnglish && !installed) {
        installed = new TableTranslator(app);
        QCoreApplication::installTranslator(installed);
    } else if (language != LanguageEnglish && installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
}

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
    applyTableTranslator(language);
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
