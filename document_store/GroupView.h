// A group as the reading commands see it: plain records in UTF-8 with the
// cells, flags and filled record as arrays, read straight from the
// document's rows and blobs, checked as the loading of a group is (Reading.h),
// without the stand-in host's objects (which stay for the import and --update).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace docstore {

//! One triangle. Its shape is its own dimension set, else its group's; the
//! cells go row by row (accident year by accident year), each row from
//! development 1 (index 0) to its last.
struct TriangleView {
    unsigned nMember = 0; //!< its number in the group; 0: not a member (a modelling set refers to it)
    std::string strName;  //!< empty: none
    int nType = 0;
    bool bIncremental = false;
    double dMultiplier = 1.0;
    bool bOption = false;
    int nFirstYear = 0;
    int nLastOrigin = 0;
    int nLastDevelopment = 0;
    int nLastCalendar = 0;
    std::vector<double> vecValues;       //!< one a cell
    std::vector<unsigned char> vecFlags; //!< one a cell: 1 where the cell's flag is set
    //! Which cells a row of the data filled (bit k % 8 of byte k / 8); empty: every cell.
    std::vector<unsigned char> vecFilled;

    //! A member with a name: what the host lists as the group's triangles.
    bool isNamedMember() const { return nMember != 0 && !strName.empty(); }
    int originCount() const { return nLastOrigin + 1; }
    //! The cells of accident year \p nOrigin (from 0).
    int rowLength(int nOrigin) const {
        const int nLast = nLastCalendar - nOrigin < nLastDevelopment ? nLastCalendar - nOrigin : nLastDevelopment;
        return nLast + 1;
    }
    bool isFilled(std::size_t nCell) const {
        return nCell / 8 >= vecFilled.size() || ((vecFilled[nCell / 8] >> (nCell % 8)) & 1) != 0;
    }
};

//! Premiums (with their multiplier) or an exposure (multiplier 1): one value per accident year.
struct ValuesView {
    unsigned nMember = 0; //!< 0: not a member
    std::string strName;
    double dMultiplier = 1.0;
    std::vector<double> vecValues;

    bool isNamedMember() const { return nMember != 0 && !strName.empty(); }
};

//! A modelling set; each reference an index into its group's list, -1 for none.
struct SetView {
    unsigned nMember = 0;
    std::string strName;
    int nTriangle = -1;
    int nLinkedTriangle = -1;
    int nExposure = -1;
    int nPremiums = -1;

    bool isNamedMember() const { return nMember != 0 && !strName.empty(); }
};

struct VariableView {
    std::string strName;
    bool bHasValues = false; //!< false: a variable without values (its text empty)
    std::string strText;     //!< the values joined by backslashes ("60<LR<=65\62.50")
};

//! One group. Each list holds the members in the order they joined (their
//! member numbers), then the rows that are no member, which only modelling
//! sets refer to.
struct GroupView {
    unsigned nID = 0;
    std::string strName;
    int nCurrencyID = 0;
    int nFirstYear = 0;
    int nSamplingPeriod = 0;
    int nLastOrigin = 0;
    int nLastDevelopment = 0;
    int nLastCalendar = 0;
    std::vector<TriangleView> vecTriangles;
    std::vector<ValuesView> vecPremiums;
    std::vector<ValuesView> vecExposures;
    std::vector<SetView> vecSets;
    std::vector<VariableView> vecVariables;

    void clear() {
        vecTriangles.clear();
        vecPremiums.clear();
        vecExposures.clear();
        vecSets.clear();
        vecVariables.clear();
    }
};

} // namespace docstore
