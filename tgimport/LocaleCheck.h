// The user's locale, which the plug-in makes from the empty name when it is
// loaded and for its number formatting.
#pragma once

#include <string>

namespace tgimport {

//! When the environment (LC_ALL, LC_*, LANG) names a locale that is not
//! installed, sets LC_ALL=C so that the plug-in can make its locale, and
//! answers the warning to show ("tgimport: warning: locale 'X' is not
//! installed; using the C locale"); otherwise answers an empty text.
//! \pre called before the plug-in is loaded.
std::string ensureUsableLocale();

} // namespace tgimport
