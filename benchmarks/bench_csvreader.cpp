// The data-file reading loop: CSVReader::readRow with six fields, and the
// import's reading steps (BlockReadAhead on the caller's thread: the blocks,
// their runs and cells, as the reading thread makes them), against a bare
// std::getline loop over the same file, and the field-to-number conversions
// against std::istringstream.
//
// The data file (2.5 million rows of the six-field form) is written once to
// a temporary folder and removed at the end. After the run the ratios to the
// bare loop are printed; readRow should stay within twice the bare loop.
#include "importer/BlockReadAhead.h"
#include "input/CSVReader.h"
#include "input/NumberParse.h"
#include "reference/TriangleTypes.h"
#include "reference/Vocabulary.h"
#include "standin_host/StandIn.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 2500000;

//! The temporary data file, written on first use.
class DataFile {
public:
    static DataFile& Instance() {
        static DataFile s_file;
        return s_file;
    }
    const std::string& path() const { return m_strPath; }
    double bytes() const { return m_dBytes; }
    void remove() {
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_folder, ec);
    }

private:
    DataFile()
        : m_folder(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("bench-csv-%%%%-%%%%")) {
        boost::filesystem::create_directories(m_folder);
        m_strPath = (m_folder / "CAS Schedule1 20131231.csv").string();
        std::ofstream file(m_strPath, std::ios::binary);
        file << "Company Number,Line,Accident Year,Evaluation Year,Type,Value\n";
        // Companies with blocks of lines, each a triangle of accident and
        // evaluation years per type, as the exports come.
        static const int kTypes[] = {38, 42, 37, 39, 40, 41, 43, 44};
        int nRow = 0;
        for (int nCompany = 10000; nRow < kRows; ++nCompany) {
            for (int nLine = 1; nLine <= 5 && nRow < kRows; ++nLine) {
                for (int nType : kTypes) {
                    for (int nYear = 2004; nYear <= 2013 && nRow < kRows; ++nYear) {
                        for (int nEval = nYear; nEval <= 2013 && nRow < kRows; ++nEval, ++nRow) {
                            file << nCompany << ',' << nLine << ',' << nYear << ',' << nEval << ',' << nType << ','
                                 << (static_cast<long>(nRow) * 7919 % 250000) << '\n';
                        }
                    }
                }
            }
        }
        file.close();
        m_dBytes = static_cast<double>(boost::filesystem::file_size(m_strPath));
    }

    boost::filesystem::path m_folder;
    std::string m_strPath;
    double m_dBytes = 0.0;
};

//! Fastest pass of each reading loop, for the ratio printed at the end.
double g_dBestReadRow = std::numeric_limits<double>::infinity();
double g_dBestGetline = std::numeric_limits<double>::infinity();
double g_dBestReadBlocks = std::numeric_limits<double>::infinity();

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadRow6(benchmark::State& state) {
    const DataFile& data = DataFile::Instance();
    std::vector<std::string> row;
    std::int64_t nRows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ambest::CSVReader reader(data.path().c_str());
        if (!reader.open()) {
            state.SkipWithError("cannot open the data file");
            return;
        }
        reader.readRow(row, 0);
        int nPassRows = 0;
        while (reader.readRow(row, 6) == 6)
            ++nPassRows;
        benchmark::DoNotOptimize(row.data());
        g_dBestReadRow = std::min(g_dBestReadRow, secondsSince(start));
        nRows += nPassRows;
    }
    state.SetItemsProcessed(nRows);
    state.SetBytesProcessed(static_cast<std::int64_t>(data.bytes()) * state.iterations());
}
BENCHMARK(BM_ReadRow6)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReadBlocks(benchmark::State& state) {
    const DataFile& data = DataFile::Instance();
    const standin::ManagerSmPtr pManager = standin::MakeManager();
    ambest::TriangleTypeCatalogue catalogue;
    std::wstring strError;
    if (!catalogue.registerTriangleTypes(*pManager, strError)) {
        state.SkipWithError("cannot register the triangle types");
        return;
    }
    const ambest::YearRange years = {ambest::firstYear20x10(2013), 2013, ambest::kLastDevelopment};
    std::int64_t nRows = 0;
    std::size_t nCells = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ambest::BlockReadAhead readAhead({data.path()}, catalogue, years, false);
        if (!readAhead.openNextFile()) {
            state.SkipWithError("cannot open the data file");
            return;
        }
        while (const ambest::ReadBlock* pBlock = readAhead.nextBlock()) {
            nRows += pBlock->nRows;
            nCells += pBlock->vecCells.size();
        }
        g_dBestReadBlocks = std::min(g_dBestReadBlocks, secondsSince(start));
    }
    benchmark::DoNotOptimize(nCells);
    state.SetItemsProcessed(nRows);
    state.SetBytesProcessed(static_cast<std::int64_t>(data.bytes()) * state.iterations());
}
BENCHMARK(BM_ReadBlocks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareGetline(benchmark::State& state) {
    const DataFile& data = DataFile::Instance();
    std::string strLine;
    std::int64_t nRows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::ifstream file(data.path());
        std::getline(file, strLine);
        int nPassRows = 0;
        while (std::getline(file, strLine))
            ++nPassRows;
        benchmark::DoNotOptimize(strLine.data());
        g_dBestGetline = std::min(g_dBestGetline, secondsSince(start));
        nRows += nPassRows;
    }
    state.SetItemsProcessed(nRows);
    state.SetBytesProcessed(static_cast<std::int64_t>(data.bytes()) * state.iterations());
}
BENCHMARK(BM_BareGetline)->Unit(benchmark::kMillisecond)->MinTime(2.0);

//! The six fields of a row as the import converts them.
const std::vector<std::vector<std::string>>& sampleRows() {
    static const std::vector<std::vector<std::string>> s_rows = [] {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 10000; ++i)
            rows.push_back({std::to_string(10000 + i / 50), std::to_string(1 + i % 20), std::to_string(2004 + i % 10),
                            std::to_string(2004 + i % 10 + i % 3), std::to_string(37 + i % 8),
                            std::to_string(static_cast<long>(i) * 7919 % 250000) + (i % 4 == 0 ? ".25" : "")});
        return rows;
    }();
    return s_rows;
}

void BM_ParseFieldsFast(benchmark::State& state) {
    const auto& rows = sampleRows();
    for (auto _ : state) {
        for (const auto& row : rows) {
            int nLine = 0;
            int nYear = 0;
            int nEval = 0;
            unsigned nType = 0;
            double dValue = 0.0;
            ambest::parseInt(row[1], nLine);
            ambest::parseInt(row[2], nYear);
            ambest::parseInt(row[3], nEval);
            ambest::parseUnsigned(row[4], nType);
            ambest::parseDouble(row[5], dValue);
            benchmark::DoNotOptimize(nLine + nYear + nEval + static_cast<int>(nType) + dValue);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(rows.size()) * state.iterations());
}
BENCHMARK(BM_ParseFieldsFast);

void BM_ParseFieldsStream(benchmark::State& state) {
    const auto& rows = sampleRows();
    std::istringstream iss;
    iss.imbue(std::locale::classic());
    for (auto _ : state) {
        for (const auto& row : rows) {
            int nLine = 0;
            int nYear = 0;
            int nEval = 0;
            unsigned nType = 0;
            double dValue = 0.0;
            iss.clear();
            iss.str(row[1]);
            iss >> nLine;
            iss.clear();
            iss.str(row[2]);
            iss >> nYear;
            iss.clear();
            iss.str(row[3]);
            iss >> nEval;
            iss.clear();
            iss.str(row[4]);
            iss >> nType;
            iss.clear();
            iss.str(row[5]);
            iss >> dValue;
            benchmark::DoNotOptimize(nLine + nYear + nEval + static_cast<int>(nType) + dValue);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(rows.size()) * state.iterations());
}
BENCHMARK(BM_ParseFieldsStream);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto ratio = [](const char* szName, double dBest) {
        if (dBest < std::numeric_limits<double>::infinity() && g_dBestGetline < std::numeric_limits<double>::infinity())
            std::printf("%s / bare getline, fastest pass each: %.1f ms / %.1f ms = %.2f\n", szName, dBest * 1e3,
                        g_dBestGetline * 1e3, dBest / g_dBestGetline);
    };
    ratio("readRow(row, 6)", g_dBestReadRow);
    ratio("the import's reading steps", g_dBestReadBlocks);
    DataFile::Instance().remove();
    return 0;
}
