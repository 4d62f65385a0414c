// The platform services of the importer, for Windows: the temporary folder,
// the user name and the number format from the system, and file names handed
// to the system as wide strings.
#include "platform/Platform.h"

#include <windows.h>

#include <locale.h>
#include <stdlib.h>

#include <filesystem>
#include <locale>
#include <system_error>
#include <vector>

namespace ambest {
namespace platform {

namespace {

//! Longest user name the log header carries.
const std::size_t kMaxUserName = 30;

//! Narrow text (UTF-8) as UTF-16, as the system's wide calls take it; a byte
//! that is not UTF-8 becomes U+FFFD.
std::wstring toSystem(const std::string& str) {
    if (str.empty())
        return std::wstring();
    const int nLength = ::MultiByteToWideChar(CP_UTF8, 0, str.data(), static_cast<int>(str.size()), nullptr, 0);
    if (nLength <= 0)
        return std::wstring();
    std::wstring strWide(static_cast<std::size_t>(nLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, str.data(), static_cast<int>(str.size()), &strWide[0], nLength);
    return strWide;
}

//! UTF-16 from the system as narrow text (UTF-8).
std::string fromSystem(const wchar_t* szWide, std::size_t nLength) {
    if (nLength == 0)
        return std::string();
    const int nBytes =
        ::WideCharToMultiByte(CP_UTF8, 0, szWide, static_cast<int>(nLength), nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0)
        return std::string();
    std::string str(static_cast<std::size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, szWide, static_cast<int>(nLength), &str[0], nBytes, nullptr, nullptr);
    return str;
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

//! One value of the user's regional settings; empty when it cannot be read.
std::wstring userLocaleInfo(LCTYPE nType) {
    wchar_t aBuffer[16];
    const int nLength = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, nType, aBuffer, 16);
    return nLength > 1 ? std::wstring(aBuffer, static_cast<std::size_t>(nLength - 1)) : std::wstring();
}

//! The first character of \p str for a stream of CharT; \p cNone when there
//! is none or it has no single narrow form (narrow text is UTF-8).
char firstCharacter(const std::wstring& str, char cNone, char) {
    return !str.empty() && str[0] < 0x80 ? static_cast<char>(str[0]) : cNone;
}
wchar_t firstCharacter(const std::wstring& str, char cNone, wchar_t) {
    return str.empty() ? static_cast<wchar_t>(cNone) : str[0];
}

} // namespace

bool getTempFolder(std::string& strFolder, std::string& strWhy) {
    // The path may be longer than the classic 260 characters: ask again with
    // the size the first call reports.
    std::vector<wchar_t> vecBuffer(MAX_PATH + 1);
    DWORD nLength = ::GetTempPathW(static_cast<DWORD>(vecBuffer.size()), vecBuffer.data());
    if (nLength >= vecBuffer.size()) {
        vecBuffer.resize(nLength + 1);
        nLength = ::GetTempPathW(static_cast<DWORD>(vecBuffer.size()), vecBuffer.data());
    }
    if (nLength == 0 || nLength >= vecBuffer.size()) {
        strWhy = "the system reports none (TMP, TEMP and USERPROFILE)";
        return false;
    }

    std::string strPath = fromSystem(vecBuffer.data(), nLength);
    // The system ends the path with a separator, and the attributes of a
    // plain file asked with one after its name are not found: ask without.
    std::wstring strBare(vecBuffer.data(), nLength);
    if (strBare.size() > 3 && (strBare.back() == L'\\' || strBare.back() == L'/'))
        strBare.pop_back();
    const DWORD nAttributes = ::GetFileAttributesW(strBare.c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES) {
        strWhy = strPath + " (TMP or TEMP) does not exist";
        return false;
    }
    if (!(nAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        strWhy = strPath + " (TMP or TEMP) is not a folder";
        return false;
    }
    if (strPath.empty()) {
        strWhy = "the system reports a folder whose name cannot be converted";
        return false;
    }
    if (!isSeparator(strPath.back()))
        strPath += '\\';
    strFolder = strPath;
    return true;
}

bool createOwnFile(const std::string& strPath) {
    const HANDLE hFile = ::CreateFileW(toSystem(strPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(hFile);
    return true;
}

std::string getUserName() {
    // Room for 30 characters and the terminator: a longer name fails the call.
    wchar_t aBuffer[kMaxUserName + 1];
    DWORD nSize = kMaxUserName + 1;
    if (!::GetUserNameW(aBuffer, &nSize) || nSize <= 1)
        return std::string();
    return fromSystem(aBuffer, nSize - 1);
}

const char* const kUserLocaleName = "C";

template <class CharT>
bool userNumberSettings(NumberSettings<CharT>& settings) {
    const std::wstring strGrouping = userLocaleInfo(LOCALE_SGROUPING);
    settings.cDecimalPoint = firstCharacter(userLocaleInfo(LOCALE_SDECIMAL), '.', CharT());
    settings.cThousandsSep = firstCharacter(userLocaleInfo(LOCALE_STHOUSAND), '\0', CharT());
    settings.strGroupingText.clear();
    for (const wchar_t c : strGrouping) // digits and semicolons
        settings.strGroupingText += static_cast<char>(c);
    return true;
}

template bool userNumberSettings<char>(NumberSettings<char>&);
template bool userNumberSettings<wchar_t>(NumberSettings<wchar_t>&);

bool severalCores() {
    DWORD_PTR nProcess = 0;
    DWORD_PTR nSystem = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &nProcess, &nSystem))
        return true;
    return (nProcess & (nProcess - 1)) != 0; // more than one bit set
}

double strtodClassic(const char* sz, char** pEnd) {
    static const _locale_t cLocale = ::_create_locale(LC_ALL, "C");
    return ::_strtod_l(sz, pEnd, cLocale);
}

std::string fileNameOf(const std::string& strPath) {
    return std::filesystem::u8path(strPath).filename().u8string();
}

std::string folderOf(const std::string& strPath) {
    return std::filesystem::u8path(strPath).parent_path().u8string();
}

bool fileSize(const std::string& strPath, std::uintmax_t& nSize) {
    std::error_code ec;
    const std::uintmax_t nBytes = std::filesystem::file_size(std::filesystem::u8path(strPath), ec);
    if (ec)
        return false;
    nSize = nBytes;
    return true;
}

std::FILE* openForReading(const std::string& strPath) {
    return ::_wfopen(toSystem(strPath).c_str(), L"r");
}

void openTextForWriting(std::ofstream& file, const std::string& strPath) {
    file.open(toSystem(strPath).c_str(), std::ios_base::out | std::ios_base::trunc);
}

void openBinaryForWriting(std::ofstream& file, const std::string& strPath) {
    file.open(toSystem(strPath).c_str(), std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
}

bool removeFile(const std::string& strPath) {
    return ::_wunlink(toSystem(strPath).c_str()) == 0;
}

} // namespace platform
} // namespace ambest
