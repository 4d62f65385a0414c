// The development figures of one triangle as `show` prints them.
#include "tgimport/Development.h"
#include "tgimport/Ratios.h"

#include "reference/Vocabulary.h"
#include "tgimport/ShowTexts.h"
#include "tgimport/TextFormat.h"
#include "tgimport/TextTable.h"

#include <cmath>
#include <cstdio>

namespace tgimport {

namespace {

//! The industry group of the line and shape of group \p nID, and its name; 0 when
//! there is none or it is the group itself.
std::pair<unsigned, std::string> industryOf(docstore::DocumentStore& store, unsigned nID) {
    const std::vector<docstore::GroupSummary> vecGroups = store.groupSummaries(industryIndexVariables());
    const IndustryIndex index(vecGroups);
    for (const docstore::GroupSummary& group : vecGroups)
        if (group.nID == nID) {
            const unsigned nIndustry = index.find(group);
            if (nIndustry == 0 || nIndustry == nID)
                break;
            for (const docstore::GroupSummary& industry : vecGroups)
                if (industry.nID == nIndustry)
                    return {nIndustry, industry.strName};
        }
    return {0, std::string()};
}


} // namespace

void requireCumulative(const LoadedGroup& loaded, const docstore::TriangleView& triangle, const std::string& strGiven,
                       const std::string& strWhat) {
    if (triangle.bIncremental)
        throw RatiosError("the triangle '" + strGiven + "' of '" + loaded.group.strName + "' is " +
                          (ambest::isBalanceTriangle(triangle.strName) ? "a balance at each evaluation" : "incremental") +
                          "; " + strWhat + " need a cumulative triangle such as PL(C) or IL(C)");
}

TriangleFigures figuresOf(const LoadedGroup& loaded, const std::string& strTriangle) {
    const docstore::TriangleView& triangle = findTriangle(loaded, strTriangle);
    requireCumulative(loaded, triangle, strTriangle, "development figures");
    return triangleFigures(triangle);
}

std::string displayFactor(const std::optional<double>& d) {
    if (!d)
        return "-";
    return fixed(*d, 4);
}

namespace {

//! The industry's figures of the triangle \p strTriangle beside group \p nID's.
struct IndustryFigures {
    std::optional<TriangleFigures> figures; //!< none when the document has no such cumulative triangle
    std::string strName;                    //!< the industry group's name
};

//! The figures of the same triangle of the industry group of \p nID's line
//! and shape, when the document has them with as many developments as \p own.
IndustryFigures industryFigures(docstore::DocumentStore& store, unsigned nID, const std::string& strTriangle,
                                const TriangleFigures& own) {
    const std::pair<unsigned, std::string> industry = industryOf(store, nID);
    IndustryFigures result;
    result.strName = industry.second;
    if (!industry.first)
        return result;
    docstore::GroupView group;
    const docstore::TriangleView* pTriangle =
        store.loadGroupView(industry.first, group) ? memberTriangle(group, strTriangle) : nullptr;
    if (pTriangle && !pTriangle->bIncremental)
        result.figures = triangleFigures(*pTriangle);
    if (result.figures && result.figures->nDevelopments != own.nDevelopments)
        result.figures.reset();
    return result;
}

//! The headings of the factor tables: \p strLabel, then "1-2" to the last link.
std::vector<std::string> linkHeaders(const std::string& strLabel, int nLinks) {
    std::vector<std::string> vecHeader{strLabel};
    for (int j = 1; j <= nLinks; ++j)
        vecHeader.push_back(ageToAge(j));
    return vecHeader;
}

//! The factor triangle: a row per accident year.
std::string factorTable(const TriangleFigures& figures, TableFit& fit) {
    const development::DevelopmentFigures& dev = figures.figures;
    const int nLinks = static_cast<int>(dev.vecLinkRatios.size());
    TextTable factors(linkHeaders("Accident year", nLinks), std::vector<bool>(static_cast<std::size_t>(nLinks) + 1, true));
    for (std::size_t i = 0; i < dev.vecFactors.size(); ++i) {
        std::vector<std::string> vecRow{std::to_string(figures.nFirstYear + static_cast<int>(i))};
        for (const std::optional<double>& factor : dev.vecFactors[i])
            vecRow.push_back(displayFactor(factor));
        factors.add(vecRow);
    }
    return "\nAge-to-age factors (column j-k: development j to k)\n\n" + factors.str("", fit);
}

//! The averages and the factors to ultimate, the industry's under the company's.
std::string averagesTable(const TriangleFigures& figures, const IndustryFigures& industry, TableFit& fit) {
    const int nLinks = static_cast<int>(figures.figures.vecLinkRatios.size());
    std::vector<bool> vecRight(static_cast<std::size_t>(nLinks) + 1, true);
    vecRight[0] = false;
    TextTable averages(linkHeaders("Average", nLinks), vecRight);
    auto addRows = [&](const std::string& strIndent, const std::vector<development::LinkRatio>& vecLinks) {
        using Field = std::optional<double> development::LinkRatio::*;
        const std::pair<const char*, Field> aRows[] = {
            {"Volume-weighted", &development::LinkRatio::dVolumeWeighted},
            {"Simple average", &development::LinkRatio::dSimpleAverage},
            {"Volume-weighted, latest 3", &development::LinkRatio::dVolumeWeighted3},
            {"Volume-weighted, latest 5", &development::LinkRatio::dVolumeWeighted5},
        };
        for (const auto& [szLabel, pField] : aRows) {
            std::vector<std::string> vecRow{strIndent + szLabel};
            for (const development::LinkRatio& link : vecLinks)
                vecRow.push_back(displayFactor(link.*pField));
            averages.add(vecRow);
        }
        std::vector<std::string> vecToUltimate{strIndent + "To ultimate"};
        for (const development::LinkRatio& link : vecLinks)
            vecToUltimate.push_back(displayFactor(link.dToUltimate));
        averages.add(vecToUltimate);
    };
    addRows("", figures.figures.vecLinkRatios);
    if (industry.figures) {
        averages.add({"Industry (" + industry.strName + ")"});
        addRows("  ", industry.figures->figures.vecLinkRatios);
    }
    return "\n" + averages.str("", fit);
}

//! The chain ladder by accident year with its totals, and the same latest
//! figures developed with the industry's factors.
std::string chainLadderTable(const TriangleFigures& figures, const IndustryFigures& industry, TableFit& fit) {
    std::vector<std::string> vecHeader{"Accident year", "Dev.", "Latest", "To ultimate", "Ultimate", "Reserve"};
    development::ChainLadder industryLadder;
    if (industry.figures) {
        industryLadder = development::chainLadder(figures.vecRows, industry.figures->figures.vecLinkRatios);
        vecHeader.insert(vecHeader.end(), {"Industry to ultimate", "Industry ultimate", "Industry reserve"});
    }
    TextTable ladder(vecHeader, std::vector<bool>(vecHeader.size(), true));
    const development::ChainLadder& own = figures.figures.chainLadder;
    for (std::size_t i = 0; i < own.vecYears.size(); ++i) {
        const development::AccidentYear& year = own.vecYears[i];
        std::vector<std::string> vecRow{std::to_string(figures.nFirstYear + static_cast<int>(i)),
                                        std::to_string(year.nLatestDevelopment), displayValue(year.dLatest),
                                        displayFactor(year.dToUltimate), displayValue(year.dUltimate),
                                        displayValue(year.dReserve)};
        if (industry.figures) {
            const development::AccidentYear& other = industryLadder.vecYears[i];
            vecRow.insert(vecRow.end(), {displayFactor(other.dToUltimate), displayValue(other.dUltimate),
                                         displayValue(other.dReserve)});
        }
        ladder.add(vecRow);
    }
    std::vector<std::string> vecTotal{"Total", "", displayNumber(own.dTotalLatest), "",
                                      displayNumber(own.dTotalUltimate), displayNumber(own.dTotalReserve)};
    if (industry.figures)
        vecTotal.insert(vecTotal.end(),
                        {"", displayNumber(industryLadder.dTotalUltimate), displayNumber(industryLadder.dTotalReserve)});
    ladder.add(vecTotal);
    return "\nChain ladder (volume-weighted factors, no tail)\n\n" + ladder.str("", fit);
}

} // namespace

std::string ratiosReport(docstore::DocumentStore& store, const std::string& strGroup, const std::string& strGiven,
                         TableFit& fit) {
    const LoadedGroup loaded = loadByName(store, strGroup);
    // The industry's triangle is looked up by the name as the group has it.
    const std::string strTriangle = findTriangle(loaded, strGiven).strName;
    const TriangleFigures figures = figuresOf(loaded, strTriangle);
    const IndustryFigures industry = industryFigures(store, loaded.nID, strTriangle, figures);
    return triangleReport(store, loaded.nID, strTriangle, fit) + factorTable(figures, fit) +
           averagesTable(figures, industry, fit) + chainLadderTable(figures, industry, fit);
}

std::string triangleCsv(docstore::DocumentStore& store, const std::string& strGroup, const std::string& strTriangle,
                        bool bRatios) {
    const LoadedGroup loaded = loadByName(store, strGroup);
    std::string strOut = "accident_year";
    if (!bRatios) {
        // The cells as stored; blank fields outside the triangle's shape and
        // for the cells that no row filled.
        const TriangleFigures figures = triangleFigures(findTriangle(loaded, strTriangle));
        for (int j = 1; j <= figures.nDevelopments; ++j)
            strOut += "," + std::to_string(j);
        strOut += "\n";
        for (std::size_t i = 0; i < figures.vecRows.size(); ++i) {
            strOut += std::to_string(figures.nFirstYear + static_cast<int>(i));
            for (int j = 0; j < figures.nDevelopments; ++j)
                strOut += "," + (static_cast<std::size_t>(j) < figures.vecRows[i].size() &&
                                         !std::isnan(figures.vecRows[i][static_cast<std::size_t>(j)])
                                     ? formatNumber(figures.vecRows[i][static_cast<std::size_t>(j)])
                                     : std::string());
            strOut += "\n";
        }
        return strOut;
    }
    // The factors; column j is the factor from development j to j + 1.
    const TriangleFigures figures = figuresOf(loaded, strTriangle);
    const int nLinks = static_cast<int>(figures.figures.vecLinkRatios.size());
    for (int j = 1; j <= nLinks; ++j)
        strOut += "," + std::to_string(j);
    strOut += "\n";
    for (std::size_t i = 0; i < figures.figures.vecFactors.size(); ++i) {
        const auto& vecFactors = figures.figures.vecFactors[i];
        strOut += std::to_string(figures.nFirstYear + static_cast<int>(i));
        for (int j = 0; j < nLinks; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            strOut += "," + (k < vecFactors.size() && vecFactors[k] ? formatNumber(*vecFactors[k]) : std::string());
        }
        strOut += "\n";
    }
    return strOut;
}

} // namespace tgimport
