// Falling back to the C locale when the user's is not installed.
#include "tgimport/LocaleCheck.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <string>

#include <locale.h>

namespace tgimport {

namespace {

bool localeExists(const char* szName) {
    locale_t loc = ::newlocale(LC_ALL_MASK, szName, static_cast<locale_t>(0));
    if (!loc)
        return false;
    ::freelocale(loc);
    return true;
}

//! The first locale name of the environment, in the order the C library reads
//! them, that is not installed; empty when every one is.
std::string missingLocaleName() {
    const char* szAll = std::getenv("LC_ALL");
    if (szAll && *szAll)
        return localeExists(szAll) ? std::string() : std::string(szAll);
    static const char* const kCategories[] = {"LC_CTYPE",    "LC_NUMERIC",   "LC_TIME",        "LC_COLLATE",
                                              "LC_MONETARY", "LC_MESSAGES",  "LC_PAPER",       "LC_NAME",
                                              "LC_ADDRESS",  "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};
    for (const char* szVar : kCategories) {
        const char* szName = std::getenv(szVar);
        if (szName && *szName && !localeExists(szName))
            return szName;
    }
    const char* szLang = std::getenv("LANG");
    if (szLang && *szLang && !localeExists(szLang))
        return szLang;
    return std::string();
}

} // namespace

void ensureUsableLocale() {
    try {
        std::locale loc("");
        (void)loc;
        return;
    } catch (const std::runtime_error&) {
    }
    std::string strName = missingLocaleName();
    strName = strName.empty() ? std::string("of the environment") : "'" + strName + "'";
    ::setenv("LC_ALL", "C", 1);
    std::fprintf(stderr, "tgimport: warning: locale %s is not installed; using the C locale\n", strName.c_str());
}

} // namespace tgimport
