#pragma once

namespace lumora {

// The interface language of this run: 0 Chinese, 1 English. Set once at start-up from
// ConfigServer.ini; a switch takes effect only after a restart.
inline constexpr int LanguageChinese = 0;
inline constexpr int LanguageEnglish = 1;

int SessionLanguage();
// Also loads Qt's Chinese translations for a Chinese interface (and drops them for English), so
// that Qt's own dialogs and menus speak the interface language; for English, the tr() texts of the
// platform's windows are looked up in the translation table.
void SetSessionLanguage(int language);

// Sets the language for a scope and puts the previous one back (tests, previews).
class ScopedSessionLanguage {
public:
    explicit ScopedSessionLanguage(int language);
    ~ScopedSessionLanguage();
    ScopedSessionLanguage(const ScopedSessionLanguage&) = delete;
    ScopedSessionLanguage& operator=(const ScopedSessionLanguage&) = delete;

private:
    int m_previous;
};

} // namespace lumora
