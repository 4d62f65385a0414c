// bench_scale: the importer's cost on a whole Schedule P file set, next to
// the floors that any reader of the same bytes pays.
//
//   bench_scale --set DIR [--label NAME] [--plugin PATH] [--tgimport PATH]
//               [--only LIST] [--repeat N] [--work DIR]
//
// Measurements (LIST is a comma-separated choice of these names):
//   read     read() of every data file into one large buffer
//   getline  std::getline + std::string_view + std::from_chars of the six fields
//   scan     a hand scanner over read() chunks, the same six fields
//   check    checkBatchFiles of the plug-in over the set
//   import   importBatch of the plug-in into the stand-in host's memory
//   tgimport "tgimport import" of the set into a new document (needs --tgimport)
//   export   "tgimport export" (CSV) of the whole document of the set (needs --tgimport)
//
// Each measurement runs in a fresh child process, so that its peak resident
// memory (ru_maxrss from wait4) is its own. The in-process children time only
// the measured call; loading the plug-in and tearing down are outside. The
// tgimport child is timed from fork to exit. With --repeat N the best time of
// N runs and the largest peak are reported. CPU time is user + system time
// of all the child's threads over the same span as its time (for tgimport,
// its whole run).
#include "host/TGImporter.h"
#include "standin_host/StandIn.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef TG_PLUGIN_PATH
#define TG_PLUGIN_PATH ""
#endif
#ifndef TG_TGIMPORT_PATH
#define TG_TGIMPORT_PATH ""
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

//! What a child reports back through its pipe.
struct Result {
    double dSeconds = 0.0;
    double dCpuSeconds = 0.0;  //!< user + system time of every thread of the process
    long long nRows = 0;   //!< data rows seen (floors only)
    long long nUnits = 0;  //!< blocks (floors), groups listed (check) or built (import)
    int bOk = 0;
    char szNote[240] = {};
};

//! One measurement as the table shows it.
struct Row {
    std::string strName;
    bool bRan = false;
    bool bOk = false;
    double dSeconds = 0.0;
    double dCpuSeconds = 0.0;  //!< of the run with the best time
    long nMaxRssKiB = 0;
    long long nRows = 0;
    long long nUnits = 0;
    std::string strNote;
};

struct FileSet {
    std::string strDir;
    std::vector<std::string> vecDataFiles;  //!< sorted by name
    unsigned long long nDataBytes = 0;
};

void setNote(Result& r, const std::string& s) {
    std::snprintf(r.szNote, sizeof r.szNote, "%s", s.c_str());
}

std::string fixed(double d, int nDecimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", nDecimals, d);
    return buf;
}

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double seconds(const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; }

double cpuSeconds(const rusage& usage) { return seconds(usage.ru_utime) + seconds(usage.ru_stime); }

//! The process's CPU time so far, all threads together.
double processCpuSeconds() {
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

//! Wall and CPU time of the measured call, from construction to stop().
class Stopwatch {
public:
    Stopwatch() : m_t0(Clock::now()), m_dCpu0(processCpuSeconds()) {}
    void stop(Result& r) const {
        r.dSeconds = secondsSince(m_t0);
        r.dCpuSeconds = processCpuSeconds() - m_dCpu0;
    }

private:
    Clock::time_point m_t0;
    double m_dCpu0;
};

FileSet scanSet(const std::string& strDir) {
    FileSet set;
    set.strDir = strDir;
    for (const auto& entry : fs::directory_iterator(strDir)) {
        if (!entry.is_regular_file()) continue;
        const std::string strName = entry.path().filename().string();
        if (entry.path().extension() != ".csv" || strName == "General Info.csv" || strName == "line lookup.csv")
            continue;
        set.vecDataFiles.push_back(entry.path().string());
        set.nDataBytes += entry.file_size();
    }
    std::sort(set.vecDataFiles.begin(), set.vecDataFiles.end());
    return set;
}

// -- floors -------------------------------------------------------------------

constexpr size_t kChunk = size_t(16) << 20;

//! Reads every data file with read() into one buffer; the checksum keeps the
//! reads from being dropped.
//! With \p bCountRows (the warm-up only) it also counts the data rows: the line
//! ends less one header line per file.
void measureRead(const FileSet& set, Result& r, bool bCountRows = false) {
    std::vector<char> buffer(kChunk);
    unsigned long long nBytes = 0, nSum = 0;
    long long nLines = 0;
    const Stopwatch watch;
    for (const std::string& strPath : set.vecDataFiles) {
        const int fd = ::open(strPath.c_str(), O_RDONLY);
        if (fd < 0) {
            setNote(r, "cannot open " + strPath);
            return;
        }
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n <= 0) break;
            nBytes += static_cast<unsigned long long>(n);
            nSum += static_cast<unsigned char>(buffer[static_cast<size_t>(n) - 1]);
            if (bCountRows) nLines += std::count(buffer.data(), buffer.data() + n, '\n');
        }
        if (bCountRows) --nLines;
        ::close(fd);
    }
    watch.stop(r);
    r.bOk = nBytes == set.nDataBytes;
    r.nRows = nLines;
    setNote(r, std::to_string(nBytes) + " bytes, checksum " + std::to_string(nSum % 1000));
}

//! The fields of one row as the import takes them.
struct Fields {
    std::string_view company;
    int nLine = 0, nAccident = 0, nEvaluation = 0;
    unsigned nType = 0;
    double dValue = 0.0;
};

//! Running totals that depend on every field, so nothing is optimised away.
struct Tally {
    long long nRows = 0, nBlocks = 0;
    double dSum = 0.0;
    long long nKeySum = 0;
    std::string strLastCompany;
    int nLastLine = -2;

    void add(const Fields& f) {
        ++nRows;
        if (f.nLine != nLastLine || f.company.size() != strLastCompany.size() ||
            std::memcmp(f.company.data(), strLastCompany.data(), f.company.size()) != 0) {
            ++nBlocks;
            strLastCompany.assign(f.company);
            nLastLine = f.nLine;
        }
        dSum += f.dValue;
        nKeySum += f.nAccident + f.nEvaluation + static_cast<long long>(f.nType);
    }
};

template <class T>
void parseNumber(std::string_view s, T& value) {
    std::from_chars(s.data(), s.data() + s.size(), value);  // an empty or bad field leaves 0
}

void measureGetline(const FileSet& set, Result& r) {
    Tally tally;
    std::vector<char> streamBuffer(size_t(1) << 20);
    const Stopwatch watch;
    for (const std::string& strPath : set.vecDataFiles) {
        std::ifstream in;
        in.rdbuf()->pubsetbuf(streamBuffer.data(), static_cast<std::streamsize>(streamBuffer.size()));
        in.open(strPath, std::ios::binary);
        if (!in) {
            setNote(r, "cannot open " + strPath);
            return;
        }
        std::string strLine;
        std::getline(in, strLine);  // header
        while (std::getline(in, strLine)) {
            if (strLine.empty()) break;
            std::string_view field[6];
            std::string_view rest(strLine);
            int n = 0;
            while (n < 6) {
                const size_t nComma = rest.find(',');
                field[n++] = rest.substr(0, nComma);
                if (nComma == std::string_view::npos) break;
                rest.remove_prefix(nComma + 1);
            }
            if (n < 6) continue;
            Fields f;
            f.company = field[0];
            parseNumber(field[1], f.nLine);
            parseNumber(field[2], f.nAccident);
            parseNumber(field[3], f.nEvaluation);
            parseNumber(field[4], f.nType);
            parseNumber(field[5], f.dValue);
            tally.add(f);
        }
    }
    watch.stop(r);
    r.nRows = tally.nRows;
    r.nUnits = tally.nBlocks;
    r.bOk = 1;
    setNote(r, std::to_string(tally.nBlocks) + " blocks, value sum " + fixed(tally.dSum, 0) + ", key sum " +
                   std::to_string(tally.nKeySum));
}

//! Scans the rows of a buffer that ends with a line end; each line ends with
//! '\n', which is the only sentinel the loops need.
class RowScanner {
public:
    explicit RowScanner(Tally& tally) : m_tally(tally) {}

    //! \return false once an empty line has ended the file's data.
    bool scan(const char* p, const char* pEnd) {
        while (p < pEnd) {
            if (m_bHeader) {
                p = skipLine(p);
                m_bHeader = false;
                continue;
            }
            if (*p == '\n' || (*p == '\r' && p[1] == '\n')) return false;
            p = scanRow(p);
        }
        return true;
    }

private:
    static const char* skipLine(const char* p) {
        while (*p != '\n') ++p;
        return p + 1;
    }
    //! Unsigned decimal digits; the rest of the field is passed over.
    //! \return the character after the field's comma, or at its line end.
    static const char* scanInt(const char* p, long long& n) {
        n = 0;
        for (; static_cast<unsigned>(*p - '0') < 10u; ++p) n = n * 10 + (*p - '0');
        while (*p != ',' && *p != '\n') ++p;
        return *p == ',' ? p + 1 : p;
    }
    const char* scanRow(const char* p) {
        Fields f;
        const char* pStart = p;
        while (*p != ',' && *p != '\n') ++p;
        f.company = std::string_view(pStart, static_cast<size_t>(p - pStart));
        if (*p == '\n') return p + 1;
        ++p;
        long long n[4];
        for (int k = 0; k < 4; ++k) {
            p = scanInt(p, n[k]);
            if (*p == '\n') return p + 1;  // fewer than six fields
        }
        f.nLine = static_cast<int>(n[0]);
        f.nAccident = static_cast<int>(n[1]);
        f.nEvaluation = static_cast<int>(n[2]);
        f.nType = static_cast<unsigned>(n[3]);
        // The value: an integer directly, anything else through from_chars.
        pStart = p;
        const bool bNegative = *p == '-';
        if (bNegative) ++p;
        long long v = 0;
        const char* pDigits = p;
        for (; static_cast<unsigned>(*p - '0') < 10u; ++p) v = v * 10 + (*p - '0');
        if ((*p == '\n' || *p == ',' || *p == '\r') && p > pDigits && p - pDigits < 19) {
            f.dValue = static_cast<double>(bNegative ? -v : v);
        } else {
            while (*p != ',' && *p != '\n' && *p != '\r') ++p;
            std::from_chars(pStart, p, f.dValue);
        }
        m_tally.add(f);
        return skipLine(p);
    }

    Tally& m_tally;
    bool m_bHeader = true;
};

void measureScan(const FileSet& set, Result& r) {
    Tally tally;
    std::vector<char> buffer(kChunk + 1);
    const Stopwatch watch;
    for (const std::string& strPath : set.vecDataFiles) {
        const int fd = ::open(strPath.c_str(), O_RDONLY);
        if (fd < 0) {
            setNote(r, "cannot open " + strPath);
            return;
        }
        RowScanner scanner(tally);
        size_t nHeld = 0;
        for (;;) {
            const ssize_t nRead = ::read(fd, buffer.data() + nHeld, kChunk - nHeld);
            if (nRead <= 0) {
                if (nHeld) {
                    buffer[nHeld++] = '\n';  // a last line without its line end
                    scanner.scan(buffer.data(), buffer.data() + nHeld);
                }
                break;
            }
            nHeld += static_cast<size_t>(nRead);
            // Complete lines now, the unfinished one with the next read.
            const char* pLast =
                static_cast<const char*>(::memrchr(buffer.data(), '\n', nHeld));
            if (!pLast) {
                if (nHeld == kChunk) {
                    setNote(r, "line longer than the buffer in " + strPath);
                    ::close(fd);
                    return;
                }
                continue;
            }
            const size_t nComplete = static_cast<size_t>(pLast - buffer.data()) + 1;
            if (!scanner.scan(buffer.data(), buffer.data() + nComplete)) break;
            nHeld -= nComplete;
            std::memmove(buffer.data(), buffer.data() + nComplete, nHeld);
        }
        ::close(fd);
    }
    watch.stop(r);
    r.nRows = tally.nRows;
    r.nUnits = tally.nBlocks;
    r.bOk = 1;
    setNote(r, std::to_string(tally.nBlocks) + " blocks, value sum " + fixed(tally.dSum, 0) + ", key sum " +
                   std::to_string(tally.nKeySum));
}

// -- the plug-in ----------------------------------------------------------------

typedef zkdata::TGImporter* (*Factory)(zkdata::ZkTriangleGroupMgrSmPtr);

//! Loads the plug-in and makes an importer on a fresh stand-in manager. The
//! objects are left to the process's end: the child exits without teardown.
zkdata::TGImporter* makeImporter(const std::string& strPlugin, standin::ManagerSmPtr& pManager, Result& r) {
    void* pLibrary = ::dlopen(strPlugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!pLibrary) {
        setNote(r, std::string("cannot load the plug-in: ") + ::dlerror());
        return nullptr;
    }
    const auto pFactory = reinterpret_cast<Factory>(::dlsym(pLibrary, "GetAMBestCSVImporter"));
    if (!pFactory) {
        setNote(r, "the plug-in has no GetAMBestCSVImporter");
        return nullptr;
    }
    pManager = standin::MakeManager();
    pManager->SetCallLogEnabled(false);
    zkdata::TGImporter* pImporter = pFactory(pManager);
    if (!pImporter) setNote(r, "GetAMBestCSVImporter answered null");
    return pImporter;
}

void measureCheck(const FileSet& set, const std::string& strPlugin, Result& r) {
    standin::ManagerSmPtr pManager;
    zkdata::TGImporter* pImporter = makeImporter(strPlugin, pManager, r);
    if (!pImporter) return;
    std::string strMessage;
    const Stopwatch watch;
    const zkdata::TGImporter::TGDescriptorSet& setGroups = pImporter->checkBatchFiles(set.vecDataFiles, strMessage);
    watch.stop(r);
    r.nUnits = static_cast<long long>(setGroups.size());
    r.bOk = strMessage.empty() && !setGroups.empty();
    setNote(r, strMessage.empty() ? std::to_string(setGroups.size()) + " groups listed" : "message: " + strMessage);
}

std::string narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t ch : s) out += (ch >= 0 && ch < 128) ? static_cast<char>(ch) : '?';
    return out;
}

void measureImport(const FileSet& set, const std::string& strPlugin, Result& r) {
    standin::ManagerSmPtr pManager;
    zkdata::TGImporter* pImporter = makeImporter(strPlugin, pManager, r);
    if (!pImporter) return;
    pImporter->setBatchFiles(set.vecDataFiles);
    std::vector<bool> vecImported;
    std::vector<unsigned> vecIDs;
    std::wstring strMessage;
    const Stopwatch watch;
    const bool bOk = pImporter->importBatch({}, {}, vecImported, vecIDs, zksysbase::DualAborterSmPtr(), strMessage,
                                            false, false, false, false);
    watch.stop(r);
    r.nUnits = static_cast<long long>(vecIDs.size());
    r.bOk = bOk;
    std::string strNote = narrow(strMessage);
    std::replace(strNote.begin(), strNote.end(), '\n', ' ');
    strNote.erase(0, strNote.find_first_not_of(' '));
    setNote(r, std::to_string(vecIDs.size()) + " groups built; " + strNote);
}

// -- children -----------------------------------------------------------------

//! Runs \p work in a child; the row gets its result and peak memory.
template <class Work>
void runChild(Row& row, Work work) {
    int fds[2];
    if (::pipe(fds) != 0) {
        row.strNote = "pipe failed";
        return;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        row.strNote = "fork failed";
        return;
    }
    if (pid == 0) {
        ::close(fds[0]);
        Result r;
        try {
            work(r);
        } catch (const std::exception& e) {
            r.bOk = 0;
            setNote(r, std::string("exception: ") + e.what());
        } catch (...) {
            r.bOk = 0;
            setNote(r, "unknown exception");
        }
        const ssize_t nWritten = ::write(fds[1], &r, sizeof r);
        ::_exit(nWritten == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    ::close(fds[1]);
    Result r;
    const ssize_t nRead = ::read(fds[0], &r, sizeof r);
    ::close(fds[0]);
    int nStatus = 0;
    struct rusage usage {};
    ::wait4(pid, &nStatus, 0, &usage);
    row.bRan = true;
    if (nRead != static_cast<ssize_t>(sizeof r)) {
        row.bOk = false;
        row.strNote = WIFSIGNALED(nStatus) ? "child died of signal " + std::to_string(WTERMSIG(nStatus))
                                           : "child exited without a result";
        row.nMaxRssKiB = usage.ru_maxrss;
        return;
    }
    // Several runs: the best time, the largest peak.
    if (!row.bOk || r.dSeconds < row.dSeconds || row.dSeconds == 0.0) {
        row.dSeconds = r.dSeconds;
        row.dCpuSeconds = r.dCpuSeconds;
    }
    row.nMaxRssKiB = std::max(row.nMaxRssKiB, usage.ru_maxrss);
    row.bOk = r.bOk != 0;
    row.nRows = r.nRows;
    row.nUnits = r.nUnits;
    row.strNote = r.szNote;
}

//! Runs a program; the time is from fork to its exit.
void runProgram(Row& row, const std::vector<std::string>& vecArgs, const std::string& strOutput) {
    std::fflush(nullptr);
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        row.strNote = "fork failed";
        return;
    }
    if (pid == 0) {
        const int fd = ::open(strOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        std::vector<char*> argv;
        for (const std::string& s : vecArgs) argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int nStatus = 0;
    struct rusage usage {};
    ::wait4(pid, &nStatus, 0, &usage);
    const double dSeconds = secondsSince(t0);
    row.bRan = true;
    if (!row.bOk || dSeconds < row.dSeconds || row.dSeconds == 0.0) {
        row.dSeconds = dSeconds;
        row.dCpuSeconds = cpuSeconds(usage);
    }
    row.nMaxRssKiB = std::max(row.nMaxRssKiB, usage.ru_maxrss);
    row.bOk = WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
    // Its summary says what it did; without one, its last line.
    std::ifstream in(strOutput);
    std::string strLine, strLast, strSummary;
    while (std::getline(in, strLine)) {
        if (strLine.empty()) continue;
        strLast = strLine;
        if (strLine.find("triangle groups") != std::string::npos) strSummary += (strSummary.empty() ? "" : " ") + strLine;
    }
    if (!strSummary.empty()) strLast = strSummary;
    row.strNote = (row.bOk ? "" : "exit status " + std::to_string(WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1) +
                                      "; ") + strLast;
}

// -- report -------------------------------------------------------------------

void printTable(const std::string& strLabel, const FileSet& set, long long nSetRows, const std::vector<Row>& rows) {
    const Row* pFloor = nullptr;
    const Row* pScan = nullptr;
    for (const Row& row : rows) {
        if (row.strName == "getline" && row.bOk) pFloor = &row;
        if (row.strName == "scan" && row.bOk) pScan = &row;
    }
    const double dMB = static_cast<double>(set.nDataBytes) / 1e6;
    std::printf("\n### %s: %zu data files, %s MB, %lld rows\n\n", strLabel.c_str(), set.vecDataFiles.size(),
                fixed(dMB, 1).c_str(), nSetRows);
    std::printf("| Measurement | Time (s) | CPU (s) | Rows/s (M) | MB/s | Peak RSS (MiB) | Time / parse floor "
                "| Time / scan | RSS / parse floor | Notes |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
    for (const Row& row : rows) {
        if (!row.bRan) {
            std::printf("| %s | - | - | - | - | - | - | - | - | %s |\n", row.strName.c_str(), row.strNote.c_str());
            continue;
        }
        const double dRss = static_cast<double>(row.nMaxRssKiB) / 1024.0;
        if (!row.bOk) {
            std::printf("| %s | (%s) | - | - | - | %s | - | - | - | failed: %s |\n", row.strName.c_str(),
                        fixed(row.dSeconds, 3).c_str(), fixed(dRss, 1).c_str(), row.strNote.c_str());
            continue;
        }
        const double t = std::max(row.dSeconds, 1e-9);
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", row.strName.c_str(), fixed(t, 3).c_str(),
                    fixed(row.dCpuSeconds, 3).c_str(), fixed(static_cast<double>(nSetRows) / t / 1e6, 2).c_str(), fixed(dMB / t, 0).c_str(),
                    fixed(dRss, 1).c_str(), pFloor ? fixed(t / pFloor->dSeconds, 2).c_str() : "-",
                    pScan ? fixed(t / pScan->dSeconds, 2).c_str() : "-",
                    pFloor ? fixed(dRss / (static_cast<double>(pFloor->nMaxRssKiB) / 1024.0), 2).c_str() : "-",
                    row.strNote.c_str());
    }
    std::fflush(stdout);
}

[[noreturn]] void usage(const char* szProblem) {
    if (szProblem) std::fprintf(stderr, "bench_scale: %s\n", szProblem);
    std::fprintf(stderr,
                 "usage: bench_scale --set DIR [--label NAME] [--plugin PATH] [--tgimport PATH]\n"
                 "                   [--only read,getline,scan,check,import,tgimport,export] [--repeat N] [--work DIR]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    std::string strSet, strLabel, strPlugin = TG_PLUGIN_PATH, strTgimport = TG_TGIMPORT_PATH, strWork;
    std::string strOnly = "read,getline,scan,check,import,tgimport,export";
    int nRepeat = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (strArg == "-h" || strArg == "--help") usage(nullptr);
        if (i + 1 >= argc) usage(("missing value after " + strArg).c_str());
        const std::string strValue = argv[++i];
        if (strArg == "--set") strSet = strValue;
        else if (strArg == "--label") strLabel = strValue;
        else if (strArg == "--plugin") strPlugin = strValue;
        else if (strArg == "--tgimport") strTgimport = strValue;
        else if (strArg == "--only") strOnly = strValue;
        else if (strArg == "--work") strWork = strValue;
        else if (strArg == "--repeat") nRepeat = std::max(1, std::atoi(strValue.c_str()));
        else usage(("unknown option " + strArg).c_str());
    }
    if (strSet.empty()) usage("--set is required");
    if (strLabel.empty()) strLabel = fs::path(strSet).filename().string();
    if (strWork.empty()) strWork = fs::temp_directory_path().string();

    const FileSet set = scanSet(strSet);
    if (set.vecDataFiles.empty()) usage("the set has no data files");

    std::vector<std::string> vecNames;
    for (size_t nFrom = 0; nFrom <= strOnly.size();) {
        const size_t nComma = std::min(strOnly.find(',', nFrom), strOnly.size());
        if (nComma > nFrom) vecNames.push_back(strOnly.substr(nFrom, nComma - nFrom));
        nFrom = nComma + 1;
    }

    // Warm the page cache, so that every measurement reads from memory.
    // Warm the page cache, so that every measurement reads from memory, and
    // count the rows.
    long long nSetRows = 0;
    {
        Row warm;
        runChild(warm, [&](Result& r) { measureRead(set, r, true); });
        nSetRows = warm.nRows;
    }

    std::vector<Row> rows;
    for (const std::string& strName : vecNames) {
        Row row;
        row.strName = strName;
        for (int k = 0; k < nRepeat; ++k) {
            if (strName == "read") {
                runChild(row, [&](Result& r) { measureRead(set, r); });
            } else if (strName == "getline") {
                runChild(row, [&](Result& r) { measureGetline(set, r); });
            } else if (strName == "scan") {
                runChild(row, [&](Result& r) { measureScan(set, r); });
            } else if (strName == "check" || strName == "import") {
                if (strPlugin.empty() || !fs::exists(strPlugin)) {
                    row.strNote = "skipped: no plug-in at '" + strPlugin + "'";
                    break;
                }
                if (strName == "check") runChild(row, [&](Result& r) { measureCheck(set, strPlugin, r); });
                else runChild(row, [&](Result& r) { measureImport(set, strPlugin, r); });
            } else if (strName == "tgimport") {
                if (strTgimport.empty() || !fs::exists(strTgimport)) {
                    row.strNote = "skipped: tgimport not built yet";
                    break;
                }
                const std::string strDocument = strWork + "/bench_scale_" + std::to_string(::getpid()) + ".tgdb";
                fs::remove(strDocument);
                std::vector<std::string> vecArgs = {strTgimport, "import", "--db", strDocument};
                if (!strPlugin.empty()) {
                    vecArgs.push_back("--plugin");
                    vecArgs.push_back(strPlugin);
                }
                vecArgs.push_back(set.strDir);
                runProgram(row, vecArgs, strWork + "/bench_scale_tgimport.out");
                std::error_code ec;
                const auto nSize = fs::file_size(strDocument, ec);
                if (!ec) row.strNote += (row.strNote.empty() ? "" : " ") + std::string("Document ") +
                                        fixed(static_cast<double>(nSize) / 1e6, 1) + " MB";
                fs::remove(strDocument, ec);
            } else if (strName == "export") {
                // The whole document as CSV: the document of an import made
                // first (untimed), then the export timed from fork to exit.
                if (strTgimport.empty() || !fs::exists(strTgimport)) {
                    row.strNote = "skipped: tgimport not built yet";
                    break;
                }
                const std::string strDocument = strWork + "/bench_scale_export_" + std::to_string(::getpid()) + ".tgdb";
                const std::string strOut = strWork + "/bench_scale_export_" + std::to_string(::getpid());
                std::error_code ec;
                if (!fs::exists(strDocument)) {
                    Row made;
                    std::vector<std::string> vecImport = {strTgimport, "import", "--db", strDocument};
                    if (!strPlugin.empty()) {
                        vecImport.push_back("--plugin");
                        vecImport.push_back(strPlugin);
                    }
                    vecImport.push_back(set.strDir);
                    runProgram(made, vecImport, strWork + "/bench_scale_export.out");
                }
                fs::remove_all(strOut, ec);
                runProgram(row, {strTgimport, "export", "--db", strDocument, "--out", strOut},
                           strWork + "/bench_scale_export.out");
                fs::remove_all(strOut, ec);
                if (k + 1 == nRepeat)
                    fs::remove(strDocument, ec);
            } else {
                usage(("unknown measurement " + strName).c_str());
            }
        }
        rows.push_back(row);
        std::fprintf(stderr, "bench_scale: %s %s done\n", strLabel.c_str(), strName.c_str());
    }
    printTable(strLabel, set, nSetRows, rows);
    return 0;
}
