#include "rtl/ToolLanguage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <string_view>

namespace ToolText {

namespace {

// "ja", "ja_JP", "ja_JP.UTF-8" and "ja_JP@modifier" all name Japanese.
bool NamesLanguage(std::string_view locale, std::string_view language) {
    if (locale.substr(0, language.size()) != language)
        return false;
    return locale.size() == language.size() ||
           std::string_view("_.@").find(locale[language.size()]) != std::string_view::npos;
}

bool IsPortableLocale(std::string_view locale) {
    return locale.empty() || locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.";
}

std::string_view Variable(const TEnvironment& environment, const char* name) {
    const char* value = environment(name);
    return value ? std::string_view(value) : std::string_view();
}

void InstallCatalogue(const QString& resource) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(resource))
        QCoreApplication::installTranslator(translator);
    else
        delete translator; // the texts then stay in their source language
}

} // namespace

TLanguage MessageLanguage(const TEnvironment& environment) {
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Variable(environment, name);
        if (!locale.empty())
            break;
    }
    if (IsPortableLocale(locale))
        return TLanguage::English;
    std::string_view languages = Variable(environment, "LANGUAGE");
    while (!languages.empty()) {
        const std::size_t colon = languages.find(':');
        const std::string_view entry = languages.substr(0, colon);
        if (NamesLanguage(entry, "ja"))
            return TLanguage::Japanese;
        if (NamesLanguage(entry, "en"))
            return TLanguage::English;
        languages =
            colon == std::string_view::npos ? std::string_view() : languages.substr(colon + 1);
    }
    return NamesLanguage(locale, "ja") ? TLanguage::Japanese : TLanguage::English;
}

TLanguage UseMessageLanguage() {
    const TLanguage language =
        MessageLanguage([](const char* name) -> const char* { return std::getenv(name); });

    // Every category back to "C" but the character set, which the C library converts its
    // messages to: the tools write UTF-8, so it is UTF-8 (the environment's own when that is
    // UTF-8; under LANG=C, C.UTF-8, else a Japanese message would come out as "?").
    const std::string characterSet = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_CTYPE, characterSet.c_str());
    const std::string_view codeset = nl_langinfo(CODESET);
    if (codeset != "UTF-8" && codeset != "utf8")
        std::setlocale(LC_CTYPE, "C.UTF-8");
    QLocale::setDefault(QLocale::c());

    if (language == TLanguage::Japanese) {
        // The environment's own locale when it is installed, else any Japanese one; LANGUAGE is
        // narrowed to Japanese so that the C library cannot pick a third language from its list.
        if (!std::setlocale(LC_MESSAGES, "") ||
            IsPortableLocale(std::setlocale(LC_MESSAGES, nullptr)))
            std::setlocale(LC_MESSAGES, "ja_JP.UTF-8");
        ::setenv("LANGUAGE", "ja", 1);
        InstallCatalogue(QStringLiteral(":/i18n/tolvera-tools_ja.qm"));
    } else {
        InstallCatalogue(QStringLiteral(":/i18n/tolvera-rtl_en.qm"));
    }
    return language;
}

void UseToolTexts(TLanguage language) {
    if (language == TLanguage::Japanese)
        InstallCatalogue(QStringLiteral(":/i18n/tolvera-tools_ja.qm"));
}

} // namespace ToolText
