// The groups of a document as `groups` lists them and as the filters of
// `groups` and `export` select them.
#pragma once

#include "document_store/DocumentStore.h"

#include <string>
#include <vector>

namespace tgimport {

//! The groups a command works on (groups, export); an empty field selects all.
struct GroupFilter {
    std::vector<std::string> vecCompanies; //!< company numbers; a group of any of them
    std::string strName;                   //!< part of the company's name, any case
    std::string strLine;                   //!< line-of-business code, any case (WC)
    std::string strShape;                  //!< 20x10 or 10x10
    bool empty() const { return vecCompanies.empty() && strName.empty() && strLine.empty() && strShape.empty(); }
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
    //! The numbers of the loss ratio, earned premium, reserves held, survival
    //! ratio and IBNR share variables; empty where the group has none.
    std::string strFigures[5];

    //! "20x10": accident years by development years.
    std::string shape() const;
};

//! The groups of \p store that \p filter selects, in id order; \p nTotal
//! receives the number of groups in the document.
std::vector<GroupRecord> selectGroups(docstore::DocumentStore& store, const GroupFilter& filter, std::size_t& nTotal);

//! The columns of the list, as the machine formats name them and --sort takes them.
const std::vector<std::string>& sortColumns();

//! Orders \p vecGroups by the column \p strSort ('-' before it: descending);
//! numbers by value, groups without one last; ties keep their order.
void sortGroups(std::vector<GroupRecord>& vecGroups, const std::string& strSort);

//! The list as text: "table" (cut to \p nWidth characters a line, 0: no
//! limit), "csv" (RFC 4180), "tsv" or "json", every column in full in the last three.
std::string formatGroups(const std::vector<GroupRecord>& vecGroups, const std::string& strFormat, std::size_t nWidth);

} // namespace tgimport
