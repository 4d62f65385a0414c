// The import log: a plain-text file in the user's temporary folder with a
// header, one line per group and missing company, and the batch's message;
// beside it the account of the rows the batch did not use.
#include "importer/ImportLog.h"

#include "host/ZkStringUtil.h"
#include "platform/Platform.h"
#include "reference/Vocabulary.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/format.hpp>

#include <algorithm>
#include <cerrno>
#include <codecvt>
#include <cwchar>
#include <stdexcept>
#include <type_traits>

namespace ambest {

namespace {

//! The file name of \p strPath (after the last '/') less its last extension.
std::string baseNameOf(const std::string& strPath) {
    std::string strName = platform::fileNameOf(strPath);
    const std::string::size_type nDot = strName.find_last_of('.');
    if (nDot != std::string::npos)
        strName.erase(nDot);
    return strName;
}

//! The conversion of the log's wide texts: UTF-8 from UTF-16 where wchar_t
//! has 16 bits (Windows), from the characters themselves where it has 32.
typedef std::conditional<sizeof(wchar_t) == 2, std::codecvt_utf8_utf16<wchar_t>, std::codecvt_utf8<wchar_t>>::type
    LogCodecvt;

//! \p str as the log's bytes, in UTF-8, so that every character of a company
//! name or a path reaches the file. A unit the conversion refuses (half of a
//! surrogate pair alone where wchar_t has 16 bits; beyond U+10FFFF) becomes
//! U+FFFD, and the rest follows. Each text is converted whole: a wide file
//! stream, which converts its buffer whenever it fills, fails on a surrogate
//! pair whose halves fall on either side of the buffer's end.
std::string logBytes(const std::wstring& str) {
    static const std::locale s_locale(std::locale::classic(), new LogCodecvt);
    const std::codecvt<wchar_t, char, std::mbstate_t>& codecvt =
        std::use_facet<std::codecvt<wchar_t, char, std::mbstate_t>>(s_locale);
    // Four bytes at most for every unit: a character of the first plane takes
    // three at most, a surrogate pair (two units) four, U+FFFD three.
    std::string strBytes(str.size() * 4, '\0');
    std::mbstate_t state = std::mbstate_t();
    const wchar_t* pFrom = str.data();
    const wchar_t* const pEnd = pFrom + str.size();
    char* pTo = &strBytes[0];
    while (pFrom != pEnd) {
        const wchar_t* pFromNext = pFrom;
        char* pToNext = pTo;
        codecvt.out(state, pFrom, pEnd, pFromNext, pTo, &strBytes[0] + strBytes.size(), pToNext);
        pTo = pToNext;
        if (pFromNext != pEnd) { // stopped at a unit it cannot convert
            static const char kReplacement[] = "\xEF\xBF\xBD";
            pTo = std::copy(kReplacement, kReplacement + 3, pTo);
            ++pFromNext;
            state = std::mbstate_t();
        }
        pFrom = pFromNext;
    }
    strBytes.resize(static_cast<std::size_t>(pTo - &strBytes[0]));
    return strBytes;
}

//! The error number the system left for a stream operation that failed; EIO
//! when it left none.
int failedWith() {
    return errno != 0 ? errno : EIO;
}

} // namespace

void ImportLog::noteLogState() {
    if (m_nLogError == 0 && !m_logFile)
        m_nLogError = failedWith();
}

bool ImportLog::openLog(const std::string& strFirstDataFile, const std::wstring& strFileListText) {
    m_strPath.clear();
    m_nLogError = 0;
    m_nAccountError = 0;

    // -- the temporary folder --
    std::string strFolder;
    std::string strWhy;
    if (!platform::getTempFolder(strFolder, strWhy))
        throw std::runtime_error("failed to obtain the temporary directory: " + strWhy);

    // -- the file name, with today's date taken once for name and header --
    const boost::gregorian::date today = boost::gregorian::day_clock::local_day();
    const std::string strFileName =
        strFolder + baseNameOf(strFirstDataFile) + " imported on " + boost::gregorian::to_iso_string(today) + ".txt";

    // -- open afresh: a log left open, or a failed state left by an earlier
    //    batch, does not carry over.
    if (m_logFile.is_open())
        m_logFile.close();
    m_logFile.clear();
    errno = 0;
    if (platform::createOwnFile(strFileName))
        platform::openTextForWriting(m_logFile, strFileName);
    if (!m_logFile.is_open()) {
        m_logFile.clear();
        return false;
    }

    // -- the path, for the host's getLogFile --
    m_strPath = zksysbase::ZkStringUtil::ConvertStringToWString(strFileName);

    // -- the header: the files, the date and the user --
    const std::wstring strUser = zksysbase::ZkStringUtil::ConvertStringToWString(platform::getUserName());
    const std::wstring strDate =
        zksysbase::ZkStringUtil::ConvertStringToWString(boost::gregorian::to_iso_extended_string(today));
    m_logFile << logBytes(L"TORVA-NOVA Schedule P " + std::wstring(L"11.03") + L" imported " + strFileListText + L" on " +
                          strDate + L" by " + strUser + L".")
              << std::endl
              << std::endl;
    noteLogState();
    return true;
}

void ImportLog::logMissingCompany(const std::string& strCompanyNumber) {
    m_logFile << logBytes(zksysbase::ZkStringUtil::ConvertStringToWString(strCompanyNumber)) << " missing in "
              << kCompanyDirectoryName << std::endl;
    noteLogState();
}

void ImportLog::logGroup(const std::wstring& strGroupName, const wchar_t* szOutcome) {
    m_logFile << logBytes(strGroupName + szOutcome) << std::endl;
    noteLogState();
}

std::wstring ImportLog::makeSummary(const ImportCounters& counters) {
    struct Line {
        int nCount;
        const wchar_t* szText;
    };
    const Line aLines[] = {
        {counters.m_nCreated, L" triangle group%1% %2% created."},
        {counters.m_nUpdated, L" triangle group%1% %2% updated."},
        {counters.m_nMissingInGeneralInfo,
         L" triangle group%1% %2% not imported because their entry was missing in the General Info.csv."},
        {counters.m_nSkipped, L" triangle group%1% %2% skipped because the paid losses triangle is either missing or does "
                     L"not contain any positive values."},
    };

    std::wostringstream& wossGrouped = m_streams.m_wossGrouped;
    resetStream(wossGrouped);
    for (const Line& line : aLines) {
        if (line.nCount == 0)
            continue;
        const bool bOne = line.nCount == 1;
        wossGrouped << std::endl
                      << line.nCount
                      << boost::wformat(line.szText) % (bOne ? L"" : L"s") % (bOne ? L"was" : L"were");
    }
    return wossGrouped.str();
}

bool ImportLog::writeAccount(const RowAccount& account) {
    m_nAccountError = 0;
    if (m_strPath.empty()) {
        m_nAccountError = ENOENT;
        return false;
    }
    const std::string strPath = accountPathOf(zksysbase::ZkStringUtil::ConvertWStringToString(m_strPath));
    if (account.empty()) {
        // An account of an earlier batch under the same name would describe other files.
        platform::removeFile(strPath);
        return true;
    }
    errno = 0;
    bool bWhole = platform::createOwnFile(strPath);
    if (bWhole) {
        std::ofstream file;
        platform::openBinaryForWriting(file, strPath);
        account.writeCsv(file);
        file.flush();
        if (file)
            file.close();
        bWhole = !file.fail();
    }
    if (!bWhole) {
        m_nAccountError = failedWith();
        platform::removeFile(strPath);
    }
    return bWhole;
}

void ImportLog::closeLog(const std::wstring& strMessage, bool bNormalEnd) {
    m_logFile << std::endl;
    if (!bNormalEnd)
        m_logFile << std::endl;
    m_logFile << logBytes(strMessage);
    m_logFile.flush();
    noteLogState();
    m_logFile.close();
    noteLogState();
}

} // namespace ambest
