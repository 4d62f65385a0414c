// The xlsx export: one workbook, an index of the groups, a sheet of variables
// and a sheet per group with its triangles and, beside the loss triangles,
// their premiums, chain ladder and age-to-age factors.
#include "tgimport/Development.h"
#include "tgimport/Export.h"

#include "reference/Vocabulary.h"
#include "tgimport/OutFile.h"
#include "tgimport/Reserves.h"
#include "tgimport/SheetNames.h"
#include "tgimport/TextFormat.h"

#include <boost/filesystem.hpp>
#include <xlsxwriter.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace tgimport {

namespace {

//! The files a workbook's export may have open besides its sheets' (the
//! document, its journal, the standard streams, libxlsxwriter's while it assembles).
constexpr std::size_t kXlsxSpareFiles = 32;

//! The first sheet: a row per group with its key figures and a link to its sheet.
constexpr const char* kIndexSheet = "Index";
constexpr const char* kVariablesSheet = "Variables";

//! The cell formats of a workbook.
struct Formats {
    lxw_format* pBold = nullptr;
    lxw_format* pItalic = nullptr;
    lxw_format* pFactor = nullptr; //!< an age-to-age factor or a factor to ultimate: 3 decimals shown
    lxw_format* pRatio = nullptr;  //!< a ratio or a percentage: 2 decimals shown
    lxw_format* pAmount = nullptr; //!< a sum of money: whole thousands with separators shown
};

//! A workbook being written; every failure becomes an ExportError naming the file.
class Workbook {
public:
    explicit Workbook(const std::string& strPath) : m_strPath(strPath) {
        // The file is made new, never through a link, before libxlsxwriter
        // opens it (by name) to write: it goes into the export's own folder.
        ::close(OutFile::createNew(m_strPath));
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE; // rows go to disk as they are done
        options.use_zip64 = LXW_TRUE;       // a workbook of many groups may pass 4 GB
        m_pBook = workbook_new_opt(m_strPath.c_str(), &options);
        if (!m_pBook)
            throw ExportError("cannot write " + m_strPath);
        m_formats.pBold = workbook_add_format(m_pBook);
        format_set_bold(m_formats.pBold);
        m_formats.pItalic = workbook_add_format(m_pBook);
        format_set_italic(m_formats.pItalic);
        m_formats.pFactor = workbook_add_format(m_pBook);
        format_set_num_format(m_formats.pFactor, "0.000");
        m_formats.pRatio = workbook_add_format(m_pBook);
        format_set_num_format(m_formats.pRatio, "0.00");
        m_formats.pAmount = workbook_add_format(m_pBook);
        format_set_num_format(m_formats.pAmount, "#,##0");
    }
    ~Workbook() {
        if (m_pBook)
            workbook_close(m_pBook);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    //! A new sheet, the last of the workbook.
    lxw_worksheet* addSheet(const std::string& strName) {
        lxw_worksheet* pSheet = workbook_add_worksheet(m_pBook, strName.c_str());
        if (!pSheet)
            throw ExportError("cannot write " + m_strPath + ": no sheet '" + strName + "'");
        return pSheet;
    }
    const Formats& formats() const { return m_formats; }
    //! The look of a link: blue, underlined.
    lxw_format* linkFormat() const { return workbook_get_default_url_format(m_pBook); }
    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR)
            throw ExportError("cannot write " + m_strPath + ": " + lxw_strerror(error));
    }
    void close() {
        const lxw_error error = workbook_close(m_pBook);
        m_pBook = nullptr;
        check(error);
    }

private:
    std::string m_strPath;
    lxw_workbook* m_pBook = nullptr;
    Formats m_formats;
};

//! One sheet of a Workbook, written row by row: in constant-memory mode a row
//! goes to disk once a later one is begun, so every cell of a row is written
//! before nextRow.
class Sheet {
public:
    Sheet(Workbook& book, lxw_worksheet* pSheet) : m_book(book), m_pSheet(pSheet) {}

    const Formats& formats() const { return m_book.formats(); }
    lxw_worksheet* handle() const { return m_pSheet; }
    lxw_row_t row() const { return m_nRow; }
    void nextRow(lxw_row_t nRows = 1) { m_nRow += nRows; }

    void text(lxw_col_t nColumn, const std::string& str, lxw_format* pFormat = nullptr) {
        m_book.check(worksheet_write_string(m_pSheet, m_nRow, nColumn, str.c_str(), pFormat));
    }
    //! A number; NaN and infinities, which a workbook cannot hold, as text.
    void number(lxw_col_t nColumn, double d, lxw_format* pFormat = nullptr) {
        if (!std::isfinite(d)) {
            text(nColumn, formatNumber(d));
            return;
        }
        m_book.check(worksheet_write_number(m_pSheet, m_nRow, nColumn, d, pFormat));
    }
    //! A figure; a blank cell when there is none.
    void figure(lxw_col_t nColumn, const std::optional<double>& d, lxw_format* pFormat = nullptr) {
        if (d)
            number(nColumn, *d, pFormat);
    }
    //! \p str as a number when it is the whole of one, else as text (none when empty).
    //! With \p bExact only a number that reads back as the same text: a
    //! company number "0086" stays text, as a number it would lose its zeros.
    void numberOrText(lxw_col_t nColumn, const std::string& str, lxw_format* pFormat = nullptr, bool bExact = false) {
        if (str.empty())
            return;
        char* pEnd = nullptr;
        const double d = std::strtod(str.c_str(), &pEnd);
        if (*pEnd == '\0' && std::isfinite(d) && (!bExact || formatNumber(d) == str))
            number(nColumn, d, pFormat);
        else
            text(nColumn, str, pFormat);
    }
    //! A link to the cell \p strCell of the sheet \p strSheet of the same workbook, showing \p strText.
    void link(lxw_col_t nColumn, const std::string& strSheet, const std::string& strCell, const std::string& strText) {
        // A sheet name in a reference is quoted, and a quote in it doubled.
        std::string strQuoted;
        for (char c : strSheet)
            strQuoted += c == '\'' ? std::string("''") : std::string(1, c);
        const std::string strUrl = "internal:'" + strQuoted + "'!" + strCell;
        // The text goes into the cell over the link's own: given to the link it
        // would also go into the link's attributes, where libxlsxwriter does
        // not escape control characters (a name may hold them).
        m_book.check(worksheet_write_url(m_pSheet, m_nRow, nColumn, strUrl.c_str(), nullptr));
        text(nColumn, strText, m_book.linkFormat());
    }

private:
    Workbook& m_book;
    lxw_worksheet* m_pSheet;
    lxw_row_t m_nRow = 0;
};

//! What the index shows of a group beside its record.
struct IndexEntry {
    const GroupRecord* pRecord = nullptr;
    std::string strSheet;
    std::optional<double> dPaidUltimate;     //!< the chain-ladder ultimate of the paid losses, all years
    std::optional<double> dIncurredUltimate; //!< the same of the incurred losses
};

//! The columns of a loss triangle's block: its cells from column 1, then,
//! after a blank column, the earned premium and the chain ladder, and after
//! another the age-to-age factors, their label column first.
struct BlockColumns {
    explicit BlockColumns(int nDevelopments)
        : nBeside(static_cast<lxw_col_t>(nDevelopments + 2)), nFactorLabel(static_cast<lxw_col_t>(nDevelopments + 8)) {}
    lxw_col_t nBeside;      //!< earned premium, latest, to ultimate, ultimate, reserve
    lxw_col_t nFactorLabel; //!< then the factor from development j at nFactorLabel + j
};

//! The premiums and exposures of \p group, a column each, by accident year.
void writePremiums(Sheet& sheet, const docstore::GroupView& group) {
    struct Column {
        std::string strName;
        double dMultiplier;
        const std::vector<double>* pValues;
    };
    std::vector<Column> vecColumns;
    for (const docstore::ValuesView& premiums : group.vecPremiums)
        if (premiums.nMember != 0)
            vecColumns.push_back({premiums.strName, premiums.dMultiplier, &premiums.vecValues});
    for (const docstore::ValuesView& exposure : group.vecExposures)
        if (exposure.nMember != 0)
            vecColumns.push_back({exposure.strName, 1.0, &exposure.vecValues});
    if (vecColumns.empty())
        return;

    sheet.text(0, "Premiums and exposures", sheet.formats().pBold);
    sheet.nextRow();
    sheet.text(0, "Accident year", sheet.formats().pBold);
    std::size_t nYears = 0;
    for (std::size_t k = 0; k < vecColumns.size(); ++k) {
        sheet.text(static_cast<lxw_col_t>(k + 1), vecColumns[k].strName, sheet.formats().pBold);
        nYears = std::max(nYears, vecColumns[k].pValues->size());
    }
    sheet.nextRow();
    sheet.text(0, "multiplier");
    for (std::size_t k = 0; k < vecColumns.size(); ++k)
        sheet.number(static_cast<lxw_col_t>(k + 1), vecColumns[k].dMultiplier);
    sheet.nextRow();
    for (std::size_t i = 0; i < nYears; ++i) {
        sheet.number(0, group.nFirstYear + static_cast<int>(i));
        // A year without a value (NaN) stays blank.
        for (std::size_t k = 0; k < vecColumns.size(); ++k) {
            const std::vector<double>& vecValues = *vecColumns[k].pValues;
            if (i < vecValues.size() && !std::isnan(vecValues[i]))
                sheet.number(static_cast<lxw_col_t>(k + 1), vecValues[i]);
        }
        sheet.nextRow();
    }
    sheet.nextRow();
}

//! The headings beside a loss triangle's header row.
void writeFigureHeadings(Sheet& sheet, const BlockColumns& columns, int nDevelopments) {
    lxw_format* pBold = sheet.formats().pBold;
    const char* const szBeside[] = {"Earned premium", "Latest", "To ultimate", "Ultimate", "Reserve"};
    for (lxw_col_t c = 0; c < 5; ++c)
        sheet.text(columns.nBeside + c, szBeside[c], pBold);
    sheet.text(columns.nFactorLabel, "Age-to-age", pBold);
    for (int j = 1; j < nDevelopments; ++j)
        sheet.text(columns.nFactorLabel + static_cast<lxw_col_t>(j), ageToAge(j),
                   pBold);
}

//! Accident year \p i's figures beside its cells: earned premium, chain ladder, factors.
void writeYearFigures(Sheet& sheet, const BlockColumns& columns, const TriangleFigures& figures,
                      const development::Premiums& premiums, std::size_t i) {
    const Formats& formats = sheet.formats();
    if (i < premiums.size())
        sheet.figure(columns.nBeside, premiums[i], formats.pAmount);
    const std::vector<development::AccidentYear>& vecYears = figures.figures.chainLadder.vecYears;
    if (i < vecYears.size()) {
        sheet.figure(columns.nBeside + 1, vecYears[i].dLatest, formats.pAmount);
        sheet.figure(columns.nBeside + 2, vecYears[i].dToUltimate, formats.pFactor);
        sheet.figure(columns.nBeside + 3, vecYears[i].dUltimate, formats.pAmount);
        sheet.figure(columns.nBeside + 4, vecYears[i].dReserve, formats.pAmount);
    }
    const auto& vecFactors = figures.figures.vecFactors;
    if (i < vecFactors.size())
        for (std::size_t j = 0; j < vecFactors[i].size(); ++j)
            sheet.figure(columns.nFactorLabel + static_cast<lxw_col_t>(j + 1), vecFactors[i][j], formats.pFactor);
}

//! Below a loss triangle's years: the totals of the chain ladder, the averages
//! of the factors, then the reserves of every method and why figures are missing.
void writeFigureFooter(Sheet& sheet, const BlockColumns& columns, const TriangleFigures& figures,
                       const TriangleReserves& reserves) {
    const Formats& formats = sheet.formats();
    const development::ChainLadder& chain = figures.figures.chainLadder;
    const std::vector<development::LinkRatio>& vecLinks = figures.figures.vecLinkRatios;
    struct Average {
        const char* szLabel;
        std::optional<double> development::LinkRatio::*pAverage; //!< null: the factor to ultimate
    };
    const Average averages[] = {{"Volume-weighted", &development::LinkRatio::dVolumeWeighted},
                                {"Simple average", &development::LinkRatio::dSimpleAverage},
                                {"Volume-weighted, latest 3", &development::LinkRatio::dVolumeWeighted3},
                                {"Volume-weighted, latest 5", &development::LinkRatio::dVolumeWeighted5},
                                {"To ultimate", nullptr}};
    for (std::size_t r = 0; r < std::size(averages); ++r) {
        if (r == 0) {
            sheet.text(columns.nBeside - 1, "Total", formats.pBold);
            sheet.number(columns.nBeside + 1, chain.dTotalLatest, formats.pAmount);
            sheet.number(columns.nBeside + 3, chain.dTotalUltimate, formats.pAmount);
            sheet.number(columns.nBeside + 4, chain.dTotalReserve, formats.pAmount);
        }
        sheet.text(columns.nFactorLabel, averages[r].szLabel, formats.pBold);
        for (const development::LinkRatio& link : vecLinks) {
            const lxw_col_t nColumn = columns.nFactorLabel + static_cast<lxw_col_t>(link.nDevelopment);
            sheet.figure(nColumn, averages[r].pAverage ? link.*averages[r].pAverage : link.dToUltimate, formats.pFactor);
        }
        sheet.nextRow();
    }

    // The methods side by side, each by its total over the years.
    sheet.nextRow();
    const char* const szHeadings[] = {"Reserves by method", "Latest", "Ultimate", "Reserve", "Std error", "CV",
                                      "Expected loss ratio"};
    for (lxw_col_t c = 0; c < 7; ++c)
        sheet.text(columns.nBeside + c, szHeadings[c], formats.pBold);
    sheet.nextRow();
    for (const MethodReserves& method : reserves.vecMethods) {
        const development::ReserveFigures& total = method.reserves.total;
        sheet.text(columns.nBeside, methodTitle(method.eMethod));
        sheet.figure(columns.nBeside + 1, total.dLatest, formats.pAmount);
        sheet.figure(columns.nBeside + 2, total.dUltimate, formats.pAmount);
        sheet.figure(columns.nBeside + 3, total.dReserve, formats.pAmount);
        sheet.figure(columns.nBeside + 4, total.dStdError, formats.pAmount);
        sheet.figure(columns.nBeside + 5, total.dCv, formats.pRatio);
        sheet.figure(columns.nBeside + 6, total.dExpectedLossRatio, formats.pRatio);
        sheet.nextRow();
    }
    if (!reserves.strLossRatioSource.empty()) {
        const std::string& strSource = reserves.strLossRatioSource;
        sheet.text(columns.nBeside,
                   "The expected loss ratio of Bornhuetter-Ferguson and Benktander is " +
                       (strSource == "industry"   ? std::string("the industry's chain-ladder loss ratio")
                        : strSource == "Cape Cod" ? std::string("the Cape Cod ratio (the document has no industry "
                                                                "loss ratio for this line and shape)")
                                                  : "the " + strSource + " one") +
                       ".");
        sheet.nextRow();
    }
    for (const std::string& strNote : reserves.vecNotes) {
        sheet.text(columns.nBeside, strNote);
        sheet.nextRow();
    }
}

//! The rows above a group's blocks: its name, company, line and shape, the
//! link back to its row \p nIndexRow (from 0) of the index, the legend.
void writeSheetHeading(Sheet& sheet, const std::string& strGroup, const GroupRecord& record, lxw_row_t nIndexRow) {
    sheet.text(0, strGroup, sheet.formats().pBold);
    sheet.nextRow();
    sheet.text(0, "Company");
    sheet.numberOrText(1, record.strCompanyNumber, nullptr, true);
    sheet.text(2, record.strCompanyName);
    sheet.nextRow();
    sheet.text(0, "Line of business");
    sheet.text(1, record.strLineCode);
    sheet.text(2, record.strLine);
    sheet.nextRow();
    sheet.text(0, "Shape");
    sheet.text(1, record.shape());
    sheet.text(2, "accident years " + std::to_string(record.nFirstYear) + "-" +
                      std::to_string(record.nFirstYear + record.nOrigins - 1) + " by " +
                      std::to_string(record.nDevelopments) + " developments");
    sheet.nextRow();
    sheet.link(0, kIndexSheet, "A" + std::to_string(nIndexRow + 1), "Index");
    sheet.nextRow();
    sheet.text(0, "Cells in italics have their flag clear (derived beyond the last reported development). Beside "
                  "each cumulative loss triangle: the earned premiums, the chain ladder on its volume-weighted "
                  "factors (no tail), the age-to-age factors with their averages, and the reserves by method.");
    sheet.nextRow(2);
}

//! A loss triangle's development figures and reserves.
using LossFigures = std::pair<TriangleFigures, TriangleReserves>;

//! The block of \p triangle: its heading, its cells by accident year and,
//! for a cumulative loss triangle (\p pLoss not null), its figures beside and below.
void writeTriangleBlock(Sheet& sheet, const docstore::TriangleView& triangle, const std::map<int, std::string>& mapTypes,
                        const LossFigures* pLoss, const development::Premiums& premiums, ExportCounts& counts) {
    const Formats& formats = sheet.formats();
    const int nDevelopments = triangle.nLastDevelopment + 1;
    const BlockColumns columns(nDevelopments);

    // The heading: name, type, form, multiplier; a balance triangle's cells
    // are stored incremental but are what is held at each evaluation: a note says so.
    sheet.text(0, triangle.strName, formats.pBold);
    sheet.text(1, typeName(mapTypes, triangle.nType));
    const std::string strForm = ambest::cellForm(triangle.strName, triangle.bIncremental);
    sheet.text(2, strForm);
    sheet.text(3, "multiplier");
    sheet.number(4, triangle.dMultiplier);
    if (strForm == "balance")
        sheet.text(5, ambest::kBalanceNote);
    sheet.nextRow();
    // Accident years by developments.
    sheet.text(0, "Accident year", formats.pBold);
    for (int j = 0; j < nDevelopments; ++j)
        sheet.number(static_cast<lxw_col_t>(j + 1), j + 1, formats.pBold);
    if (pLoss)
        writeFigureHeadings(sheet, columns, nDevelopments);
    sheet.nextRow();
    // A cell that no row filled stays blank.
    std::size_t nCell = 0;
    for (int i = 0; i < triangle.originCount(); ++i) {
        sheet.number(0, triangle.nFirstYear + i);
        for (int j = 0; j < triangle.rowLength(i); ++j, ++nCell) {
            if (triangle.isFilled(nCell))
                sheet.number(static_cast<lxw_col_t>(j + 1), triangle.vecValues[nCell],
                             triangle.vecFlags[nCell] ? nullptr : formats.pItalic);
            ++counts.nCells;
        }
        if (pLoss)
            writeYearFigures(sheet, columns, pLoss->first, premiums, static_cast<std::size_t>(i));
        sheet.nextRow();
    }
    if (pLoss)
        writeFigureFooter(sheet, columns, pLoss->first, pLoss->second);
    sheet.nextRow();
}

//! Columns wide enough for what they hold: a number with thousands
//! separators that does not fit its column shows as "####".
void setGroupColumnWidths(Sheet& sheet, int nDevelopments) {
    const BlockColumns columns(nDevelopments);
    lxw_worksheet* pSheet = sheet.handle();
    worksheet_set_column(pSheet, 0, 0, 16, nullptr);                                      // labels, accident years
    worksheet_set_column(pSheet, 1, static_cast<lxw_col_t>(nDevelopments), 12, nullptr); // the cells
    worksheet_set_column(pSheet, columns.nBeside, columns.nBeside, 20, nullptr);         // earned premium, methods
    worksheet_set_column(pSheet, columns.nBeside + 1, columns.nBeside + 4, 14, nullptr); // the chain ladder
    worksheet_set_column(pSheet, columns.nFactorLabel, columns.nFactorLabel, 24, nullptr); // the averages' names
}

//! A group's sheet: its heading, its premiums, then its member triangles as
//! blocks, one below the other, each cumulative loss triangle with its figures
//! beside it. Answers the index's figures of the group.
IndexEntry writeGroupSheet(Sheet& sheet, const docstore::GroupView& group, const GroupRecord& record,
                           const std::map<int, std::string>& mapTypes, IndustrySides& industry, lxw_row_t nIndexRow,
                           ExportCounts& counts) {
    writeSheetHeading(sheet, group.strName, record, nIndexRow);
    writePremiums(sheet, group);

    // The figures of the export's development files, by the same functions.
    IndexEntry entry;
    entry.pRecord = &record;
    const development::Premiums premiums = earnedPremiums(group);
    const std::vector<LossFigures> vecLoss = groupReserves(group, industry, allMethodsOptions());
    for (const LossFigures& loss : vecLoss) {
        if (loss.first.strName == ambest::kCumulativePaid)
            entry.dPaidUltimate = loss.first.figures.chainLadder.dTotalUltimate;
        if (loss.first.strName == ambest::kCumulativeIncurred)
            entry.dIncurredUltimate = loss.first.figures.chainLadder.dTotalUltimate;
    }
    for (const docstore::TriangleView& triangle : group.vecTriangles) {
        if (triangle.nMember == 0)
            continue; // a modelling set's triangle, no member of the group
        ++counts.nTriangles;
        const LossFigures* pLoss = nullptr;
        if (!triangle.bIncremental)
            for (const LossFigures& loss : vecLoss)
                if (loss.first.strName == triangle.strName)
                    pLoss = &loss;
        writeTriangleBlock(sheet, triangle, mapTypes, pLoss, premiums, counts);
    }
    setGroupColumnWidths(sheet, group.nLastDevelopment + 1);
    return entry;
}

//! The index: a row per group (its name a link to its sheet) with its key figures.
void writeIndex(Sheet& sheet, const std::vector<IndexEntry>& vecEntries) {
    const Formats& formats = sheet.formats();
    bool bParents = false;
    for (const IndexEntry& entry : vecEntries)
        bParents = bParents || !entry.pRecord->strParent.empty();
    // The figures of the record's variables (loss ratio, earned premium, ...), in its order.
    struct Figure {
        const char* szHeading;
        lxw_format* pFormat;
    };
    const Figure figures[] = {{"Loss ratio", formats.pRatio},          {"Earned premium", formats.pAmount},
                              {"Reserves held", formats.pAmount},      {"Survival ratio", formats.pRatio},
                              {"% IBNR", formats.pRatio},              {"Relative loss ratio", formats.pRatio},
                              {"Relative survival ratio", formats.pRatio}};
    std::vector<std::string> vecHeadings = {"Group", "Sheet", "Company number", "Company"};
    if (bParents)
        vecHeadings.push_back("Group of companies");
    for (const char* sz : {"Line", "Line of business", "Shape", "First accident year"})
        vecHeadings.push_back(sz);
    const lxw_col_t nFirstFigure = static_cast<lxw_col_t>(vecHeadings.size());
    for (const Figure& figure : figures)
        vecHeadings.push_back(figure.szHeading);
    vecHeadings.push_back("Paid ultimate (chain ladder)");
    vecHeadings.push_back("Incurred ultimate (chain ladder)");
    for (std::size_t c = 0; c < vecHeadings.size(); ++c)
        sheet.text(static_cast<lxw_col_t>(c), vecHeadings[c], formats.pBold);
    sheet.nextRow();

    for (const IndexEntry& entry : vecEntries) {
        const GroupRecord& record = *entry.pRecord;
        lxw_col_t c = 0;
        sheet.link(c++, entry.strSheet, "A1", record.strName);
        sheet.text(c++, entry.strSheet);
        sheet.numberOrText(c++, record.strCompanyNumber, nullptr, true);
        sheet.text(c++, record.strCompanyName);
        if (bParents)
            sheet.text(c++, record.strParent);
        sheet.text(c++, record.strLineCode);
        sheet.text(c++, record.strLine);
        sheet.text(c++, record.shape());
        sheet.number(c++, record.nFirstYear);
        for (std::size_t k = 0; k < std::size(figures); ++k, ++c)
            sheet.numberOrText(c, record.strFigures[k], figures[k].pFormat);
        sheet.figure(c++, entry.dPaidUltimate, formats.pAmount);
        sheet.figure(c++, entry.dIncurredUltimate, formats.pAmount);
        sheet.nextRow();
    }
    const lxw_col_t nLast = static_cast<lxw_col_t>(vecHeadings.size() - 1);
    worksheet_autofilter(sheet.handle(), 0, 0, static_cast<lxw_row_t>(vecEntries.size()), nLast);
    worksheet_freeze_panes(sheet.handle(), 1, 1);
    worksheet_set_column(sheet.handle(), 0, 0, 36, nullptr);
    worksheet_set_column(sheet.handle(), 1, nFirstFigure - 1, 14, nullptr);
    worksheet_set_column(sheet.handle(), nFirstFigure, nLast, 14, nullptr); // "117,655,840" fits
}

//! The sheet of variables, a row each.
void writeVariables(Sheet& sheet, docstore::DocumentStore& store, const std::vector<GroupRecord>& vecGroups) {
    const char* const szHeader[] = {"group", "position", "name", "value", "band", "number"};
    for (lxw_col_t c = 0; c < 6; ++c)
        sheet.text(c, szHeader[c], sheet.formats().pBold);
    sheet.nextRow();
    for (const GroupRecord& record : vecGroups) {
        const std::vector<zkfoundation::TGVariable> vecVars = store.loadVariables(record.nID);
        for (std::size_t k = 0; k < vecVars.size(); ++k) {
            const std::string strValue = utf8(vecVars[k].GetText());
            sheet.text(0, record.strName);
            sheet.number(1, static_cast<double>(k + 1));
            sheet.text(2, utf8(vecVars[k].GetName()));
            sheet.text(3, strValue);
            ambest::BandedValue banded;
            if (ambest::splitBandedValue(strValue, banded)) {
                sheet.text(4, banded.strBand);
                sheet.number(5, std::stod(banded.strNumber));
            }
            sheet.nextRow();
        }
    }
}

} // namespace

void checkWorkbookSize(std::size_t nGroups, bool bForce) {
    if (nGroups > kXlsxMaxGroups && !bForce)
        throw ExportError("a workbook of " + std::to_string(nGroups) + " groups (a sheet each) is more than " +
                          std::to_string(kXlsxMaxGroups) +
                          "; select fewer with --company, --name, --line or --shape, or add --force");
    // In constant-memory mode every sheet keeps a temporary file open until
    // the workbook is closed: more sheets than the soft limit of open files
    // (often 1024) would fail half-way. The limit is raised for them, as far
    // as the hard limit allows.
    const rlim_t nNeeded = static_cast<rlim_t>(nGroups + 2 + kXlsxSpareFiles);
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= nNeeded)
        return;
    const rlim_t nHard = limit.rlim_max;
    limit.rlim_cur = nHard == RLIM_INFINITY || nHard >= nNeeded ? nNeeded : nHard;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (nHard != RLIM_INFINITY && nHard < nNeeded)
        throw ExportError("a workbook of " + std::to_string(nGroups) + " groups keeps a file open for each sheet while "
                          "it is written, " + std::to_string(nNeeded) + " open files in all, and this process may open " +
                          std::to_string(nHard) + " (ulimit -Hn); select fewer groups or raise the limit");
}

ExportCounts exportXlsx(docstore::DocumentStore& store, const std::string& strDir,
                        const std::vector<GroupRecord>& vecGroups) {
    Workbook book((boost::filesystem::path(strDir) / kXlsxFile).string());
    const std::map<int, std::string> mapTypes = triangleTypeNames(store);
    IndustrySides industry(store);

    // The index is the first sheet but is filled last, when every group's
    // figures are known: each sheet keeps its own rows on disk.
    Sheet index(book, book.addSheet(kIndexSheet));
    Sheet variables(book, book.addSheet(kVariablesSheet));
    writeVariables(variables, store, vecGroups);

    std::vector<SheetSubject> vecSubjects;
    vecSubjects.reserve(vecGroups.size());
    for (const GroupRecord& record : vecGroups)
        vecSubjects.push_back({record.strCompanyNumber, record.strLineCode, record.shape(), record.strName});
    const std::vector<std::string> vecSheets = sheetNames(vecSubjects, {kIndexSheet, kVariablesSheet});

    ExportCounts counts;
    std::vector<IndexEntry> vecEntries;
    docstore::GroupView view;
    for (std::size_t k = 0; k < vecGroups.size(); ++k) {
        if (!store.loadGroupView(vecGroups[k].nID, view))
            continue;
        ++counts.nGroups;
        Sheet sheet(book, book.addSheet(vecSheets[k]));
        const lxw_row_t nIndexRow = static_cast<lxw_row_t>(vecEntries.size() + 1);
        IndexEntry entry = writeGroupSheet(sheet, view, vecGroups[k], mapTypes, industry, nIndexRow, counts);
        entry.strSheet = vecSheets[k];
        vecEntries.push_back(std::move(entry));
    }
    writeIndex(index, vecEntries);
    book.close();
    return counts;
}

} // namespace tgimport
