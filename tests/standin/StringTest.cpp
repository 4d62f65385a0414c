// The host's string services, triangle-group variables and the importer base.
#include "StandInTestSupport.h"

#include "host/TGImporter.h"
#include "host/ZkStringUtil.h"

using zksysbase::ZkStringUtil;
using zkfoundation::TGVariable;

namespace {

// Renders bytes as two hex digits and a space each, so "\xC3\xA9" becomes "C3 A9 " with a trailing
// space. The encoding tests use it to make failures readable when the text itself may not print.
std::string Hex(const std::string& str) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string strHex;
    // Taking each byte as unsigned keeps the table index in 0 to 15; where char is signed, a byte
    // such as E9 would be negative and its shift would index before the table.
    for (unsigned char c : str) {
        strHex += kDigits[c >> 4];
        strHex += kDigits[c & 15];
        strHex += ' ';
    }
    return strHex;
}

// The fallback works per byte, not per text: in C3 A9 E9 the first two bytes decode as one UTF-8
// character and only the stray E9 is read as 1252. After a rejected sequence just its first byte
// is consumed, so ED A0 80 gives three characters, the last being the euro sign that 80 stands for
// in 1252.
TEST(ZkStringUtilTest, NarrowTextIsUtf8OrElseWindows1252ByteByByte) {
    struct Case {
        std::string strIn;
        std::wstring strExpected;
    };
    const Case cases[] = {
        // bytes                          wide text
        {"Acme Ins Co", L"Acme Ins Co"},
        {"", L""},
        {"Caf\xC3\xA9", L"Caf\u00E9"},                   // UTF-8, two bytes
        {"\xE2\x82\xAC 5", L"\u20AC 5"},                  // UTF-8, three bytes
        {"\xF0\x9F\x98\x80", L"\U0001F600"},              // UTF-8, four bytes
        {"Caf\xE9", L"Caf\u00E9"},                        // 1252: E9 is e acute
        {"\x80", L"\u20AC"},                              // 1252: euro sign
        {"\x93quoted\x94", L"\u201Cquoted\u201D"},        // 1252: curly quotes
        {"\x8A\x9A\x9F", L"\u0160\u0161\u0178"},          // 1252: S, s caron; Y diaeresis
        {"\x81\x8D\x8F\x90\x9D", L"\u0081\u008D\u008F\u0090\u009D"}, // undefined in 1252: kept as controls
        {"\xC3", L"\u00C3"},                              // a lead byte without its trail
        {"\xC3(", L"\u00C3("},                            // trail byte out of range
        {"\xC0\xAF", L"\u00C0\u00AF"},                    // overlong form
        {"\xED\xA0\x80", L"\u00ED\u00A0\u20AC"},          // a surrogate
        {"\xF4\x90\x80\x80", L"\u00F4\u0090\u20AC\u20AC"}, // beyond U+10FFFF
        {"\xC3\xA9\xE9", L"\u00E9\u00E9"},                // valid and invalid in one text
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZkStringUtil::ConvertStringToWString(c.strIn), c.strExpected) << "bytes " << Hex(c.strIn);
}

// Checks the encoder's exact bytes first, then that the decoder of the previous test brings the
// same wide text back.
TEST(ZkStringUtilTest, WideTextIsEncodedAsUtf8) {
    struct Case {
        std::wstring strIn;
        std::string strExpected;
    };
    const Case cases[] = {
        {L"Total_99200_All_20x10", "Total_99200_All_20x10"},
        {L"Caf\u00E9", "Caf\xC3\xA9"},
        {L"\u20AC", "\xE2\x82\xAC"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::wstring(1, static_cast<wchar_t>(0xD800)), "\xEF\xBF\xBD"}, // not a character: U+FFFD
    };
    for (const Case& c : cases) {
        const std::string strOut = ZkStringUtil::ConvertWStringToString(c.strIn);
        EXPECT_EQ(Hex(strOut), Hex(c.strExpected));
        // The lone surrogate was replaced by U+FFFD on the way out, so decoding yields U+FFFD and
        // the round trip cannot hold for this case.
        if (c.strIn.size() == 1 && c.strIn[0] == 0xD800)
            continue;
        EXPECT_EQ(ZkStringUtil::ConvertStringToWString(strOut), c.strIn);
    }
}

TEST(ZkStringUtilTest, CaseInsensitiveEqualityComparesWholeStrings) {
    struct Case {
        std::wstring a, b;
        bool bEqual;
    };
    const Case cases[] = {
        {L"Loss Ratio", L"loss ratio", true},
        {L"Loss Ratio", L"LOSS RATIO", true},
        {L"Loss Ratio", L"Loss Ratios", false},
        {L"Loss Ratio", L"Loss", false},
        {L"Survival Ratio", L"Loss Ratio", false},
        {L"", L"", true},
    };
    // The classic locale maps the case of ASCII letters only, which is enough for these cases and
    // does not depend on the locales installed.
    const std::locale& loc = std::locale::classic();
    for (const Case& c : cases) {
        // Copying wide characters one by one into a narrow string is lossless here only because
        // each case is ASCII; a case with an accent would need a real conversion.
        const std::string a(c.a.begin(), c.a.end());
        const std::string b(c.b.begin(), c.b.end());
        EXPECT_EQ(ZkStringUtil::CaseInsensitiveEquality(c.a, c.b, -1, loc), c.bEqual) << a << " / " << b;
        EXPECT_EQ(ZkStringUtil::CaseInsensitiveEquality(a, b, -1, loc), c.bEqual) << a << " / " << b << " (narrow)";
    }
}

TEST(ZkStringUtilTest, CaseInsensitiveEqualityFollowsTheLocalesCaseMapping) {
    std::locale loc;
    try {
        // The constructor throws std::runtime_error when the system lacks the named locale, so the
        // test is skipped there instead of failing.
        loc = std::locale("en_US.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no en_US.UTF-8 locale here";
    }
    EXPECT_TRUE(ZkStringUtil::CaseInsensitiveEquality(std::wstring(L"\u00C9cole"), std::wstring(L"\u00E9COLE"), -1, loc));
    // Case mapping must not strip accents: E acute and plain E stay different letters.
    EXPECT_FALSE(ZkStringUtil::CaseInsensitiveEquality(std::wstring(L"\u00C9cole"), std::wstring(L"Ecole"), -1, loc));
}

// Empty parts are kept, so n backslashes give n + 1 values: "a\" yields "a" and an empty value,
// and empty text yields one empty value, not none.
TEST(TGVariableTest, TextIsSplitAtEveryBackslash) {
    struct Case {
        std::wstring strText;
        std::vector<std::wstring> vecValues;
    };
    const Case cases[] = {
        {L"Homeowners", {L"Homeowners"}},
        {L"60<LR<=65\\62.50", {L"60<LR<=65", L"62.50"}},
        {L"a\\b\\c", {L"a", L"b", L"c"}},
        {L"a\\", {L"a", L""}},
        {L"\\a", {L"", L"a"}},
        {L"", {L""}},
    };
    for (const Case& c : cases) {
        const TGVariable var(L"Loss Ratio", c.strText);
        EXPECT_EQ(var.GetValues(), c.vecValues) << std::string(c.strText.begin(), c.strText.end());
        // Joining the values must restore the text exactly, which works only because the split
        // drops no empty part.
        EXPECT_EQ(var.GetText(), c.strText);
    }
    EXPECT_EQ(TGVariable(L"x", std::vector<std::wstring>{L"a", L"b"}).GetText(), L"a\\b");
    // Equality must not depend on whether the variable was built from joined text or from a list.
    EXPECT_TRUE(TGVariable(L"x", L"a\\b") == TGVariable(L"x", std::vector<std::wstring>{L"a", L"b"}));
}

//! The least an importer must add to the base.
class MinimalImporter : public zkdata::TGImporter {
public:
    using TGImporter::TGImporter;
    std::string getFileFilter() const override { return ""; }
    bool isValidExtension(const char*) const override { return false; }
    // Returns the base's own member, so the reference stays valid as long as the importer does.
    const TGDescriptorSet& checkBatchFiles(const std::vector<std::string>&, std::string&) override {
        return m_setTGDescriptors;
    }
    int defaultQueryA(int) const override { return 0; }
    bool importBatch(const std::vector<std::wstring>&, const std::vector<std::wstring>&, std::vector<bool>&,
                     std::vector<unsigned>&, zksysbase::DualAborterSmPtr, std::wstring&, bool, bool, bool,
                     bool) override {
        return false;
    }
    int defaultQueryB(int) const override { return 0; }
    // This and the setter below open base members to the test, which has no other way here to see
    // the stored files or to give the log a name.
    const std::vector<std::string>& BatchFiles() const { return m_vecBatchFiles; }
    void SetLogFile(const std::wstring& str) { m_strLogFile = str; }
};

TEST(TGImporterTest, BaseKeepsTheManagerTheBatchFilesAndTheLogName) {
    standin::ManagerSmPtr pManager = standin::MakeManager();
    {
        MinimalImporter importer(pManager);
        // One reference is held by pManager and one by the importer.
        EXPECT_EQ(pManager.getRefCounter()->GetRefCount(), 2);
        importer.setBatchFiles({"a.csv", "b.csv"});
        EXPECT_EQ(importer.BatchFiles(), (std::vector<std::string>{"a.csv", "b.csv"}));
        EXPECT_EQ(importer.getLogFile(), L"");
        importer.SetLogFile(L"/tmp/log.txt");
        EXPECT_EQ(importer.getLogFile(), L"/tmp/log.txt");
        std::string strMessage;
        // importTriGroup is not overridden, so this runs the base's version, which must refuse and
        // explain itself through strMessage; the group passed is an empty pointer.
        EXPECT_FALSE(importer.importTriGroup("a.csv", "G", zkdata::ZkTriangleGroupSmPtr(), strMessage, false,
                                             false, false));
        EXPECT_EQ(strMessage,
                  "This importer does not support importing a single triangle group; import the files as a batch.");
    }
    // The inner block has destroyed the importer by now, so the count falling from 2 to 1 shows
    // that it released its reference.
    EXPECT_EQ(pManager.getRefCounter()->GetRefCount(), 1);
}

} // namespace
