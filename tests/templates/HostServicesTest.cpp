// Host services: exceptions, binary streams and currencies.
#include "host/DataModel.h"
#include "host/StreamObject.h"
#include "host/TorvaException.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(TorvaException, MessageIsTheExpressionAndDetailsNameThePlace) {
    const zksysbase::AssertionException e(0, "a != b", "triangle", 42, "$Revision: #1 $", "11.03");
    EXPECT_STREQ(e.what(), "a != b");
    std::ostringstream oss;
    e.getDetails(oss);
    const std::string strDetails = oss.str();
    for (const char* szPart : {"a != b", "triangle", "42", "$Revision: #1 $", "11.03"})
        EXPECT_NE(strDetails.find(szPart), std::string::npos) << szPart;
    const zksysbase::TorvaException& base = e;
    EXPECT_EQ(base.getLineNumber(), 42);
}

//! A stream object holding one of each stored kind.
class Record : public zksysbase::StreamObject {
public:
    void Save(zksysbase::SaveStream& stream) const override { stream << m_d << m_b << m_n; }
    bool Load(zksysbase::LoadStream& stream) override {
        stream >> m_d >> m_b >> m_n;
        return stream.good();
    }
    double m_d = 0.0;
    bool m_b = false;
    int m_n = 0;
};

TEST(Streams, DoubleBoolAndIntTakeEightOneAndFourBytes) {
    Record record;
    record.m_d = -2.5;
    record.m_b = true;
    record.m_n = -123456;
    const std::string strBytes = record.WriteToString();
    EXPECT_EQ(strBytes.size(), 13u);

    Record copy;
    ASSERT_TRUE(copy.ReadFromString(strBytes));
    EXPECT_EQ(copy.m_d, -2.5);
    EXPECT_TRUE(copy.m_b);
    EXPECT_EQ(copy.m_n, -123456);

    Record shortRead;
    EXPECT_FALSE(shortRead.ReadFromString(strBytes.substr(0, 12)));
}

TEST(Currencies, KnownCodesHaveIdsAndUnknownOnesMinusOne) {
    const zkfoundation::CurrencyDefs& defs = zkfoundation::GetCurrencyDefs();
    EXPECT_GE(defs.GetCurrencyID("USD"), 0);
    EXPECT_NE(defs.GetCurrencyID("EUR"), defs.GetCurrencyID("USD"));
    EXPECT_EQ(defs.GetCurrencyID("XYZ"), -1);
    EXPECT_EQ(defs.GetCurrencyID("usd"), -1);
}

} // namespace
