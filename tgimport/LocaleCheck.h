// The user's locale, which the plug-in makes from the empty name when it is
// loaded and for its number formatting.
#pragma once

namespace tgimport {

//! When the environment (LC_ALL, LC_*, LANG) names a locale that is not
//! installed, sets LC_ALL=C so that the plug-in can make its locale, and
//! warns on standard error ("tgimport: warning: locale 'X' is not installed;
//! using the C locale").
//! \pre called before the plug-in is loaded.
void ensureUsableLocale();

} // namespace tgimport
