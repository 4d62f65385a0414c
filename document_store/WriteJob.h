// One observed change of the document, owning everything it writes, so that
// the writer thread can run it after the observer call has answered: the
// image taken at hand-over, and the rows encoded from it where the job runs.
// Private to the store.
#pragma once

#include "document_store/GroupImage.h"
#include "document_store/Sqlite.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace docstore {

//! The member tables, whose rows go in as multi-row inserts.
enum Table { kTriangles, kPremiums, kExposures, kTableCount };

//! One parameter of a row waiting in a multi-row insert.
struct Param {
    enum Kind : unsigned char { Null, Int, Real, Text, Blob } kind = Null;
    std::int64_t n = 0; //!< the integer; the text's index; the blob's offset in vecBlobs
    double d = 0.0;
    std::size_t nSize = 0; //!< the blob's size
};

//! Rows waiting to be inserted, by table.
struct RowSet {
    std::vector<Param> vecRows[kTableCount];
    std::vector<std::string> vecTexts;   //!< texts the waiting rows bind
    std::vector<unsigned char> vecBlobs; //!< blobs the waiting rows bind, one after the other

    void addInt(int nTable, std::int64_t n);
    void addReal(int nTable, double d);
    void addNull(int nTable);
    void addText(int nTable, std::string str);
    void addBlob(int nTable, const unsigned char* p, std::size_t nBytes);
    void clear();
};

//! One observed change, owning everything it writes.
struct WriteJob {
    enum Kind { Group, Variables, Other } kind = Other;
    const char* szWhat = ""; //!< for messages: "saving a group", ...
    GroupImage group;         //!< Group: the group as it was handed over
    VariablesImage variables; //!< Variables: the lists of one or more groups, in the order they were set
    // Encoded from the image where the job runs:
    unsigned nID = 0;        //!< the group
    // Group: the group's row.
    std::string strName;
    int nCurrencyID = 0, nFirstYear = 0, nSamplingPeriod = 0, nLastOrigin = 0, nLastDevelopment = 0,
        nLastCalendar = 0;
    //! Group: its modelling sets (a list as ListCodec.h writes it).
    std::string strList;
    RowSet rows; //!< Group: its members' rows
    //! Other: the statements to run.
    std::function<void(Database&)> fnOther;
    void clear();
};

} // namespace docstore
