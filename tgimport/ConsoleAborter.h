// tgimport's progress display: the importer's progress reports shown as one
// bar for the import of all data files and one for the relative ratios, and
// Ctrl-C as the user's request to stop.
#pragma once

#include "host/DualAborter.h"
#include "standin_host/StandIn.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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
    //! Until keepOnQuit, a second Ctrl-C removes \p strDocument with its
    //! -wal, -shm and -journal before tgimport ends: a document that this
    //! import made and has not committed, which would otherwise stay behind
    //! empty beside its write-ahead log.
    static void removeOnQuit(const std::string& strDocument);
    static void keepOnQuit();
};

//! The DualAborter that tgimport gives the importer.
//!
//! The import is shown in two steps. The first, "importing", is one percentage
//! over all data files, weighted by their sizes: the importer reports, for
//! each block, how far it has read the current file, and the display counts
//! the files from that (a block that reports less than the block before it,
//! or follows the end of a file, begins the next file). The second is the
//! importer's pass over the relative ratios. Each step ends at 100% when the
//! import completes.
//!
//! Display::Terminal draws the step as a bar with percent and text, redrawn in
//! place (at most every 50 ms, and whenever the percent changes); a finished
//! step stays on its line. Display::Plain prints a line whenever the percent
//! passes a multiple of 5 or another file begins, and the end of each step.
//! Display::Quiet prints nothing but the saved groups, when asked for them.
class ConsoleAborter final : public zksysbase::DualAborter {
public:
    typedef std::function<std::chrono::steady_clock::time_point()> Clock;
    enum class Display { Quiet, Plain, Terminal };

    //! One data file of the import, in the order the importer reads them.
    struct DataFile {
        std::string strPath;
        std::uintmax_t nBytes = 0;
    };

    //! \p pOut is not owned. \p nWidth is the terminal's width (texts are cut
    //! so that a line never wraps). With \p bSaved every saved group gets a line.
    //! With \p vecFiles empty the importer's percentages are shown as they
    //! are (an import of selected groups counts groups, not bytes).
    ConsoleAborter(std::FILE* pOut, Display display, bool bSaved, std::vector<DataFile> vecFiles, int nWidth = 80,
                   Clock clock = &std::chrono::steady_clock::now);
    ~ConsoleAborter() override;

    void ReportProgress1(int nPercent) override;
    void ReportProgress2(int nPercent) override;
    void ChangeText1(const std::wstring& strText) override;
    void ChangeText2(const std::wstring& strText) override;
    //! Takes a Ctrl-C (InterruptGuard) as the request to stop and draws the step.
    void CheckForUserAbort() override;
    bool IsAborted() const override { return m_bAborted; }

    //! Asks for an abort, as a Ctrl-C does.
    void requestAbort() { m_bAbortRequested = true; }
    //! A group was saved: a line of its own when saved groups are shown.
    void noteSaved(const std::string& strGroup);
    //! Ends the display: with \p bCompleted every step is drawn at 100%;
    //! the cursor is left on a fresh line.
    void finish(bool bCompleted);

private:
    void report(bool bFirstLine);
    void draw(bool bForce);
    //! With \p bForce (the end of a step) also a line for a new text.
    void printPlain(bool bForce);
    void endStep(const std::string& strText);
    std::string bar() const;

    std::FILE* m_pOut;
    Display m_display;
    bool m_bSaved;
    std::vector<DataFile> m_vecFiles;
    std::vector<std::uintmax_t> m_vecBytesBefore; //!< bytes of the files before each
    std::uintmax_t m_nTotalBytes = 0;
    int m_nWidth;
    Clock m_clock;

    // What the importer reported last.
    int m_nReported = -1;
    std::string m_strReported;
    std::string m_strLastReport; //!< the text of the first line's report before

    // The step on display.
    int m_nStep = 0;       //!< 0: none yet, 1: importing, 2: relative ratios
    int m_nFile = -1;      //!< the data file being read (step 1)
    int m_nFilePercent = -1;
    int m_nPercent = 0;    //!< of the step
    std::string m_strText; //!< UTF-8
    bool m_bRatiosRan = false;

    int m_nPrintedPercent = -1;
    int m_nPrintedFile = -1;
    std::string m_strPrintedText;
    bool m_bDrawn = false; //!< the terminal's bar is on screen
    bool m_bFinished = false;
    std::chrono::steady_clock::time_point m_tDrawn{};
    bool m_bAbortRequested = false;
    bool m_bAborted = false;
};

//! A document observer that hands every call to \p target and tells \p aborter
//! of each saved group (`import --verbose`).
class SavedGroupEcho final : public standin::DocumentObserver {
public:
    SavedGroupEcho(standin::DocumentObserver& target, ConsoleAborter& aborter) : m_target(target), m_aborter(aborter) {}

    bool OnGroupSaved(const standin::Group& group) override;
    bool OnVariablesSet(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars) override {
        return m_target.OnVariablesSet(nGroupID, vecVars);
    }
    void OnBatchUpdate(bool bOn) override { m_target.OnBatchUpdate(bOn); }
    void OnTriangleTypeCreated(const standin::TriangleTypeInfo& type) override { m_target.OnTriangleTypeCreated(type); }
    void OnDocumentSource(const std::wstring& strSource) override { m_target.OnDocumentSource(strSource); }
    void OnVarNodesChanged(const std::vector<zkfoundation::TGVariable>& vecNodes) override {
        m_target.OnVarNodesChanged(vecNodes);
    }

private:
    standin::DocumentObserver& m_target;
    ConsoleAborter& m_aborter;
};

} // namespace tgimport
