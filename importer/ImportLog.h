// The import log: a plain-text file in the user's temporary folder with a
// header, one line per group and missing company, and the batch's message;
// beside it the account of the rows the batch did not use.
#pragma once

#include "input/RowAccount.h"
#include "reference/UserLocale.h"

#include <fstream>
#include <string>

namespace ambest {

//! What a batch did, for the summary.
struct ImportCounters {
    int m_nCreated = 0;
    int m_nUpdated = 0;
    int m_nSkipped = 0;
    int m_nMissingInGeneralInfo = 0;
};

//! The log of one batch at a time.
class ImportLog {
public:
    //! \warning throws std::runtime_error when the user's locale is not installed.
    ImportLog() = default;

    //! Creates the log for \p strFirstDataFile ("BASE imported on YYYYMMDD.txt",
    //! BASE its name less the extension) and writes its header; a log left
    //! open is closed first. It is never opened through a symbolic link.
    //! \return false when the file cannot be created.
    //! \warning throws std::runtime_error ("failed to obtain the temporary directory: "
    //! and the folder and its fault) when there is no temporary folder.
    bool openLog(const std::string& strFirstDataFile, const std::wstring& strFileListText);
    //! The path of the log the last openLog created; empty when it created none.
    const std::wstring& path() const { return m_strPath; }
    bool isOpen() const { return m_logFile.is_open(); }

    //! The line of a block whose company is not in the directory.
    void logMissingCompany(const std::string& strCompanyNumber);
    //! A group line: the name and " created", " updated" or " skipped".
    void logGroup(const std::wstring& strGroupName, const wchar_t* szOutcome);
    //! The summary of the four counters: one line for each that is not 0,
    //! the counts with the user's grouping.
    std::wstring makeSummary(const ImportCounters& counters);
    //! Writes \p account beside the log (see accountPathOf) when it is not
    //! empty, and removes an account an earlier batch left under that name
    //! when it is. It is never opened through a symbolic link. An account
    //! that cannot be written whole is removed again (a part of it would pass
    //! for the whole).
    //! \return false when it cannot be written whole (accountError() says why).
    bool writeAccount(const RowAccount& account);
    //! Writes the closing text and closes the log. A write or a closing that
    //! fails is not reported to the batch, here or by the lines above: it
    //! leaves the stream's state and logError(). The log's texts are converted
    //! before they reach the stream, which therefore raises no conversion error.
    void closeLog(const std::wstring& strMessage, bool bNormalEnd);

    //! The system's error number of the first write, flush or closing of the
    //! log since openLog that failed (EIO when the system gave none); 0 when
    //! every one succeeded.
    int logError() const { return m_nLogError; }
    //! Of the last writeAccount: 0 when the account was written whole (or
    //! there was none to write); else the system's error number (EIO when
    //! the system gave none; ENOENT when there was no log to put it beside).
    int accountError() const { return m_nAccountError; }

private:
    //! Keeps the error of the log's last operation when it is the first that failed.
    void noteLogState();

    //! The log's bytes, UTF-8 (see logBytes in ImportLog.cpp); opened in text
    //! mode, so every line end is the system's.
    std::ofstream m_logFile;
    std::wstring m_strPath;
    NumberStreams m_streams;
    int m_nLogError = 0;
    int m_nAccountError = 0;
};

} // namespace ambest
