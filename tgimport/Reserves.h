// The reserves of a group's cumulative loss triangle by the methods that
// `show --method`, the export's reserves.csv and the report set side by side:
// chain ladder, Mack, Bornhuetter-Ferguson, Cape Cod and Benktander, with the
// averages and the tail the user chose.
#pragma once

#include "development/Reserving.h"
#include "development/Tail.h"
#include "document_store/DocumentStore.h"
#include "tgimport/Development.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tgimport {

//! A reserving method, as `--method` names it.
enum class Method { ChainLadder, Mack, BornhuetterFerguson, CapeCod, Benktander };

//! Every method, in the order of the tables.
const std::vector<Method>& allMethods();
//! The name `--method` and the export use: "chain-ladder", "mack", "bf", "cape-cod", "benktander".
const char* methodName(Method eMethod);
//! The heading tables show: "Chain ladder", "Mack", "Bornhuetter-Ferguson", "Cape Cod", "Benktander".
const char* methodTitle(Method eMethod);
//! True for the methods that need earned premiums: Bornhuetter-Ferguson, Cape Cod, Benktander.
bool isPremiumMethod(Method eMethod);
//! The method named \p strName; empty when no method has that name.
std::optional<Method> methodNamed(const std::string& strName);

//! Which factors develop the triangle (`--averages`).
enum class FactorChoice { All, Latest3, Latest5, Industry };
//! The choice named \p strName ("all", "latest-3", "latest-5", "industry"); empty for another.
std::optional<FactorChoice> factorChoiceNamed(const std::string& strName);
//! The tail named \p strName: "exponential", "inverse-power" or a factor
//! (a number of 1 or more, such as 1.05); empty for another text.
std::optional<development::TailChoice> tailNamed(const std::string& strName);

//! What the methods of one triangle use.
struct ReserveOptions {
    std::vector<Method> vecMethods = {Method::ChainLadder};
    development::TailChoice tail;
    //! The expected loss ratio of Bornhuetter-Ferguson and Benktander; without
    //! it the industry's chain-ladder loss ratio, or else the Cape Cod ratio.
    std::optional<double> dExpectedLossRatio;
    FactorChoice eFactors = FactorChoice::All;
};

//! The reserves of one method.
struct MethodReserves {
    Method eMethod = Method::ChainLadder;
    development::Reserves reserves;
};

//! The reserves of one triangle by each method asked for, in the order asked.
struct TriangleReserves {
    //! The tail factor applied (1 without a tail); empty when the chosen curve
    //! could not be fitted, and then every ultimate is empty too.
    std::optional<double> dTail;
    //! Where the expected loss ratio came from: "given", "industry" or "Cape Cod".
    std::string strLossRatioSource;
    std::vector<MethodReserves> vecMethods;
    //! Why figures are missing, one sentence each, for the reader of a table.
    std::vector<std::string> vecNotes;
};

//! The industry's side of a triangle: the industry aggregate's figures of the
//! same triangle and its earned premiums.
struct IndustrySide {
    const TriangleFigures* pFigures = nullptr;
    development::Premiums premiums;
    std::string strGroup;   //!< the industry group's name (UTF-8)
};

//! The industry aggregates ("99200") of a document, each loaded once, when a
//! group of its line and shape first asks for it.
class IndustrySides {
public:
    //! Reads the list of \p store's groups. \warning throws docstore::StoreError.
    explicit IndustrySides(docstore::DocumentStore& store);
    //! The same with the list \p vecGroups already read from \p store.
    IndustrySides(docstore::DocumentStore& store, const std::vector<docstore::GroupSummary>& vecGroups);
    IndustrySides(const IndustrySides&) = delete;
    IndustrySides& operator=(const IndustrySides&) = delete;
    //! The industry's side of the triangle \p strTriangle of group \p nID (the
    //! industry group's own for the industry group itself); null when the
    //! document has no industry group of its line and shape or that group
    //! has no such cumulative triangle. The pointer lives as long as this.
    const IndustrySide* find(unsigned nID, const std::string& strTriangle);

private:
    struct Loaded {
        std::vector<TriangleFigures> vecFigures;
        std::vector<IndustrySide> vecSides;   //!< one for each of vecFigures
    };
    docstore::DocumentStore& m_store;
    std::map<unsigned, unsigned> m_mapIndustryOf;   //!< group id -> its industry group's id
    std::map<unsigned, Loaded> m_mapLoaded;
};

//! The earned premiums ("EP") of \p group by accident year; empty when it has none.
development::Premiums earnedPremiums(const docstore::GroupView& group);

//! The reserves of \p figures by the methods of \p options, with the premiums
//! \p premiums of its group and the industry's side \p pIndustry (null when the
//! document has no industry group of its line and shape).
TriangleReserves triangleReserves(const TriangleFigures& figures, const development::Premiums& premiums,
                                  const IndustrySide* pIndustry, const ReserveOptions& options);

//! The options of the export and the report: every method, the triangle's
//! own volume-weighted factors, no tail, the default expected loss ratio.
ReserveOptions allMethodsOptions();

//! The reserves of every cumulative loss triangle of \p group by \p options,
//! in the order of lossTriangleFigures.
std::vector<std::pair<TriangleFigures, TriangleReserves>> groupReserves(const docstore::GroupView& group,
                                                                        IndustrySides& industry,
                                                                        const ReserveOptions& options);

} // namespace tgimport
