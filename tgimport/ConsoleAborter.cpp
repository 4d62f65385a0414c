// Progress lines and Ctrl-C.
#include "tgimport/ConsoleAborter.h"

#include "tgimport/CommandTable.h"

#include "reference/Vocabulary.h"
#include "tgimport/TextFormat.h"
#include "tgimport/TextTable.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace tgimport {

namespace {

volatile std::sig_atomic_t g_nInterrupts = 0;
struct sigaction g_previous;

//! The files a second Ctrl-C removes (see InterruptGuard::removeOnQuit),
//! kept where the handler can reach them without allocating.
constexpr std::size_t kQuitFiles = 4;
constexpr std::size_t kQuitPathMax = 4096;
char g_aszQuitFiles[kQuitFiles][kQuitPathMax];
char g_szQuitNote[kQuitPathMax + 100];
volatile std::sig_atomic_t g_bRemoveOnQuit = 0;

extern "C" void onInterrupt(int nSignal) {
    if (++g_nInterrupts >= 2) {
        // The second Ctrl-C: a document this import made goes with its
        // journal and write-ahead log (unlink is safe in a handler), then
        // tgimport ends as an uncaught SIGINT would (delivered when this
        // handler returns).
        if (g_bRemoveOnQuit) {
            for (const char* szFile : g_aszQuitFiles)
                ::unlink(szFile);
            const ssize_t nIgnored = ::write(STDERR_FILENO, g_szQuitNote, std::strlen(g_szQuitNote));
            (void)nIgnored;
        }
        std::signal(nSignal, SIG_DFL);
        std::raise(nSignal);
        return;
    }
    static const char szNote[] =
        "\ntgimport: stopping after the group being built (press Ctrl-C again to quit at once)\n";
    const ssize_t nIgnored = ::write(STDERR_FILENO, szNote, sizeof(szNote) - 1);
    (void)nIgnored;
}

} // namespace

InterruptGuard::InterruptGuard() {
    g_nInterrupts = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = &onInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &g_previous);
}

InterruptGuard::~InterruptGuard() { ::sigaction(SIGINT, &g_previous, nullptr); }

bool InterruptGuard::interrupted() { return g_nInterrupts > 0; }

void InterruptGuard::clear() { g_nInterrupts = 0; }

void InterruptGuard::removeOnQuit(const std::string& strDocument) {
    g_bRemoveOnQuit = 0;
    if (strDocument.size() + 10 >= kQuitPathMax)
        return;
    const char* const aszSuffixes[kQuitFiles] = {"", "-wal", "-shm", "-journal"};
    for (std::size_t n = 0; n < kQuitFiles; ++n)
        std::snprintf(g_aszQuitFiles[n], kQuitPathMax, "%s%s", strDocument.c_str(), aszSuffixes[n]);
    std::snprintf(g_szQuitNote, sizeof g_szQuitNote, "\ntgimport: quit at once; %s, which this import made, is removed\n",
                  strDocument.c_str());
    g_bRemoveOnQuit = 1;
}

void InterruptGuard::keepOnQuit() { g_bRemoveOnQuit = 0; }

ConsoleAborter::ConsoleAborter(std::FILE* pOut, Display display, bool bSaved, std::vector<DataFile> vecFiles,
                               int nWidth, Clock clock)
    : m_pOut(pOut), m_display(display), m_bSaved(bSaved), m_vecFiles(std::move(vecFiles)),
      m_nWidth(std::max(nWidth, 40)), m_clock(std::move(clock)) {
    for (const DataFile& file : m_vecFiles) {
        m_vecBytesBefore.push_back(m_nTotalBytes);
        m_nTotalBytes += file.nBytes;
    }
}

ConsoleAborter::~ConsoleAborter() { finish(false); }

void ConsoleAborter::ReportProgress1(int nPercent) { m_nReported = std::clamp(nPercent, 0, 100); }

void ConsoleAborter::ReportProgress2(int nPercent) { m_nReported = std::clamp(nPercent, 0, 100); }

// The importer reports the percentage first, then the text: the text completes a report.
void ConsoleAborter::ChangeText1(const std::wstring& strText) {
    m_strReported = visibleControls(utf8(strText));
    report(true);
}

void ConsoleAborter::ChangeText2(const std::wstring& strText) {
    m_strReported = visibleControls(utf8(strText));
    report(false);
}

void ConsoleAborter::CheckForUserAbort() {
    if (InterruptGuard::interrupted())
        m_bAbortRequested = true;
    if (m_bAbortRequested)
        m_bAborted = true;
    draw(false);
}

namespace {

//! True when \p strText is the 10x10 name of the 20x10 group \p strPrevious:
//! the second report of the same block.
bool isTwin(const std::string& strText, const std::string& strPrevious) {
    const std::string strEnd(ambest::kSuffix20x10);
    return strPrevious.size() > strEnd.size() &&
           strPrevious.compare(strPrevious.size() - strEnd.size(), std::string::npos, strEnd) == 0 &&
           strText == ambest::partnerGroupName(strPrevious);
}

} // namespace

void ConsoleAborter::report(bool bFirstLine) {
    if (m_bFinished)
        return;
    const int nPercent = m_nReported;
    if (!bFirstLine) {
        // The relative ratios: a step of their own after the import.
        if (m_nStep == 1)
            endStep("Importing is completed");
        m_nStep = 2;
        m_bRatiosRan = m_bRatiosRan || m_strReported.rfind("Preparing", 0) != 0;
        m_nPercent = nPercent;
        m_strText = m_strReported;
        draw(false);
        return;
    }
    if (m_nStep == 2)
        return;
    if (m_strReported == "Importing is completed") {
        endStep(m_strReported);
        return;
    }
    m_nStep = 1;
    if (m_vecFiles.empty()) {
        m_nPercent = nPercent;
        m_strText = m_strReported;
        draw(false);
        return;
    }
    // Which file: a block reports its 20x10 name, then its 10x10 name at the
    // same percentage. The percentage of a file only grows, so a block that
    // reports less than the block before it, or follows one at the end of its
    // file (100), is the first of the next file.
    const bool bBlockStart = !isTwin(m_strReported, m_strLastReport);
    m_strLastReport = m_strReported;
    if (m_nFile < 0)
        m_nFile = 0;
    else if (bBlockStart && (nPercent < m_nFilePercent || m_nFilePercent == 100))
        m_nFile = std::min(m_nFile + 1, static_cast<int>(m_vecFiles.size()) - 1);
    m_nFilePercent = nPercent;
    const std::size_t k = static_cast<std::size_t>(m_nFile);
    const std::uintmax_t nBytesRead =
        m_vecBytesBefore[k] + m_vecFiles[k].nBytes * static_cast<std::uintmax_t>(nPercent) / 100;
    const int nOverall = m_nTotalBytes == 0 ? nPercent : static_cast<int>(nBytesRead * 100 / m_nTotalBytes);
    m_nPercent = std::max(m_nPercent, nOverall);
    m_strText = "file " + std::to_string(m_nFile + 1) + " of " + std::to_string(m_vecFiles.size()) + ": " +
                m_strReported;
    draw(false);
}

void ConsoleAborter::endStep(const std::string& strText) {
    m_nPercent = 100;
    m_strText = strText;
    draw(true);
    if (m_display == Display::Terminal && m_bDrawn) {
        std::fputs("\n", m_pOut);
        std::fflush(m_pOut);
        m_bDrawn = false;
    }
    m_nStep = 3; // between the steps
    m_nPrintedPercent = -1;
    m_nPrintedFile = -1;
}

std::string ConsoleAborter::bar() const {
    const int nCells = 20;
    const int nFull = m_nPercent * nCells / 100;
    std::string str = "[" + std::string(static_cast<std::size_t>(nFull), '#') +
                      std::string(static_cast<std::size_t>(nCells - nFull), '-') + "] ";
    char szPercent[16];
    std::snprintf(szPercent, sizeof szPercent, "%3d%%  ", m_nPercent);
    str += szPercent;
    return str + fitColumns(m_strText, static_cast<std::size_t>(m_nWidth - 1) - str.size());
}

void ConsoleAborter::draw(bool bForce) {
    if (m_bFinished || m_nStep == 0 || m_nStep == 3)
        return;
    if (m_display == Display::Plain) {
        printPlain(bForce);
        return;
    }
    if (m_display != Display::Terminal)
        return;
    const auto tNow = m_clock();
    if (!bForce && m_bDrawn && m_nPercent == m_nPrintedPercent && tNow - m_tDrawn < std::chrono::milliseconds(50))
        return;
    const std::string str = "\r\033[2K" + bar();
    std::fputs(str.c_str(), m_pOut);
    std::fflush(m_pOut);
    m_bDrawn = true;
    m_tDrawn = tNow;
    m_nPrintedPercent = m_nPercent;
}

void ConsoleAborter::printPlain(bool bForce) {
    const bool bDue = m_nPrintedPercent < 0 || m_nPercent / 5 != m_nPrintedPercent / 5 || m_nFile != m_nPrintedFile ||
                      (bForce && m_strText != m_strPrintedText);
    if (!bDue)
        return;
    std::fprintf(m_pOut, "%s[%3d%%] %s\n", m_nStep == 2 ? "  " : "", m_nPercent, m_strText.c_str());
    std::fflush(m_pOut);
    m_nPrintedPercent = m_nPercent;
    m_nPrintedFile = m_nFile;
    m_strPrintedText = m_strText;
}

void ConsoleAborter::noteSaved(const std::string& strGroup) {
    if (!m_bSaved || m_bFinished)
        return;
    const bool bRedraw = m_display == Display::Terminal && m_bDrawn;
    std::fprintf(m_pOut, "%ssaved %s\n", bRedraw ? "\r\033[2K" : "", visibleControls(strGroup).c_str());
    std::fflush(m_pOut);
    if (bRedraw)
        draw(true);
}

void ConsoleAborter::finish(bool bCompleted) {
    if (m_bFinished)
        return;
    if (bCompleted && (m_nStep == 1 || m_nStep == 2)) {
        const bool bRatios = m_nStep == 2;
        endStep(!bRatios ? "Importing is completed"
                         : m_bRatiosRan ? "Relative ratios calculated" : "No relative ratios to calculate");
    }
    if (m_display == Display::Terminal && m_bDrawn) {
        std::fputs("\n", m_pOut);
        std::fflush(m_pOut);
    }
    m_bFinished = true;
}

bool SavedGroupEcho::OnGroupSaved(const standin::Group& group) {
    m_aborter.noteSaved(utf8(group.GetName()));
    return m_target.OnGroupSaved(group);
}

} // namespace tgimport
