// The host's string services.
#pragma once

#include "host/HostApi.h"

#include <locale>
#include <string>

namespace zksysbase {

class ZK_HOST_API ZkStringUtil {
public:
    //! Decodes UTF-8; a byte sequence that is not valid UTF-8 is taken byte by
    //! byte as Windows-1252, so no text is lost.
    static std::wstring ConvertStringToWString(const std::string& str);
    //! Encodes as UTF-8 (the inverse of ConvertStringToWString for valid UTF-8).
    static std::string ConvertWStringToString(const std::wstring& str);
    //! Whole strings equal under the case mapping of \p loc. \p nLength is -1 (whole strings).
    static bool CaseInsensitiveEquality(const std::wstring& a, const std::wstring& b, int nLength,
                                        const std::locale& loc);
    static bool CaseInsensitiveEquality(const std::string& a, const std::string& b, int nLength,
                                        const std::locale& loc);
};

} // namespace zksysbase
