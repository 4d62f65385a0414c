// Progress lines and Ctrl-C.
#include "tgimport/ConsoleAborter.h"

#include "host/ZkStringUtil.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace tgimport {

namespace {

volatile std::sig_atomic_t g_nInterrupts = 0;
struct sigaction g_previous;

extern "C" void onInterrupt(int nSignal) {
    if (++g_nInterrupts >= 2) {
        // The second Ctrl-C: end as an uncaught SIGINT would (delivered when
        // this handler returns).
        std::signal(nSignal, SIG_DFL);
        std::raise(nSignal);
        return;
    }
    static const char szNote[] =
        "\ntgimport: stopping after the group being built (press Ctrl-C again to quit at once)\n";
    const ssize_t nIgnored = ::write(STDERR_FILENO, szNote, sizeof(szNote) - 1);
    (void)nIgnored;
}

//! \p str cut to at most \p nColumns characters (UTF-8 aware: a multi-byte
//! character counts once and is never split).
std::string fitColumns(const std::string& str, int nColumns) {
    int nCount = 0;
    for (std::size_t k = 0; k < str.size(); ++k) {
        if ((static_cast<unsigned char>(str[k]) & 0xC0) != 0x80 && nCount++ == nColumns)
            return str.substr(0, k);
    }
    return str;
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

ConsoleAborter::ConsoleAborter(std::FILE* pOut, bool bTerminal, int nWidth, Clock clock)
    : m_pOut(pOut), m_bTerminal(bTerminal), m_nWidth(std::max(nWidth, 40)), m_clock(std::move(clock)) {}

ConsoleAborter::~ConsoleAborter() { finish(); }

void ConsoleAborter::ReportProgress1(int nPercent) {
    m_line1.nPercent = std::clamp(nPercent, 0, 100);
    m_line1.bUsed = true;
}

void ConsoleAborter::ReportProgress2(int nPercent) {
    m_line2.nPercent = std::clamp(nPercent, 0, 100);
    m_line2.bUsed = true;
}

void ConsoleAborter::ChangeText1(const std::wstring& strText) {
    m_line1.strText = zksysbase::ZkStringUtil::ConvertWStringToString(strText);
    m_line1.bUsed = true;
}

void ConsoleAborter::ChangeText2(const std::wstring& strText) {
    m_line2.strText = zksysbase::ZkStringUtil::ConvertWStringToString(strText);
    m_line2.bUsed = true;
}

void ConsoleAborter::CheckForUserAbort() {
    if (InterruptGuard::interrupted())
        m_bAbortRequested = true;
    if (m_bAbortRequested)
        m_bAborted = true;
    draw(false);
}

std::string ConsoleAborter::bar(const Line& line) const {
    const int nPercent = std::max(line.nPercent, 0);
    const int nCells = 20;
    const int nFull = nPercent * nCells / 100;
    std::string str = "[" + std::string(static_cast<std::size_t>(nFull), '#') +
                      std::string(static_cast<std::size_t>(nCells - nFull), '-') + "] ";
    char szPercent[16];
    std::snprintf(szPercent, sizeof szPercent, "%3d%%  ", nPercent);
    str += szPercent;
    return str + fitColumns(line.strText, m_nWidth - 1 - static_cast<int>(str.size()));
}

void ConsoleAborter::draw(bool bForce) {
    if (m_bFinished)
        return;
    if (!m_bTerminal) {
        printPlain(m_line1, "", bForce);
        printPlain(m_line2, "  ", bForce);
        return;
    }
    if (!m_line1.bUsed && !m_line2.bUsed)
        return;
    const auto tNow = m_clock();
    const bool bPercentChanged =
        m_line1.nPercent != m_line1.nPrintedPercent || m_line2.nPercent != m_line2.nPrintedPercent;
    if (!bForce && m_bDrawn && !bPercentChanged && tNow - m_tDrawn < std::chrono::milliseconds(50))
        return;
    // Two lines: back to the start of the first, then clear and write each.
    std::string str = m_bDrawn ? "\r\033[1A" : "";
    str += "\033[2K" + bar(m_line1) + "\n\r\033[2K" + (m_line2.bUsed ? bar(m_line2) : std::string());
    std::fputs(str.c_str(), m_pOut);
    std::fflush(m_pOut);
    m_bDrawn = true;
    m_tDrawn = tNow;
    m_line1.nPrintedPercent = m_line1.nPercent;
    m_line2.nPrintedPercent = m_line2.nPercent;
}

void ConsoleAborter::printPlain(Line& line, const char* szPrefix, bool bForce) {
    if (!line.bUsed || (line.nPercent == line.nPrintedPercent && line.strText == line.strPrintedText))
        return;
    const auto tNow = m_clock();
    const bool bDue = line.nPercent != line.nPrintedPercent || tNow - line.tPrinted >= std::chrono::seconds(1);
    if (!bDue && !bForce)
        return;
    std::fprintf(m_pOut, "%s[%3d%%] %s\n", szPrefix, std::max(line.nPercent, 0), line.strText.c_str());
    std::fflush(m_pOut);
    line.nPrintedPercent = line.nPercent;
    line.strPrintedText = line.strText;
    line.tPrinted = tNow;
}

void ConsoleAborter::finish() {
    if (m_bFinished)
        return;
    draw(true);
    if (m_bTerminal && m_bDrawn) {
        std::fputs("\n", m_pOut);
        std::fflush(m_pOut);
    }
    m_bFinished = true;
}

} // namespace tgimport
