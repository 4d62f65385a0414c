// The public CAS Loss Reserving Database turned into a Schedule P file set in
// the importer's input format.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace tgimport {

//! A CAS file that cannot be converted, or an output that cannot be written.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! What a conversion read and wrote.
struct CasConversion {
    std::string strDirectoryPath; //!< "General Info.csv" written
    std::string strDataPath;      //!< the data file written
    long long nRowsRead = 0;      //!< data rows of the CAS files
    long long nRowsWritten = 0;   //!< data rows of the data file (the aggregate's included)
    //! Rows evaluated after the statement year (the lower triangle of the
    //! per-line files), not written.
    long long nRowsAfterStatement = 0;
    //! Figures that were no numbers (left out; empty ones are not counted).
    long long nUnreadableFigures = 0;
    std::size_t nCompanies = 0;
    std::size_t nBlocks = 0;
    std::size_t nLines = 0;
    int nFirstAccidentYear = 0; //!< of the CAS data, before any shift
    int nLastAccidentYear = 0;
    int nDataYear = 0;          //!< the CAS data's statement year: their last evaluation year of the upper triangle
    int nStatementYear = 0;     //!< the file set's; the years moved by nStatementYear - nDataYear
};

//! Converts the CAS files \p vecFiles into a file set in \p strOutFolder
//! (made when missing; refused when it holds CSV files already, which an
//! import of the folder would read too): "General Info.csv" with the
//! companies and the industry aggregate "99200", and one data file "CAS
//! Schedule YYYY1231.csv" with, per company and line, the paid (38),
//! incurred (37), bulk and IBNR (39), direct and ceded earned premium (43,
//! 44) cells and the net earned premium (3), and the aggregate's blocks as
//! the companies' sums per line.
//!
//! A CAS file is either the joined long form, whose LOB column names the
//! line (ppauto, comauto, wkcomp, medmal, othliab, prodliab), or a file of
//! one line whose measure columns carry the line's Schedule P suffix
//! (IncurLoss_D: workers' compensation). The statement year is the data's
//! last accident year (their upper triangle's last evaluation; evaluations
//! after it are left out), or \p nStatementYear when it is not 0: every year
//! is then moved by the difference.
//! \warning throws ConversionError.
CasConversion convertCas(const std::vector<std::string>& vecFiles, const std::string& strOutFolder,
                         int nStatementYear);

} // namespace tgimport
