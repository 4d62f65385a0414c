// Reference-counted handles: counts through copies and assignments, and the
// rejection of half-set handles.
#include "AssertionCheck.h"
#include "standin_host/RefCounted.h"
#include "zksysbase/RefCounterProt.h"

#include <gtest/gtest.h>

namespace {

using templates_test::expectAssertion;
using zksysbase::RefCounterProt;
using zksysbase::SmartRefCountedConstPtr;
using zksysbase::SmartRefCountedPtr;

//! A counter that only counts; the test owns the object.
class CountingCounter final : public RefCounterProt {
public:
    void AddRef() override {
        ++m_nCount;
        ++m_nAddRefs;
    }
    void Release() override {
        --m_nCount;
        ++m_nReleases;
    }
    long GetRefCount() const override { return m_nCount; }
    int addRefs() const { return m_nAddRefs; }
    int releases() const { return m_nReleases; }

private:
    long m_nCount = 0;
    int m_nAddRefs = 0;
    int m_nReleases = 0;
};

struct Item {
    int nValue = 7;
};

typedef SmartRefCountedPtr<Item> ItemPtr;

//! A handle with freely chosen fields, to build the half-set handles that
//! the public constructor refuses.
class RawHandle : public ItemPtr {
public:
    RawHandle(Item* pObject, RefCounterProt* pRefCounter) {
        m_pObject = pObject;
        m_pRefCounter = pRefCounter;
    }
    //! Forgets the fields so that destruction releases nothing.
    void forget() {
        m_pObject = nullptr;
        m_pRefCounter = nullptr;
    }
};

class HandleTest : public ::testing::Test {
protected:
    Item m_itemA, m_itemB;
    CountingCounter m_counterA, m_counterB;
};

TEST_F(HandleTest, CopyAndDestructionAddAndReleaseOnce) {
    {
        ItemPtr p(&m_itemA, &m_counterA);
        EXPECT_EQ(m_counterA.GetRefCount(), 1);
        {
            ItemPtr q(p);
            SmartRefCountedConstPtr<Item> c(p);
            EXPECT_EQ(m_counterA.GetRefCount(), 3);
            EXPECT_EQ(c->nValue, 7);
            EXPECT_TRUE(q == p);
        }
        EXPECT_EQ(m_counterA.GetRefCount(), 1);
    }
    EXPECT_EQ(m_counterA.addRefs(), 3);
    EXPECT_EQ(m_counterA.releases(), 3);

    ItemPtr nullHandle;
    ItemPtr copyOfNull(nullHandle);
    EXPECT_TRUE(!copyOfNull);
}

TEST_F(HandleTest, AssignmentMovesExactlyOneReference) {
    enum Target { None, A, B };
    struct Case {
        const char* szName;
        Target lhs, rhs;       // object of the assigned-to handle and of the assigned one
        int nAddA, nRelA;      // AddRef / Release on A's counter by the assignment
        int nAddB, nRelB;      // the same on B's counter
    };
    const Case cases[] = {
        // name               lhs   rhs   addA relA addB relB
        {"set from other",    A,    B,    0,   1,   1,   0},
        {"set from null",     A,    None, 0,   1,   0,   0},
        {"null from set",     None, B,    0,   0,   1,   0},
        {"null from null",    None, None, 0,   0,   0,   0},
        {"same object",       A,    A,    0,   0,   0,   0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CountingCounter counterA, counterB;
        auto make = [&](Target t) {
            return t == A ? ItemPtr(&m_itemA, &counterA) : t == B ? ItemPtr(&m_itemB, &counterB) : ItemPtr();
        };
        ItemPtr lhs = make(c.lhs);
        ItemPtr rhs = make(c.rhs);
        const int nAddA = counterA.addRefs(), nRelA = counterA.releases();
        const int nAddB = counterB.addRefs(), nRelB = counterB.releases();
        lhs = rhs;
        EXPECT_EQ(counterA.addRefs() - nAddA, c.nAddA);
        EXPECT_EQ(counterA.releases() - nRelA, c.nRelA);
        EXPECT_EQ(counterB.addRefs() - nAddB, c.nAddB);
        EXPECT_EQ(counterB.releases() - nRelB, c.nRelB);
        EXPECT_EQ(lhs.get(), rhs.get());
        EXPECT_EQ(lhs.getRefCounter(), rhs.getRefCounter());
    }
}

TEST_F(HandleTest, SelfAssignmentChangesNoCount) {
    ItemPtr p(&m_itemA, &m_counterA);
    ItemPtr& alias = p;
    p = alias;
    EXPECT_EQ(m_counterA.addRefs(), 1);
    EXPECT_EQ(m_counterA.releases(), 0);
    EXPECT_EQ(p.get(), &m_itemA);
}

TEST_F(HandleTest, HalfSetHandleIsRejectedOnConstruction) {
    expectAssertion([&] { ItemPtr p(&m_itemA, nullptr); }, "pObject && pRefCounter", "RefCounterProt");
    expectAssertion([&] { ItemPtr p(nullptr, &m_counterA); }, "pObject && pRefCounter", "RefCounterProt");
    EXPECT_EQ(m_counterA.addRefs(), 0);
    EXPECT_EQ(m_counterA.releases(), 0);
}

TEST_F(HandleTest, HalfSetHandleIsRejectedOnAssignmentAndNothingChanges) {
    ItemPtr lhs(&m_itemA, &m_counterA);

    RawHandle objectOnly(&m_itemB, nullptr);
    expectAssertion([&] { lhs = objectOnly; }, "other.m_pObject && other.m_pRefCounter", "RefCounterProt");
    RawHandle counterOnly(nullptr, &m_counterB);
    expectAssertion([&] { lhs = counterOnly; }, "other.m_pObject && other.m_pRefCounter", "RefCounterProt");
    counterOnly.forget();

    EXPECT_EQ(lhs.get(), &m_itemA);
    EXPECT_EQ(lhs.getRefCounter(), &m_counterA);
    EXPECT_EQ(m_counterA.GetRefCount(), 1);
    EXPECT_EQ(m_counterB.addRefs(), 0);
}

TEST_F(HandleTest, OneObjectUnderTwoCountersIsRejected) {
    ItemPtr lhs(&m_itemA, &m_counterA);
    ItemPtr other(&m_itemA, &m_counterB);
    expectAssertion([&] { lhs = other; }, "other.m_pRefCounter == m_pRefCounter", "RefCounterProt");
    expectAssertion([&] { (void)(lhs == other); }, "m_pRefCounter == other.m_pRefCounter", "RefCounterProt");
    EXPECT_EQ(lhs.getRefCounter(), &m_counterA);
    EXPECT_EQ(m_counterA.GetRefCount(), 1);
    EXPECT_EQ(m_counterB.GetRefCount(), 1);

    ItemPtr third(&m_itemB, &m_counterB);
    EXPECT_FALSE(lhs == third);
}

TEST_F(HandleTest, MemberAccessOnNullThrowsButGetAndNullTestDoNot) {
    ItemPtr p;
    EXPECT_EQ(p.get(), nullptr);
    EXPECT_TRUE(!p);
    expectAssertion([&] { (void)p->nValue; }, "m_pObject != 0", "RefCounterProt");
    expectAssertion([&] { (void)(*p).nValue; }, "m_pObject != 0", "RefCounterProt");
}

//! A node that alone holds the next one.
struct Node {
    SmartRefCountedPtr<Node> pNext;
};

// Assigning a handle from a handle that lives inside the object it is about
// to let go of: the new reference must be taken before the old one is
// released, or the next node dies before it is reached.
TEST(HandleOwnership, AssignFromMemberOfTheReleasedObject) {
    SmartRefCountedPtr<Node> p = standin::MakeObject<Node>();
    p->pNext = standin::MakeObject<Node>();
    Node* pSecond = p->pNext.get();
    EXPECT_EQ(p->pNext.getRefCounter()->GetRefCount(), 1);

    p = p->pNext;

    EXPECT_EQ(p.get(), pSecond);
    EXPECT_EQ(p.getRefCounter()->GetRefCount(), 1);
    EXPECT_TRUE(!p->pNext);
}

} // namespace
