// The CAS Loss Reserving Database read and written as a Schedule P file set.
#include "tgimport/CasConversion.h"

#include "tgimport/OutFile.h"
#include "tgimport/Staging.h"
#include "tgimport/TextFormat.h"

#include "input/NumberParse.h"
#include "reference/Vocabulary.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace tgimport {

namespace {

namespace fs = boost::filesystem;

//! The CAS lines: the LOB text of the joined file, the column suffix of a
//! file of one line (its Schedule P part), and the line ordinal of the data files.
struct CasLine {
    const char* szLOB;
    const char* szSuffix;
    int nOrdinal;
};
const CasLine kCasLines[] = {
    {"ppauto", "B", 2},   // B-Private Passenger Auto Liability/Medical
    {"comauto", "C", 3},  // C-Commercial Auto/Truck Liability/Medical
    {"wkcomp", "D", 4},   // D-Workers Compensation
    {"medmal", "F2", 7},  // F2-Medical Malpractice -- Claims Made
    {"othliab", "H1", 9}, // H1-Other Liability -- Occurrence
    {"prodliab", "R1", 19}, // R1-Products Liability -- Occurrence
};

//! The triangles of a block, in the order a block's rows are written, with
//! the CAS measure each comes from.
struct Measure {
    const char* szColumn;
    int nTypeCode;
};
const Measure kTriangleMeasures[] = {
    {"CumPaidLoss", 38},     // paid losses, cumulative
    {"IncurLoss", 37},       // incurred losses with bulk and IBNR: "Ultimate Held"
    {"BulkLoss", 39},        // bulk and IBNR reserves
    {"EarnedPremDIR", 43},   // earned premium, direct and assumed
    {"EarnedPremCeded", 44}, // earned premium, ceded
};
constexpr std::size_t kTriangles = sizeof(kTriangleMeasures) / sizeof(kTriangleMeasures[0]);
//! The net earned premium, one value an accident year.
const Measure kPremiumMeasure = {"EarnedPremNet", 3};

//! One accident and evaluation year of a block: the figures of its triangles.
typedef std::array<std::optional<double>, kTriangles> CellFigures;

struct Block {
    std::map<std::pair<int, int>, CellFigures> mapCells; //!< (accident year, evaluation year)
    //! The net earned premium by accident year and evaluation year.
    std::map<int, std::map<int, double>> mapPremiums;
    //! The net earned premium of each accident year at its latest evaluation
    //! up to \p nLastEvaluation; null where there is none.
    std::map<int, double> premiumsAt(int nLastEvaluation) const {
        std::map<int, double> mapLatest;
        for (const auto& year : mapPremiums) {
            const auto it = year.second.upper_bound(nLastEvaluation);
            if (it != year.second.begin())
                mapLatest[year.first] = std::prev(it)->second;
        }
        return mapLatest;
    }
};

struct Company {
    std::string strName;
    std::string strSingle;
    std::set<int> setLines;
};

//! The fields of one CSV record (RFC 4180 quotes; the files have one record a line).
std::vector<std::string> splitRecord(const std::string& strLine) {
    std::vector<std::string> vecFields(1);
    bool bQuoted = false;
    for (std::size_t n = 0; n < strLine.size(); ++n) {
        const char c = strLine[n];
        if (bQuoted) {
            if (c == '"' && n + 1 < strLine.size() && strLine[n + 1] == '"') {
                vecFields.back() += '"';
                ++n;
            } else if (c == '"') {
                bQuoted = false;
            } else {
                vecFields.back() += c;
            }
        } else if (c == '"') {
            bQuoted = true;
        } else if (c == ',') {
            vecFields.emplace_back();
        } else if (c != '\r') {
            vecFields.back() += c;
        }
    }
    return vecFields;
}

//! The columns of one CAS file, by their place in its header.
struct Columns {
    int nCode = -1;
    int nName = -1;
    int nAccidentYear = -1;
    int nEvaluationYear = -1;
    int nSingle = -1;
    int nLOB = -1; //!< the joined file's line column; -1 in a file of one line
    std::array<int, kTriangles> anTriangle{};
    int nPremium = -1;
    //! The line of a file of one line; null for the joined file.
    const CasLine* pLine = nullptr;
};

Columns columnsOf(const std::vector<std::string>& vecHeader, const std::string& strFile) {
    std::map<std::string, int> mapPlace;
    for (std::size_t n = 0; n < vecHeader.size(); ++n) {
        std::string strName = trimmed(vecHeader[n]);
        if (n == 0 && strName.compare(0, 3, "\xEF\xBB\xBF") == 0)
            strName.erase(0, 3);
        mapPlace.emplace(strName, static_cast<int>(n));
    }
    auto place = [&](const std::string& strName) {
        const auto it = mapPlace.find(strName);
        if (it == mapPlace.end())
            throw ConversionError(strFile + ": no column " + strName +
                                  " (a file of the CAS Loss Reserving Database has GRCODE, GRNAME, AccidentYear, "
                                  "DevelopmentYear, IncurLoss, CumPaidLoss, BulkLoss, EarnedPremDIR, EarnedPremCeded, "
                                  "EarnedPremNet, Single and, joined, LOB; in a file of one line the figures' "
                                  "columns end in the line's suffix, as IncurLoss_D)");
        return it->second;
    };
    Columns columns;
    columns.nCode = place("GRCODE");
    columns.nName = place("GRNAME");
    columns.nAccidentYear = place("AccidentYear");
    columns.nEvaluationYear = place("DevelopmentYear");
    columns.nSingle = place("Single");
    // A file of one line: the suffix of its paid-loss column names the line.
    std::string strSuffix;
    if (mapPlace.count("CumPaidLoss") == 0) {
        for (const auto& entry : mapPlace) {
            if (entry.first.compare(0, 12, "CumPaidLoss_") == 0) {
                strSuffix = entry.first.substr(12);
                break;
            }
        }
        for (const CasLine& line : kCasLines)
            if (strSuffix == line.szSuffix)
                columns.pLine = &line;
        if (columns.pLine == nullptr)
            throw ConversionError(strFile + ": no column CumPaidLoss, and no CumPaidLoss_ with the suffix of a line "
                                            "(B, C, D, F2, H1, R1)");
        strSuffix = "_" + strSuffix;
    } else {
        columns.nLOB = place("LOB");
    }
    for (std::size_t n = 0; n < kTriangles; ++n)
        columns.anTriangle[n] = place(kTriangleMeasures[n].szColumn + strSuffix);
    columns.nPremium = place(kPremiumMeasure.szColumn + strSuffix);
    return columns;
}

//! A whole number of the field; false when it holds none.
bool wholeInt(const std::string& str, int& n) {
    return ambest::readWholeInt(str, n) == ambest::FieldNumber::Whole;
}

//! A value as the data files carry it: an integral value as its digits, any
//! other in its shortest exact form.
std::string valueText(double d) {
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return std::to_string(static_cast<long long>(d));
    char acBuffer[32];
    const std::to_chars_result result = std::to_chars(acBuffer, acBuffer + sizeof acBuffer, d);
    return std::string(acBuffer, result.ptr);
}

//! \p str as a quoted cell of the company directory, which is read with
//! backslash escapes.
std::string directoryText(const std::string& str) {
    std::string strOut = "\"";
    for (const char c : str) {
        if (c == '"' || c == '\\')
            strOut += '\\';
        strOut += c;
    }
    return strOut + "\"";
}

class Reader {
public:
    void read(const std::string& strFile);
    //! The statement year of the data: their last accident year.
    int dataYear() const { return m_nLastAccidentYear; }

    std::map<long long, Company> m_mapCompanies;
    std::map<std::pair<long long, int>, Block> m_mapBlocks; //!< (company, line ordinal)
    long long m_nRows = 0;
    long long m_nUnreadable = 0;
    int m_nFirstAccidentYear = 0;
    int m_nLastAccidentYear = 0;
};

void Reader::read(const std::string& strFile) {
    std::ifstream in(strFile, std::ios::binary);
    if (!in)
        throw ConversionError("cannot read " + strFile);
    std::string strLine;
    if (!std::getline(in, strLine))
        throw ConversionError(strFile + " is empty");
    const Columns columns = columnsOf(splitRecord(strLine), strFile);
    long long nLine = 1;
    while (std::getline(in, strLine)) {
        ++nLine;
        if (trimmed(strLine).empty() || strLine == "\r")
            continue;
        const std::vector<std::string> vecFields = splitRecord(strLine);
        auto field = [&](int nPlace) {
            return nPlace < static_cast<int>(vecFields.size()) ? trimmed(vecFields[static_cast<std::size_t>(nPlace)])
                                                               : std::string();
        };
        const std::string strWhere = strFile + " line " + std::to_string(nLine);
        long long nCode = 0;
        int nCodeInt = 0;
        if (!wholeInt(field(columns.nCode), nCodeInt) || nCodeInt <= 0)
            throw ConversionError(strWhere + ": GRCODE '" + field(columns.nCode) + "' is no company code");
        nCode = nCodeInt;
        if (std::to_string(nCode) == ambest::kIndustryCompany)
            throw ConversionError(strWhere + ": the company code " + std::string(ambest::kIndustryCompany) +
                                  " is the industry aggregate's in the file set");
        int nAccidentYear = 0;
        int nEvaluationYear = 0;
        if (!wholeInt(field(columns.nAccidentYear), nAccidentYear) ||
            !wholeInt(field(columns.nEvaluationYear), nEvaluationYear))
            throw ConversionError(strWhere + ": the accident year or the development year is no year");
        const CasLine* pLine = columns.pLine;
        if (pLine == nullptr) {
            const std::string strLOB = field(columns.nLOB);
            for (const CasLine& line : kCasLines)
                if (strLOB == line.szLOB)
                    pLine = &line;
            if (pLine == nullptr)
                throw ConversionError(strWhere + ": LOB '" + strLOB +
                                      "' is none of ppauto, comauto, wkcomp, medmal, othliab, prodliab");
        }
        ++m_nRows;
        Company& company = m_mapCompanies[nCode];
        if (company.strName.empty()) {
            company.strName = field(columns.nName);
            company.strSingle = field(columns.nSingle);
        }
        company.setLines.insert(pLine->nOrdinal);
        m_nFirstAccidentYear = m_nFirstAccidentYear == 0 ? nAccidentYear : std::min(m_nFirstAccidentYear, nAccidentYear);
        m_nLastAccidentYear = std::max(m_nLastAccidentYear, nAccidentYear);

        Block& block = m_mapBlocks[{nCode, pLine->nOrdinal}];
        CellFigures& figures = block.mapCells[{nAccidentYear, nEvaluationYear}];
        auto figure = [&](int nPlace) -> std::optional<double> {
            const std::string strText = field(nPlace);
            double d = 0.0;
            if (strText.empty())
                return std::nullopt;
            if (ambest::readWholeDouble(strText, d) != ambest::FieldNumber::Whole) {
                ++m_nUnreadable;
                return std::nullopt;
            }
            return d;
        };
        for (std::size_t n = 0; n < kTriangles; ++n)
            if (const std::optional<double> d = figure(columns.anTriangle[n]))
                figures[n] = d;
        if (const std::optional<double> d = figure(columns.nPremium))
            block.mapPremiums[nAccidentYear][nEvaluationYear] = *d;
    }
}

//! Writes \p str to \p strPath whole, through a new file beside it (see
//! StagedFile: never through a link).
void writeWhole(const std::string& strPath, const std::string& str) {
    try {
        StagedFile staged(strPath, true);
        OutFile out(staged.takeFile(), staged.path().string());
        out.write(str);
        out.close();
        staged.commit();
    } catch (const ExportError& e) {
        throw ConversionError(e.what());
    }
}

//! Refuses an output folder that holds CSV files already: an import of the
//! folder reads every .csv file of it.
void refuseFolderWithCsv(const std::string& strOutFolder) {
    boost::system::error_code ec;
    if (!fs::exists(strOutFolder, ec))
        return;
    if (!fs::is_directory(strOutFolder, ec))
        throw ConversionError(strOutFolder + " is not a folder");
    std::vector<std::string> vecCsv;
    for (fs::directory_iterator it(strOutFolder, ec), end; !ec && it != end; it.increment(ec))
        if (fs::is_regular_file(it->status()) && it->path().extension() == ".csv")
            vecCsv.push_back(it->path().filename().string());
    if (vecCsv.empty())
        return;
    std::sort(vecCsv.begin(), vecCsv.end());
    throw ConversionError("the folder " + strOutFolder + " holds CSV files already (" + vecCsv.front() +
                          (vecCsv.size() > 1 ? ", ..." : "") +
                          "), which an import of it would read too; give a new or empty folder");
}

//! What \p reader read, and the years of the file set (\p nStatementYear, or
//! the data's own when 0); the rows written are counted as they are written.
CasConversion countsOf(const Reader& reader, int nStatementYear) {
    CasConversion result;
    result.nDataYear = reader.dataYear();
    result.nStatementYear = nStatementYear != 0 ? nStatementYear : result.nDataYear;
    result.nFirstAccidentYear = reader.m_nFirstAccidentYear;
    result.nLastAccidentYear = reader.m_nLastAccidentYear;
    result.nRowsRead = reader.m_nRows;
    result.nUnreadableFigures = reader.m_nUnreadable;
    result.nCompanies = reader.m_mapCompanies.size();
    result.nBlocks = reader.m_mapBlocks.size();
    return result;
}

//! The industry aggregate by line ordinal: the sums of the companies' cells
//! up to the statement year \p nDataYear, and of their net earned premiums.
std::map<int, Block> industryAggregate(const Reader& reader, int nDataYear) {
    std::map<int, Block> mapIndustry;
    for (const auto& entry : reader.m_mapBlocks) {
        Block& total = mapIndustry[entry.first.second];
        for (const auto& cell : entry.second.mapCells) {
            if (cell.first.second > nDataYear)
                continue;
            CellFigures& sum = total.mapCells[cell.first];
            for (std::size_t n = 0; n < kTriangles; ++n)
                if (cell.second[n])
                    sum[n] = sum[n].value_or(0.0) + *cell.second[n];
        }
        for (const auto& premium : entry.second.premiumsAt(nDataYear))
            total.mapPremiums[premium.first][nDataYear] += premium.second;
    }
    return mapIndustry;
}

//! Appends the rows of \p block (company \p strCompany, line \p nOrdinal) to
//! \p strData: each triangle's cells up to the statement year, then the net
//! earned premiums, the years moved to the file set's; counts the rows
//! written and those after the statement year in \p result.
void appendBlock(std::string& strData, const std::string& strCompany, int nOrdinal, const Block& block,
                 CasConversion& result) {
    const int nShift = result.nStatementYear - result.nDataYear;
    const std::string strKey = strCompany + "," + std::to_string(nOrdinal) + ",";
    for (std::size_t n = 0; n < kTriangles; ++n) {
        for (const auto& cell : block.mapCells) {
            if (cell.first.second > result.nDataYear) {
                if (n == 0)
                    ++result.nRowsAfterStatement;
                continue;
            }
            if (!cell.second[n])
                continue;
            strData += strKey + std::to_string(cell.first.first + nShift) + "," +
                       std::to_string(cell.first.second + nShift) + "," +
                       std::to_string(kTriangleMeasures[n].nTypeCode) + "," + valueText(*cell.second[n]) + "\n";
            ++result.nRowsWritten;
        }
    }
    for (const auto& premium : block.premiumsAt(result.nDataYear)) {
        strData += strKey + std::to_string(premium.first + nShift) + ",," +
                   std::to_string(kPremiumMeasure.nTypeCode) + "," + valueText(premium.second) + "\n";
        ++result.nRowsWritten;
    }
}

//! The data file: the blocks in the directory's order, the aggregate's last.
std::string dataFile(const Reader& reader, const std::map<int, Block>& mapIndustry, CasConversion& result) {
    std::string strData = "Company Number,Line,Accident Year,Evaluation Year,Type,Value\n";
    for (const auto& entry : reader.m_mapBlocks)
        appendBlock(strData, std::to_string(entry.first.first), entry.first.second, entry.second, result);
    // (The aggregate's sums hold no cell after the statement year.)
    for (const auto& entry : mapIndustry)
        appendBlock(strData, ambest::kIndustryCompany, entry.first, entry.second, result);
    return strData;
}

//! The company directory: every company, then the industry aggregate of \p nLines lines.
std::string companyDirectory(const Reader& reader, std::size_t nLines, const CasConversion& result) {
    std::string strDirectory = "\"Company Number\",\"Company Name\",\"Single Entity\",\"Lines in Data Set\","
                               "\"Data Source\",\"Original Accident Years\"";
    for (int n = 7; n <= ambest::kDirectoryColumns; ++n)
        strDirectory += ",\"Attribute " + std::to_string(n) + "\"";
    strDirectory += "\n";
    const std::string strYears =
        std::to_string(result.nFirstAccidentYear) + "-" + std::to_string(result.nLastAccidentYear);
    const std::string strEmpty(static_cast<std::size_t>(ambest::kDirectoryColumns - 6), ',');
    for (const auto& entry : reader.m_mapCompanies)
        strDirectory += std::to_string(entry.first) + "," + directoryText(entry.second.strName) + "," +
                        directoryText(entry.second.strSingle) + ",\"" + std::to_string(entry.second.setLines.size()) +
                        "\",\"CAS Loss Reserving Database\",\"" + strYears + "\"" + strEmpty + "\n";
    strDirectory += std::string(ambest::kIndustryCompany) + ",\"Industry Aggregate\",,\"" + std::to_string(nLines) +
                    "\",\"CAS Loss Reserving Database\",\"" + strYears + "\"" + strEmpty + "\n";
    return strDirectory;
}

} // namespace

CasConversion convertCas(const std::vector<std::string>& vecFiles, const std::string& strOutFolder,
                         int nStatementYear) {
    refuseFolderWithCsv(strOutFolder);
    Reader reader;
    for (const std::string& strFile : vecFiles)
        reader.read(strFile);
    if (reader.m_mapBlocks.empty())
        throw ConversionError("the CAS files hold no rows");
    CasConversion result = countsOf(reader, nStatementYear);
    const std::map<int, Block> mapIndustry = industryAggregate(reader, result.nDataYear);
    result.nLines = mapIndustry.size();
    const std::string strData = dataFile(reader, mapIndustry, result);
    const std::string strDirectory = companyDirectory(reader, mapIndustry.size(), result);

    boost::system::error_code ec;
    fs::create_directories(strOutFolder, ec);
    if (ec)
        throw ConversionError("cannot make the folder " + strOutFolder + ": " + ec.message());
    result.strDirectoryPath = (fs::path(strOutFolder) / ambest::kCompanyDirectoryName).string();
    result.strDataPath =
        (fs::path(strOutFolder) / ("CAS Schedule " + std::to_string(result.nStatementYear) + "1231.csv")).string();
    writeWhole(result.strDirectoryPath, strDirectory);
    writeWhole(result.strDataPath, strData);
    return result;
}

} // namespace tgimport
