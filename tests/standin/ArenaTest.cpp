// The memory of the stand-in's groups: members that outlive their group,
// copies of their cells, and the reuse of a released group's memory.
#include "StandInTestSupport.h"

#include "standin_host/Arena.h"

using namespace standin_test;

namespace {

const std::vector<std::vector<double>> kRows = {{1, 2, 3}, {4, 5}, {6}};

//! A saved-looking group of \p nTriangles named triangles on \p pDims, each with the cells of kRows.
zkdata::ZkTriangleGroupSmPtr GroupOf(const zkfoundation::DimensionSetSmPtr& pDims, int nTriangles) {
    zkdata::ZkTriangleGroupSmPtr pGroup = zkdata::TriangleGroupFactory::CreateTriangleGroup(pDims, 7, 0);
    for (int k = 0; k < nTriangles; ++k) {
        zkdata::DataTriangleSmPtr pTriangle = zkdata::TriangleGroupMemberFactory::CreateTriangle(pDims);
        pTriangle->GetDataObject()->SetName(L"T" + std::to_wstring(k));
        EXPECT_TRUE(pTriangle->GetDataObject()->AttachToGroup(pGroup));
        pTriangle->SetData(TriangleOf(pDims, kRows));
        zkdata::PremiumsObjectSmPtr pPremiums = zkdata::TriangleGroupMemberFactory::CreatePremiums(pDims);
        pPremiums->GetDataObject()->SetName(L"P" + std::to_wstring(k));
        EXPECT_TRUE(pPremiums->GetDataObject()->AttachToGroup(pGroup));
        pPremiums->SetValues({1.5, 2.5, 3.5}, 0);
    }
    return pGroup;
}

// A member keeps its group's memory alive: its cells and values stay as they
// were after the group and every other member are gone, and after other
// groups took memory of their own.
TEST(ArenaTest, MembersOutlivingTheirGroupKeepTheirCells) {
    const zkfoundation::DimensionSetSmPtr pDims = Square(3);
    zkdata::DataTriangleSmPtr pTriangle;
    zkdata::PremiumsObjectSmPtr pPremiums;
    zkdata::DoubleTriangle copy;
    {
        zkdata::ZkTriangleGroupSmPtr pGroup = GroupOf(pDims, 3);
        pTriangle = pGroup->GetTriangle(L"T1");
        pPremiums = pGroup->GetPremiums(L"P2");
        copy = pGroup->GetTriangle(L"T0")->GetData();
    }
    for (int k = 0; k < 20; ++k)
        GroupOf(Square(20), 20);
    EXPECT_EQ(RowsOf(pTriangle->GetData()), kRows);
    EXPECT_EQ(pPremiums->GetValues(0), (std::vector<double>{1.5, 2.5, 3.5}));
    // A copy of a member's cells is the copy's own.
    EXPECT_EQ(RowsOf(copy), kRows);
    pTriangle->SetData(TriangleOf(pDims, {{7, 8, 9}, {10, 11}, {12}}));
    EXPECT_EQ(RowsOf(pTriangle->GetData()), (std::vector<std::vector<double>>{{7, 8, 9}, {10, 11}, {12}}));
}

// A reader loads a group, uses it and lets it go, one group after the other:
// the blocks stay as many as one group needs, whatever the number of groups.
TEST(ArenaTest, TheMemoryOfAReleasedGroupServesTheNext) {
    const zkfoundation::DimensionSetSmPtr pDims = Square(20);
    auto useOneGroup = [&] {
        zkdata::ZkTriangleGroupSmPtr pGroup = GroupOf(pDims, 30);
        EXPECT_EQ(RowsOf(pGroup->GetTriangle(L"T29")->GetData())[0][2], 3.0);
    };
    useOneGroup();
    useOneGroup();
    const std::size_t nAfterTwo = standin::ArenaPoolState().nBlockBytes;
    for (int k = 0; k < 200; ++k)
        useOneGroup();
    EXPECT_EQ(standin::ArenaPoolState().nBlockBytes, nAfterTwo);
}

// Groups that are kept take the blocks one after the other, without a slab's
// worth of unused room between a saved group and the next.
TEST(ArenaTest, SavedGroupsLieCloseTogether) {
    const standin::ManagerSmPtr pManager = standin::MakeManager();
    const zkfoundation::DimensionSetSmPtr pDims = Square(20);
    std::vector<zkdata::ZkTriangleGroupSmPtr> vecKept;
    std::size_t nHeld = 0;
    for (int k = 0; k < 50; ++k) {
        zkdata::ZkTriangleGroupSmPtr pGroup = GroupOf(pDims, 5);
        pGroup->GetDataObject()->SetName(L"G" + std::to_wstring(k));
        ASSERT_TRUE(pManager->AddTriangleGroup(pGroup));
        ASSERT_TRUE(pGroup->GetDataObject()->GetStore()->SaveChanges(0, 0));
        nHeld += dynamic_cast<standin::Group&>(*pGroup).GetArena()->bytesHeld();
        vecKept.push_back(pGroup);
    }
    // Five triangles of 155 cells of 9 bytes, and their objects: well under
    // the 32 KiB of a first slab each.
    EXPECT_LT(nHeld / vecKept.size(), std::size_t(16) << 10);
}

} // namespace
