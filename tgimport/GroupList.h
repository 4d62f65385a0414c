// The groups of a document as `groups` lists them and as the filters of
// `groups` and `export` select them.
#pragma once

#include "document_store/DocumentStore.h"
#include "tgimport/WhereCondition.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace tgimport {

//! The groups a command works on (groups, export, report); an empty field selects all.
struct GroupFilter {
    std::vector<std::string> vecCompanies; //!< company numbers; a group of any of them
    //! Part of a name of the company or of its group of companies ("Company
    //! Name", "Group Name"), any case
    std::string strName;
    std::string strLine;                 //!< line-of-business code, any case (WC)
    std::string strShape;                //!< 20x10 or 10x10
    std::vector<WhereCondition> vecWhere; //!< every one must hold
    bool bNonEmpty = false; //!< only the groups with a cell that a row of the data filled
    //! Only the groups whose name ends with one of these ("_WC_10x10", as the
    //! importer names a line's groups): the store passes the others over
    //! unread, so that a few lines of a large document read little.
    std::vector<std::string> vecNameEnds;
    bool empty() const {
        return vecCompanies.empty() && strName.empty() && strLine.empty() && strShape.empty() && vecWhere.empty() &&
               !bNonEmpty && vecNameEnds.empty();
    }
};

//! A filter that names what the document or the importer does not know (a
//! line code, a variable); the text lists what there is.
class SelectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};


//! \p str with the letters A to Z in lower case (group and company names are
//! compared without case this way; other characters stay as they are).
std::string lowerAscii(std::string str);

//! One group with what the list shows and the filters look at.
struct GroupRecord {
    unsigned nID = 0;
    std::string strName;
    std::string strCompanyNumber; //!< the "Company Number" variable
    std::string strCompanyName;   //!< the "Company Name" variable: the company directory's name
    std::string strLineCode;      //!< WC; empty when the line is not a built-in one
    std::string strLine;          //!< the line's description (the "Line of Business" variable in full)
    int nFirstYear = 0;
    int nOrigins = 0;      //!< accident years
    int nDevelopments = 0; //!< development years
    std::string strParent;        //!< the "Group Name" variable: its group of companies; may be empty
    //! The numbers of the loss ratio, earned premium, reserves held, survival
    //! ratio, IBNR share, relative loss ratio and relative survival ratio
    //! variables; empty where the group has none.
    std::string strFigures[7];

    //! "20x10": accident years by development years.
    std::string shape() const;
};

//! The groups of \p store that \p filter selects, in id order; \p nTotal
//! receives the number of groups in the document.
//! \warning throws SelectionError for a line code that is no line of
//! business and a --where on a variable no group of the document has.
std::vector<GroupRecord> selectGroups(docstore::DocumentStore& store, const GroupFilter& filter, std::size_t& nTotal);

//! The lines of business as a message lists them: "CAL (Commercial Auto Liability), ...".
std::string lineCodeList();

//! One variable name of a document, with what --where and `variables` tell of it.
struct VariableUse {
    std::string strName;
    std::size_t nGroups = 0;  //!< the groups that have it
    std::size_t nNumbers = 0; //!< of those, the groups whose value is a number (or band and number)
    std::string strExample;   //!< the value of its first group
};

//! The variable names of the document's groups, in the order they first come.
std::vector<VariableUse> documentVariables(docstore::DocumentStore& store);

//! The columns of the list, as the machine formats name them and --sort takes them.
const std::vector<std::string>& sortColumns();

//! Orders \p vecGroups by the column \p strSort ('-' before it: descending);
//! numbers by value, groups without one last; ties keep their order.
void sortGroups(std::vector<GroupRecord>& vecGroups, const std::string& strSort);

//! The list as text: "table" (fitted to lines of \p nWidth characters, 0: no
//! limit, by shortening the group names, with a line that says so), "csv"
//! (RFC 4180), "tsv" or "json", every column in full in the last three.
std::string formatGroups(const std::vector<GroupRecord>& vecGroups, const std::string& strFormat, std::size_t nWidth);

} // namespace tgimport
