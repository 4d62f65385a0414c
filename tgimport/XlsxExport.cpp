// The xlsx export: one workbook, a sheet per group and a sheet of variables.
#include "tgimport/Development.h"
#include "tgimport/Export.h"

#include "reference/Vocabulary.h"
#include "tgimport/OutFile.h"
#include "tgimport/TextFormat.h"
#include "tgimport/TextTable.h"

#include <boost/filesystem.hpp>
#include <xlsxwriter.h>

#include <cmath>
#include <map>

namespace tgimport {

namespace {

//! The longest sheet name a workbook takes.
constexpr std::size_t kMaxSheetName = 31;

//! A workbook being written; every failure becomes an ExportError naming the file.
class Workbook {
public:
    explicit Workbook(const std::string& strPath) : m_strPath(strPath) {
        // The file is made new, never through a link, before libxlsxwriter
        // opens it (by name) to write: it goes into the export's own folder.
        ::close(OutFile::createNew(m_strPath));
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE; // rows go to disk as they are done
        m_pBook = workbook_new_opt(m_strPath.c_str(), &options);
        if (!m_pBook)
            throw ExportError("cannot write " + m_strPath);
        m_pBold = workbook_add_format(m_pBook);
        format_set_bold(m_pBold);
        m_pItalic = workbook_add_format(m_pBook);
        format_set_italic(m_pItalic);
    }
    ~Workbook() {
        if (m_pBook)
            workbook_close(m_pBook);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    //! A new sheet, which the writes below then fill, row by row.
    void sheet(const std::string& strName) {
        m_pSheet = workbook_add_worksheet(m_pBook, strName.c_str());
        if (!m_pSheet)
            throw ExportError("cannot write " + m_strPath + ": no sheet '" + strName + "'");
        m_nRow = 0;
    }
    void text(lxw_col_t nColumn, const std::string& str, bool bBold = false) {
        check(worksheet_write_string(m_pSheet, m_nRow, nColumn, str.c_str(), bBold ? m_pBold : nullptr));
    }
    //! A number; NaN and infinities, which a workbook cannot hold, as text.
    void number(lxw_col_t nColumn, double d, bool bItalic = false) {
        if (!std::isfinite(d)) {
            text(nColumn, formatNumber(d));
            return;
        }
        check(worksheet_write_number(m_pSheet, m_nRow, nColumn, d, bItalic ? m_pItalic : nullptr));
    }
    void nextRow(lxw_row_t nRows = 1) { m_nRow += nRows; }
    void close() {
        const lxw_error error = workbook_close(m_pBook);
        m_pBook = nullptr;
        if (error != LXW_NO_ERROR)
            throw ExportError("cannot write " + m_strPath + ": " + lxw_strerror(error));
    }

private:
    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR)
            throw ExportError("cannot write " + m_strPath + ": " + lxw_strerror(error));
    }

    std::string m_strPath;
    lxw_workbook* m_pBook = nullptr;
    lxw_worksheet* m_pSheet = nullptr;
    lxw_format* m_pBold = nullptr;
    lxw_format* m_pItalic = nullptr;
    lxw_row_t m_nRow = 0;
};

//! "12 FM Global_655_WC_10x10": the ID makes the name unique; characters a
//! sheet name cannot hold become '_', and the name is cut to 31 characters.
//! A control character becomes '_' too: the name goes into the workbook's
//! XML texts (workbook.xml, docProps/app.xml), where it is not valid, and
//! libxlsxwriter escapes it only in cells.
std::string sheetName(const GroupRecord& record) {
    std::string str = std::to_string(record.nID) + " " + record.strName;
    for (char& c : str)
        if (std::string("[]:*?/\\'").find(c) != std::string::npos || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    return fitColumns(str, kMaxSheetName);
}

//! Group \p nID's triangles as blocks, one below the other.
void writeGroupSheet(Workbook& book, const standin::Group& group, const GroupRecord& record,
                     const std::map<int, std::string>& mapTypes, ExportCounts& counts) {
    book.text(0, utf8(group.GetName()), true);
    book.nextRow();
    book.text(0, "Company");
    book.text(1, record.strCompanyNumber);
    book.text(2, record.strCompanyName);
    book.nextRow();
    book.text(0, "Line of business");
    book.text(1, record.strLineCode);
    book.text(2, record.strLine);
    book.nextRow();
    book.text(0, "Cells in italics have their flag clear (derived beyond the last reported development).");
    book.nextRow(2);
    for (const zkdata::DataTriangleSmPtr& pTriangle : group.Triangles()) {
        ++counts.nTriangles;
        const zkdata::DoubleTriangle& data = pTriangle->GetData();
        const zkfoundation::DimensionSetSmPtr& pOwn = data.GetDimensions();
        const zkfoundation::DimensionSetSmPtr pDims = !!pOwn ? pOwn : group.GetDimensions();
        // The block's heading: name, type, form, multiplier.
        book.text(0, pTriangle->GetDataObject() ? utf8(pTriangle->GetDataObject()->GetName()) : std::string(), true);
        book.text(1, typeName(mapTypes, pTriangle->GetTriangleType()));
        book.text(2, pTriangle->IsIncremental() ? "incremental" : "cumulative");
        book.text(3, "multiplier");
        book.number(4, pTriangle->GetMultiplier());
        book.nextRow();
        // Accident years by developments.
        const int nDevelopments = pDims->GetLastDevelopment() + 1;
        book.text(0, "Accident year", true);
        for (int j = 0; j < nDevelopments; ++j)
            book.number(static_cast<lxw_col_t>(j + 1), j + 1);
        book.nextRow();
        // A cell that no row filled stays blank.
        const standin::FilledCells& filled = filledCellsOf(*pTriangle);
        std::size_t nCell = 0;
        for (int i = 0; i < data.GetOriginCount(); ++i) {
            const auto& row = data.Row(i);
            book.number(0, pDims->GetFirstYear() + i);
            for (long j = row.lowerBound(); j < row.upperEnd(); ++j, ++nCell) {
                if (filled.IsFilled(nCell))
                    book.number(static_cast<lxw_col_t>(j + 1), row[j].GetValue(), !row[j].GetFlag());
                ++counts.nCells;
            }
            book.nextRow();
        }
        book.nextRow();
    }
}

} // namespace

void checkWorkbookSize(std::size_t nGroups, bool bForce) {
    if (nGroups > kXlsxMaxGroups && !bForce)
        throw ExportError("a workbook of " + std::to_string(nGroups) + " groups (a sheet each) is more than " +
                          std::to_string(kXlsxMaxGroups) +
                          "; select fewer with --company, --name, --line or --shape, or add --force");
}

ExportCounts exportXlsx(docstore::DocumentStore& store, const std::string& strDir,
                        const std::vector<GroupRecord>& vecGroups) {
    Workbook book((boost::filesystem::path(strDir) / kXlsxFile).string());
    const std::map<int, std::string> mapTypes = triangleTypeNames(store);

    // The variables first, a row each; in constant-memory mode a sheet is
    // written whole before the next begins.
    book.sheet("Variables");
    const char* const szHeader[] = {"group", "position", "name", "value", "band", "number"};
    for (lxw_col_t c = 0; c < 6; ++c)
        book.text(c, szHeader[c], true);
    book.nextRow();
    for (const GroupRecord& record : vecGroups) {
        const std::vector<zkfoundation::TGVariable> vecVars = store.loadVariables(record.nID);
        for (std::size_t k = 0; k < vecVars.size(); ++k) {
            const std::string strValue = utf8(vecVars[k].GetText());
            book.text(0, record.strName);
            book.number(1, static_cast<double>(k + 1));
            book.text(2, utf8(vecVars[k].GetName()));
            book.text(3, strValue);
            ambest::BandedValue banded;
            if (ambest::splitBandedValue(strValue, banded)) {
                book.text(4, banded.strBand);
                book.number(5, std::stod(banded.strNumber));
            }
            book.nextRow();
        }
    }

    ExportCounts counts;
    for (const GroupRecord& record : vecGroups) {
        const standin::GroupSmPtr pGroup = store.loadGroup(record.nID);
        if (!pGroup)
            continue;
        ++counts.nGroups;
        book.sheet(sheetName(record));
        writeGroupSheet(book, *pGroup, record, mapTypes, counts);
    }
    book.close();
    return counts;
}

} // namespace tgimport
