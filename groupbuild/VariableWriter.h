// The triangle-group variables as the builder and the relative ratios write
// them: band labels and the get-or-replace of a variable in a list.
#pragma once

#include "host/DataModel.h"
#include "reference/UserLocale.h"
#include "reference/Vocabulary.h"

#include <string>
#include <vector>

namespace ambest {

//! Writes variables into the lists of one host document.
class VariableWriter {
public:
    //! \p manager must outlive the writer.
    //! \warning throws std::runtime_error when the user's locale is not installed.
    explicit VariableWriter(zkdata::ZkTriangleGroupMgrProt& manager);

    //! The band of \p dValue in the table of \p eKind: "LR<=0", "60<LR<=65",
    //! "LR>150" (above the last limit, or NaN). A limit belongs to the band it ends.
    //! The labels are made once for each band of a table and kept.
    //! \warning throws zksysbase::AssertionException for a kind without a table.
    const std::string& makeBandLabel(BandKind eKind, double dValue);
    //! The value text of a banded figure: its band label, a backslash, the
    //! figure with \p nDecimals decimals ("60<LR<=65\\62.50").
    std::string makeBandedValue(BandKind eKind, double dValue, int nDecimals);
    //! Registers \p strName with \p strValue (cut to 30 characters) as a
    //! variable node and puts it into \p vecVars: with \p bUpdate it replaces
    //! every entry of the same name (compared without case), else (or when
    //! there is none) it is appended. An empty value is passed over unless
    //! \p bUpdate and \p vecVars has the name (an update empties a variable
    //! but adds no empty one).
    //! \return false when the host refuses the node.
    bool AddTGVar(const std::wstring& strName, const std::string& strValue, std::vector<zkfoundation::TGVariable>& vecVars,
                  bool bUpdate);
    //! The variable AddTGVar makes of \p strName and a value that is not
    //! empty: \p strValue cut to 30 characters, split at its backslashes.
    static zkfoundation::TGVariable makeVariable(const std::wstring& strName, const std::string& strValue);

    //! The formatting streams of the values.
    NumberStreams& streams() { return m_streams; }

private:
    zkdata::ZkTriangleGroupMgrProt& m_manager;
    NumberStreams m_streams;
    //! The labels made so far: by kind, then by band (the last: above the last limit).
    std::vector<std::vector<std::string>> m_vecBandLabels;
};

} // namespace ambest
