// A change of the document as the store writes it, copied from the
// stand-in's objects at the moment the host hands it over: a saved group
// (its members' figures and names as a few contiguous blocks) or a group's
// variable list. The copy is made on the host's thread; the writer thread
// encodes and writes from it while the host goes on. Private to the store.
#pragma once

#include "standin_host/StandIn.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace docstore {

//! Texts of an image, one after the other in one block.
struct TextBlock {
    struct Text {
        std::uint32_t nAt = 0;
        std::uint32_t nSize = 0;
    };
    std::wstring strChars;

    Text add(std::wstring_view str) {
        const Text text{static_cast<std::uint32_t>(strChars.size()), static_cast<std::uint32_t>(str.size())};
        strChars += str;
        return text;
    }
    std::wstring_view view(Text text) const { return std::wstring_view(strChars).substr(text.nAt, text.nSize); }
    void clear() { strChars.clear(); }
};

//! One saved group: its row, its members, and the objects its modelling sets
//! refer to, each once, in the order the document's rows take.
struct GroupImage {
    //! What every member row starts with.
    struct Member {
        TextBlock::Text name; //!< empty: no name
        unsigned nMember = 0; //!< 0: not a named member of the group
    };
    struct Triangle : Member {
        int nType = 0;
        bool bIncremental = false;
        double dMultiplier = 1.0;
        bool bOption = false;
        bool bShaped = false; //!< the triangle has a dimension set: the five below
        int nFirstYear = 0, nSamplingPeriod = 0, nLastOrigin = 0, nLastDevelopment = 0, nLastCalendar = 0;
        std::size_t nCellAt = 0, nCells = 0;    //!< in vecCells
        std::size_t nFilledAt = 0, nFilled = 0; //!< the record of filled cells in vecFilled; none: every cell
    };
    struct Values : Member {
        double dMultiplier = 1.0; //!< premiums only
        std::size_t nAt = 0, nCount = 0; //!< in vecValues
    };
    struct Set : Member {
        //! The rows referred to: triangle, linked triangle (vecTriangles),
        //! exposure (vecExposures), premiums (vecPremiums); -1: none.
        long nTriangle = -1, nLinked = -1, nExposure = -1, nPremiums = -1;
    };

    unsigned nID = 0;
    TextBlock::Text name;
    int nCurrencyID = 0, nFirstYear = 0, nSamplingPeriod = 0, nLastOrigin = 0, nLastDevelopment = 0,
        nLastCalendar = 0;
    std::vector<Triangle> vecTriangles;
    std::vector<Values> vecPremiums;
    std::vector<Values> vecExposures;
    std::vector<Set> vecSets;
    TextBlock texts;
    std::vector<zksysbase::DoubleCell> vecCells;
    std::vector<double> vecValues;
    std::vector<unsigned char> vecFilled;

    void clear();
};

//! Copies \p group into \p image (whose memory is reused).
//! \warning throws std::runtime_error for a group without id or dimensions, a
//! triangle whose rows its dimension set does not describe, or a record of
//! filled cells of another size than its triangle.
void captureGroup(const standin::Group& group, GroupImage& image);

//! Variable lists of groups, in the order they were set.
struct VariablesImage {
    struct Variable {
        TextBlock::Text name;
        bool bValues = false; //!< false: the variable has no values (not one empty value)
        TextBlock::Text text; //!< the values joined by backslashes
    };
    struct List {
        unsigned nGroupID = 0;
        std::size_t nFirst = 0, nCount = 0; //!< in vecVariables
    };
    std::vector<List> vecLists;
    std::vector<Variable> vecVariables;
    TextBlock texts;

    //! Adds the list \p vecVars of group \p nGroupID.
    void add(unsigned nGroupID, const std::vector<zkfoundation::TGVariable>& vecVars);
    void clear();
};

} // namespace docstore
