// The catalogue of type codes against the stand-in host: lookup, creation,
// and the host refusing a creation.
#include "reference/TriangleTypes.h"
#include "standin_host/FaultPlan.h"
#include "standin_host/StandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

//! One catalogue registered with one document, with the text of its failure.
struct Registration {
    explicit Registration(standin::ManagerSmPtr pManager) : m_pManager(pManager) {}
    bool registerTriangleTypes() { return m_catalogue.registerTriangleTypes(*m_pManager, m_strErrorMessage); }

    standin::ManagerSmPtr m_pManager;
    ambest::TriangleTypeCatalogue m_catalogue;
    std::wstring m_strErrorMessage;
    const std::map<unsigned, ambest::TrTypeDetails>& m_mapTrTypeDetails = m_catalogue.details();
};

class TriangleTypesTest : public ::testing::Test {
protected:
    void SetUp() override { standin::FaultPlan::Instance().Reset(); }
    void TearDown() override { standin::FaultPlan::Instance().Reset(); }

    //! The host calls of the manager, without the ones before the test.
    std::vector<std::string> calls() const { return m_pManager->CallLog(); }

    standin::ManagerSmPtr m_pManager = standin::MakeManager();
};

std::vector<unsigned> codesOf(const std::map<unsigned, ambest::TrTypeDetails>& map) {
    std::vector<unsigned> vecCodes;
    for (const auto& entry : map)
        vecCodes.push_back(entry.first);
    return vecCodes;
}

TEST_F(TriangleTypesTest, NewHostGetsTheEightTypesAndTheMapSixteenCodes) {
    Registration importer(m_pManager);
    m_pManager->ClearCallLog();
    ASSERT_TRUE(importer.registerTriangleTypes());
    EXPECT_EQ(importer.m_strErrorMessage, L"");

    // The stand-in has "Paid losses" (id 1) built in; custom ids count from 100.
    const std::vector<std::string> vecExpectedCalls = {
        "GetTriangleTypeID(Paid losses)",
        "GetTriangleTypeID(Number of claims reported)",
        "CreateCustomTriangleType(Number of claims reported)",
        "GetTriangleTypeID(Ultimate Held)",
        "CreateCustomTriangleType(Ultimate Held)",
        "GetTriangleTypeID(Incurred but not reported losses)",
        "CreateCustomTriangleType(Incurred but not reported losses)",
        "GetTriangleTypeID(Number of claims closed with loss paym-s)",
        "CreateCustomTriangleType(Number of claims closed with loss paym-s)",
        "GetTriangleTypeID(Number of claims outstanding)",
        "CreateCustomTriangleType(Number of claims outstanding)",
        "GetTriangleTypeID(Premium earned direct and assumed)",
        "CreateCustomTriangleType(Premium earned direct and assumed)",
        "GetTriangleTypeID(Premium earned ceded)",
        "CreateCustomTriangleType(Premium earned ceded)",
        "GetTriangleTypeID(PRE)",
        "CreateCustomTriangleType(PRE)",
        "GetTriangleTypeID(Reserves Held)",
        "CreateCustomTriangleType(Reserves Held)",
    };
    EXPECT_EQ(calls(), vecExpectedCalls);

    // Claim counts are the only types made without the amount flag.
    struct HostType {
        const wchar_t* szName;
        bool bAmount;
    };
    const HostType hostTypes[] = {
        {L"Number of claims reported", false},       {L"Ultimate Held", true},
        {L"Incurred but not reported losses", true}, {L"Number of claims closed with loss paym-s", false},
        {L"Number of claims outstanding", false},    {L"Premium earned direct and assumed", true},
        {L"Premium earned ceded", true},             {L"PRE", true},
        {L"Reserves Held", true},
    };
    for (const HostType& hostType : hostTypes) {
        bool bFound = false;
        for (const standin::TriangleTypeInfo& info : m_pManager->TriangleTypes()) {
            if (info.strName != hostType.szName)
                continue;
            bFound = true;
            EXPECT_TRUE(info.bCustom);
            EXPECT_EQ(info.bAmount, hostType.bAmount) << info.nID;
        }
        EXPECT_TRUE(bFound);
    }

    EXPECT_EQ(codesOf(importer.m_mapTrTypeDetails),
              (std::vector<unsigned>{1, 3, 4, 6, 13, 15, 17, 19, 37, 38, 39, 40, 41, 42, 43, 44}));
    struct Entry {
        unsigned nCode;
        int nTypeID;
        const wchar_t* szName;
        bool bStoreIncremental;
        bool bDataIncremental;
    };
    const Entry entries[] = {
        // code  type id  name            store incr.  data incr.
        {38, 1, L"PL", false, false},
        {42, 100, L"NCR", true, false},
        {37, 101, L"Ultimate Held", false, false},
        {39, 102, L"Bulk & IBNR", true, true},
        {40, 103, L"NCC_LP", true, false},
        {41, 104, L"NCOS", true, true},
        {43, 105, L"Prem_DAA", true, false},
        {44, 106, L"Prem_Ceded", true, false},
        {3, -1, L"EP", true, true},
        {1, -1, L"EPG", true, true},
        {4, -4, L"Type4", false, false},
        {6, -6, L"Type6", false, false},
        {13, -13, L"Type13", true, true},
        {17, -17, L"Type17", true, true},
        {15, -15, L"Type15", true, true},
        {19, -19, L"Type19", true, true},
    };
    for (const Entry& entry : entries) {
        const ambest::TrTypeDetails& details = importer.m_mapTrTypeDetails.at(entry.nCode);
        EXPECT_EQ(details.nTypeID, entry.nTypeID) << entry.nCode;
        EXPECT_EQ(details.strName, entry.szName) << entry.nCode;
        EXPECT_EQ(details.bStoreIncremental, entry.bStoreIncremental) << entry.nCode;
        EXPECT_EQ(details.bDataIncremental, entry.bDataIncremental) << entry.nCode;
    }
}

TEST_F(TriangleTypesTest, HostWithTheTypesAlreadyCreatesNothing) {
    Registration first(m_pManager);
    ASSERT_TRUE(first.registerTriangleTypes());

    // A second importer, or a second batch, finds every type by name.
    Registration second(m_pManager);
    m_pManager->ClearCallLog();
    ASSERT_TRUE(second.registerTriangleTypes());
    for (const std::string& strCall : calls())
        EXPECT_EQ(strCall.rfind("GetTriangleTypeID(", 0), 0u) << strCall;
    EXPECT_EQ(calls().size(), 10u);
    ASSERT_TRUE(second.registerTriangleTypes());
    EXPECT_EQ(second.m_mapTrTypeDetails.size(), 16u);
    EXPECT_EQ(second.m_mapTrTypeDetails.at(44).nTypeID, 106);
    EXPECT_EQ(second.m_mapTrTypeDetails.at(38).nTypeID, 1);
}

TEST_F(TriangleTypesTest, RefusedCreationStopsWithTheCodesEnteredBefore) {
    Registration importer(m_pManager);
    // The fourth row ("Incurred but not reported losses") is the third type
    // the stand-in has to create, "Paid losses" being built in.
    standin::FaultPlan::Instance().FailAt("CreateCustomTriangleType", 3);
    m_pManager->ClearCallLog();
    EXPECT_FALSE(importer.registerTriangleTypes());
    EXPECT_EQ(importer.m_strErrorMessage, L"CreateCustomTriangleType() failed");
    EXPECT_EQ(codesOf(importer.m_mapTrTypeDetails), (std::vector<unsigned>{37, 38, 42}));
    EXPECT_EQ(calls().back(), "CreateCustomTriangleType(Incurred but not reported losses)");
    EXPECT_EQ(standin::FaultPlan::Instance().Calls("CreateCustomTriangleType"), 3);

    // The next registration starts from an empty map and goes through.
    ASSERT_TRUE(importer.registerTriangleTypes());
    EXPECT_EQ(importer.m_mapTrTypeDetails.size(), 16u);
}

TEST_F(TriangleTypesTest, RefusedDerivedTypesAreNotAFailure) {
    Registration importer(m_pManager);
    // Creations 8 and 9 are "PRE" and "Reserves Held".
    standin::FaultPlan::Instance().FailAt("CreateCustomTriangleType", 8);
    EXPECT_TRUE(importer.registerTriangleTypes());
    EXPECT_EQ(importer.m_strErrorMessage, L"");
    EXPECT_EQ(importer.m_mapTrTypeDetails.size(), 16u);
    EXPECT_EQ(m_pManager->GetTriangleTypeID(L"PRE"), -1);
    EXPECT_NE(m_pManager->GetTriangleTypeID(L"Reserves Held"), -1);
}

} // namespace
