// Escaping and number texts of the report's HTML.
#include "tgimport/report/Html.h"


namespace tgimport::report {

std::string html(const std::string& str) {
    std::string strOut;
    strOut.reserve(str.size());
    for (char c : str) {
        switch (c) {
        case '&': strOut += "&amp;"; break;
        case '<': strOut += "&lt;"; break;
        case '>': strOut += "&gt;"; break;
        case '"': strOut += "&quot;"; break;
        case '\'': strOut += "&#39;"; break;
        default: strOut += c;
        }
    }
    return strOut;
}

} // namespace tgimport::report
