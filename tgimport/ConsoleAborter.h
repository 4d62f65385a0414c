// tgimport's progress display: the importer's two progress lines drawn on the
// terminal, and Ctrl-C as the user's request to stop.
#pragma once

#include "host/DualAborter.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace tgimport {

//! Catches SIGINT while it lives: the first Ctrl-C asks for an abort (see
//! interrupted()), the second ends the program as an uncaught SIGINT does.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    //! True once a Ctrl-C arrived while a guard was installed.
    static bool interrupted();
    //! Forgets an earlier Ctrl-C (for tests).
    static void clear();
};

//! The DualAborter that tgimport gives the importer.
//!
//! On a terminal both lines are a bar with percent and text, redrawn in place
//! (at most every 50 ms, and whenever a percent changes). Elsewhere (a file,
//! a pipe) a line is printed when its percent changes, or when its text
//! changed and a second or more has passed since it was last printed.
class ConsoleAborter final : public zksysbase::DualAborter {
public:
    typedef std::function<std::chrono::steady_clock::time_point()> Clock;

    //! \p pOut is not owned. \p bTerminal chooses the in-place display; \p nWidth
    //! is the terminal's width (texts are cut so that a line never wraps).
    ConsoleAborter(std::FILE* pOut, bool bTerminal, int nWidth = 80, Clock clock = &std::chrono::steady_clock::now);
    ~ConsoleAborter() override;

    void ReportProgress1(int nPercent) override;
    void ReportProgress2(int nPercent) override;
    void ChangeText1(const std::wstring& strText) override;
    void ChangeText2(const std::wstring& strText) override;
    //! Takes a Ctrl-C (InterruptGuard) as the request to stop and draws the lines.
    void CheckForUserAbort() override;
    bool IsAborted() const override { return m_bAborted; }

    //! Asks for an abort, as a Ctrl-C does.
    void requestAbort() { m_bAbortRequested = true; }
    //! Draws the final state and leaves the cursor on a fresh line.
    void finish();

private:
    struct Line {
        int nPercent = -1;
        std::string strText; //!< UTF-8
        int nPrintedPercent = -1;
        std::string strPrintedText;
        std::chrono::steady_clock::time_point tPrinted{};
        bool bUsed = false;
    };

    void draw(bool bForce);
    void printPlain(Line& line, const char* szPrefix, bool bForce);
    std::string bar(const Line& line) const;

    std::FILE* m_pOut;
    bool m_bTerminal;
    int m_nWidth;
    Clock m_clock;
    Line m_line1;
    Line m_line2;
    bool m_bDrawn = false; //!< the terminal display is on screen
    bool m_bFinished = false;
    std::chrono::steady_clock::time_point m_tDrawn{};
    bool m_bAbortRequested = false;
    bool m_bAborted = false;
};

} // namespace tgimport
