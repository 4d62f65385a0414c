// gen_schedule_p: writes a synthetic Schedule P file set in the importer's
// input format: "General Info.csv" and K data files of one row per figure.
//
//   gen_schedule_p --out DIR (--size small|10pct|full | --companies N) [--files K] [--seed S]
//
// The figures are made up but shaped like real ones: cumulative paid losses
// grow toward an ultimate, IBNR falls with age, premiums are in thousands,
// counts are integers, and a few cells are negative or zero. The same seed
// gives the same bytes on every run (the random source is our own, not the
// standard library's implementation-defined distributions).
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kFirstYear = 1994;
constexpr int kYears = 20;   // accident years 1994 to 2013
constexpr int kDevs = 10;    // development 0 to 9
constexpr double kPi = 3.14159265358979323846;
const char* const kIndustryNumber = "99200";

// -- random source -----------------------------------------------------------

//! splitmix64 with Box-Muller normals: fixed arithmetic, so a seed means the
//! same figures on every platform and standard library.
class Random {
public:
    explicit Random(std::uint64_t nSeed) : m_nState(nSeed) {}

    std::uint64_t next() {
        std::uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    //! Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double dLo, double dHi) { return dLo + (dHi - dLo) * uniform(); }
    //! Uniform integer in [0, n).
    int below(int n) { return static_cast<int>(uniform() * n); }
    bool chance(double dProbability) { return uniform() < dProbability; }
    //! Standard normal.
    double normal() {
        if (m_bHaveSpare) {
            m_bHaveSpare = false;
            return m_dSpare;
        }
        double u1 = uniform();
        const double u2 = uniform();
        if (u1 < 1e-300) u1 = 1e-300;
        const double r = std::sqrt(-2.0 * std::log(u1));
        m_dSpare = r * std::sin(2.0 * kPi * u2);
        m_bHaveSpare = true;
        return r * std::cos(2.0 * kPi * u2);
    }
    double lognormal(double dSigma) { return std::exp(dSigma * normal()); }

private:
    std::uint64_t m_nState;
    double m_dSpare = 0.0;
    bool m_bHaveSpare = false;
};

//! A seed for a sub-stream: the same (seed, a, b) always gives the same stream,
//! whatever was drawn before.
std::uint64_t mixSeed(std::uint64_t nSeed, std::uint64_t a, std::uint64_t b = 0) {
    Random r(nSeed ^ (a * 0xD1B54A32D192ED03ull) ^ (b * 0x8CB92BA72F3D8DD7ull));
    r.next();
    return r.next();
}

// -- reference tables ---------------------------------------------------------

//! A line of business and the shape of its figures.
struct LineInfo {
    int nOrdinal;
    double dPopularity;  //!< weight when lines are drawn for a company
    double dPaidTheta;   //!< development years to pay about 60% of ultimate
    double dLossRatio;   //!< expected ultimate over net earned premium
    double dSeverity;    //!< thousands per claim in 1994
};

const LineInfo kLines[] = {
    // ordinal popularity theta  loss ratio severity
    {1, 10.0, 0.8, 0.66, 6.0},     // homeowners: short tail
    {2, 14.0, 1.4, 0.71, 9.0},     // private passenger auto liability
    {3, 11.0, 1.9, 0.68, 14.0},    // commercial auto liability
    {4, 12.0, 2.8, 0.73, 11.0},    // workers compensation
    {5, 11.0, 1.8, 0.60, 18.0},    // commercial multi-peril
    {6, 2.0, 4.2, 0.82, 140.0},    // medical malpractice occurrence
    {7, 3.0, 3.6, 0.76, 110.0},    // medical malpractice claims made
    {8, 4.0, 1.0, 0.55, 22.0},     // special liability
    {9, 10.0, 4.0, 0.65, 38.0},    // other liability occurrence
    {10, 4.0, 3.0, 0.62, 33.0},    // other liability claims made
    {15, 1.5, 2.0, 0.61, 28.0},    // international
    {16, 2.0, 1.5, 0.66, 45.0},    // reinsurance A
    {17, 2.0, 4.0, 0.76, 75.0},    // reinsurance B
    {18, 1.0, 3.0, 0.71, 55.0},    // reinsurance C
    {19, 3.0, 5.0, 0.70, 60.0},    // products liability occurrence
    {20, 1.0, 4.0, 0.64, 50.0},    // products liability claims made
    {23, 5.0, 2.4, 0.68, 14.0},    // all lines combined
};
constexpr int kLineCount = static_cast<int>(sizeof(kLines) / sizeof(kLines[0]));

//! How many lines a company writes: mostly few, some many (mean about 3.85).
const double kLinesPerCompanyWeight[10] = {22, 18, 14, 11, 9, 8, 6, 5, 4, 3};

//! Type codes in the order a block writes them; the gross components only for
//! companies that report gross figures, the single-valued codes last.
enum CodeIndex {
    kPaid, kReported, kHeld, kIbnr, kClosedPaid, kOutstanding, kPremDirect, kPremCeded,
    kGrossPaid, kGrossPaidDcc, kGrossCase, kGrossIbnr, kGrossCaseDcc, kGrossIbnrDcc,
    kEP, kEPG, kCodeCount
};
const int kTypeCode[kCodeCount] = {38, 42, 37, 39, 40, 41, 43, 44, 4, 6, 13, 15, 17, 19, 3, 1};
bool isGross(int k) { return k >= kGrossPaid && k <= kGrossIbnrDcc; }
bool isSingleValued(int k) { return k == kEP || k == kEPG; }

const char* const kPlaces[] = {
    "Acadia", "Allegheny", "Atlantic", "Badger", "Bay State", "Blue Ridge", "Cascade", "Centennial",
    "Chesapeake", "Colonial", "Commonwealth", "Continental", "Cumberland", "Delta", "Empire", "Frontier",
    "Granite State", "Great Lakes", "Gulf Coast", "Heartland", "Hoosier", "Keystone", "Lakeshore",
    "Liberty Bell", "Lone Star", "Midland", "Mountain West", "North Star", "Northern Plains", "Ohio Valley",
    "Old Dominion", "Pacific", "Palmetto", "Patriot", "Piedmont", "Pinnacle", "Prairie", "Red River",
    "Sierra", "Sooner", "Southern", "Summit", "Sunbelt", "Tidewater", "Tri-County", "Union", "Valley Forge",
    "Western Reserve", "Yankee", "Evergreen", "Magnolia", "Bluegrass", "High Desert", "Iron Range",
};
const char* const kSurnames[] = {
    "Smith", "Jones", "Harper", "Whitfield", "Carver", "Donnelly", "Ellison", "Fairbanks", "Gallagher",
    "Hollis", "Kendall", "Lancaster", "Merriweather", "Northrup", "Osgood", "Pemberton", "Quimby",
    "Radcliffe", "Sterling", "Thornton", "Vance", "Whitmore", "Abernathy", "Brennan", "Castellano",
};
const char* const kTrades[] = {
    "Mutual", "Farmers", "Merchants", "Manufacturers", "Physicians", "Contractors", "Truckers", "Educators",
    "Grain Dealers", "Lumbermens", "Hospital", "Dentists", "Builders", "Shippers", "Retailers", "Agricultural",
    "Professional", "Employers", "Guaranty", "Security", "Fidelity", "General", "National", "American",
    "Standard", "Citizens", "Pioneer", "Heritage",
};
const char* const kKinds[] = {
    "Ins Co", "Insurance Company", "Cas Co", "Casualty Co", "Fire Ins Co", "Fire & Marine Ins Co",
    "Indemnity Co", "Assurance Co", "Mutual Ins Co", "Reciprocal Exchange", "Underwriters Ins Co",
    "Risk Retention Grp", "Ins Co Of Amer", "Specialty Ins Co", "Surety Co", "Insurance Companies",
    "Property & Casualty Ins Co", "General Ins Co",
};
const char* const kStates[] = {"AL", "AZ", "CA", "CO", "CT", "FL", "GA", "IA", "IL", "IN", "KS", "KY", "MA",
                               "MD", "MI", "MN", "MO", "NC", "NE", "NJ", "NY", "OH", "OK", "PA", "SC", "TN",
                               "TX", "VA", "WA", "WI"};
const char* const kCities[] = {"Hartford, CT", "Columbus, OH", "Des Moines, IA", "Dallas, TX", "Omaha, NE",
                               "Madison, WI", "Indianapolis, IN", "Boston, MA", "Philadelphia, PA",
                               "Richmond, VA", "Atlanta, GA", "Chicago, IL", "Minneapolis, MN",
                               "Nashville, TN", "Seattle, WA", "Phoenix, AZ", "Denver, CO", "Kansas City, MO"};
const char* const kOrganisations[] = {"Stock", "Mutual", "Reciprocal", "Risk Retention Group", "Lloyds"};
const char* const kDistributions[] = {"Independent Agency", "Direct", "Exclusive Agency", "Broker",
                                      "Direct Response", "Managing General Agent"};

template <size_t N>
const char* pick(Random& rng, const char* const (&arr)[N]) {
    return arr[rng.below(static_cast<int>(N))];
}

// -- companies ----------------------------------------------------------------

//! Column names of "General Info.csv", in order.
const char* const kDirectoryHeader[19] = {
    "Company Number", "Company Name", "Single Entity", "Lines in Data Set", "Data Source",
    "Original Accident Years", "State of Domicile", "Group Name", "Size Class", "Organization Type",
    "Distribution", "Year Established", "Home Office City", "Policyholder Surplus",
    "Direct Premiums Written Last Year (thousands)", "Reinsurance Ceded Share", "Attribute 17",
    "Attribute 18", "Attribute 19"};

struct Company {
    std::string strNumber;
    std::string strName;
    bool bSingle = true;
    bool bGross = false;                   //!< reports the gross components
    std::vector<int> vecLines;             //!< indexes into kLines, ascending ordinal
    std::vector<double> vecLineShare;      //!< premium share of each line
    double dPremium = 0.0;                 //!< direct premium of 2013, thousands
    std::vector<std::string> vecAttributes;  //!< columns 7 to 19; empty = empty cell
    std::uint64_t nSeed = 0;
};

std::string makeCompanyName(Random& rng, bool bSingle) {
    std::string strName;
    const double u = rng.uniform();
    if (u < 0.15) {
        // Partnership style, with a comma inside the quoted cell.
        const char* a = pick(rng, kSurnames);
        const char* b = pick(rng, kSurnames);
        strName = std::string(a) + ", " + b + " & Co " + pick(rng, kKinds);
    } else if (u < 0.55) {
        strName = std::string(pick(rng, kPlaces)) + " " + pick(rng, kTrades) + " " + pick(rng, kKinds);
    } else if (u < 0.8) {
        strName = std::string(pick(rng, kPlaces)) + " " + pick(rng, kKinds);
    } else {
        strName = std::string(pick(rng, kTrades)) + " " + pick(rng, kKinds) + " of " + pick(rng, kStates);
    }
    if (!bSingle) strName += " Grp";
    return strName;
}

std::string formatInt(long long n) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, res.ptr);
}

std::vector<Company> makeCompanies(int nCompanies, std::uint64_t nSeed) {
    Random rng(mixSeed(nSeed, 1));
    std::vector<Company> vecCompanies(static_cast<size_t>(nCompanies));

    // Ascending company numbers from 100 to 98999, below the industry's 99200:
    // selection sampling keeps each number with the chance that leaves exactly
    // as many as are still needed.
    {
        const long long nLow = 100, nHigh = 98999;
        size_t nChosen = 0;
        for (long long n = nLow; n <= nHigh && nChosen < vecCompanies.size(); ++n) {
            const double dNeeded = static_cast<double>(vecCompanies.size() - nChosen);
            if (rng.uniform() * static_cast<double>(nHigh - n + 1) < dNeeded)
                vecCompanies[nChosen++].strNumber = formatInt(n);
        }
    }

    double dLineWeightTotal = 0.0;
    for (const LineInfo& li : kLines) dLineWeightTotal += li.dPopularity;

    for (size_t i = 0; i < vecCompanies.size(); ++i) {
        Company& c = vecCompanies[i];
        c.nSeed = mixSeed(nSeed, 2, i);
        c.bSingle = !rng.chance(0.3);
        c.bGross = rng.chance(0.5);
        c.strName = makeCompanyName(rng, c.bSingle);
        c.dPremium = std::exp(10.0 + 1.6 * rng.normal());  // median about 22 million dollars

        // Lines: a count from the skewed weights, then distinct lines by popularity.
        double dTotal = 0.0;
        for (double w : kLinesPerCompanyWeight) dTotal += w;
        double dDraw = rng.uniform() * dTotal;
        int nLines = 1;
        for (int k = 0; k < 10; ++k) {
            dDraw -= kLinesPerCompanyWeight[k];
            if (dDraw < 0) {
                nLines = k + 1;
                break;
            }
        }
        std::vector<bool> vecTaken(kLineCount, false);
        double dLeft = dLineWeightTotal;
        for (int k = 0; k < nLines; ++k) {
            double d = rng.uniform() * dLeft;
            int nChosen = -1;
            for (int j = 0; j < kLineCount; ++j) {
                if (vecTaken[j]) continue;
                nChosen = j;
                d -= kLines[j].dPopularity;
                if (d < 0) break;
            }
            vecTaken[nChosen] = true;
            dLeft -= kLines[nChosen].dPopularity;
        }
        double dShareTotal = 0.0;
        for (int j = 0; j < kLineCount; ++j) {
            if (!vecTaken[j]) continue;
            c.vecLines.push_back(j);
            c.vecLineShare.push_back(-std::log(1.0 - rng.uniform()));  // Dirichlet(1) by normalised exponentials
            dShareTotal += c.vecLineShare.back();
        }
        for (double& d : c.vecLineShare) d /= dShareTotal;

        // Directory attributes, columns 7 to 19; some companies leave the later ones empty.
        c.vecAttributes.assign(13, std::string());
        c.vecAttributes[0] = pick(rng, kStates);
        if (!c.bSingle || rng.chance(0.35)) {
            const char* a = pick(rng, kSurnames);
            c.vecAttributes[1] = rng.chance(0.4) ? std::string(a) + ", " + pick(rng, kSurnames) + " & Co Grp"
                                                 : std::string(pick(rng, kPlaces)) + " Grp";
        }
        c.vecAttributes[2] = c.dPremium < 10000 ? "Small" : c.dPremium < 100000 ? "Medium"
                           : c.dPremium < 1000000 ? "Large" : "Very Large";
        c.vecAttributes[3] = pick(rng, kOrganisations);
        c.vecAttributes[4] = pick(rng, kDistributions);
        const int nFilled = rng.chance(0.25) ? 5 : 10;  // attributes 7 to 11 always, else up to 16
        if (nFilled > 5) {
            c.vecAttributes[5] = formatInt(1850 + rng.below(160));
            c.vecAttributes[6] = pick(rng, kCities);
            c.vecAttributes[7] = formatInt(static_cast<long long>(c.dPremium * rng.uniform(0.4, 1.6)));
            c.vecAttributes[8] = formatInt(static_cast<long long>(c.dPremium * rng.uniform(0.9, 1.1)));
            char buf[16];
            std::snprintf(buf, sizeof buf, "%.1f%%", rng.uniform(0.0, 45.0));
            c.vecAttributes[9] = buf;
        }
    }
    return vecCompanies;
}

// -- figures ------------------------------------------------------------------

//! The figures of one block: every code by origin and development.
struct BlockFigures {
    long long value[kCodeCount][kYears][kDevs];
};

//! Share of the ultimate reached after development d (0-based).
double developed(double dTheta, int d) { return 1.0 - std::exp(-std::pow((d + 1) / dTheta, 1.3)); }

long long roundToThousands(double d) { return std::llround(d); }

//! The underwriting cycle of a line: one factor per accident year, shared by
//! every company of the set.
struct MarketCycle {
    double factor[kLineCount][kYears];
    explicit MarketCycle(std::uint64_t nSeed) {
        Random rng(mixSeed(nSeed, 3));
        for (int l = 0; l < kLineCount; ++l) {
            const double dPhase = rng.uniform(0.0, 2.0 * kPi);
            for (int y = 0; y < kYears; ++y)
                factor[l][y] = (1.0 + 0.12 * std::sin(y * 2.0 * kPi / 9.0 + dPhase)) * std::exp(0.03 * rng.normal());
        }
    }
};

void makeBlock(const Company& c, size_t nLineSlot, const MarketCycle& cycle, BlockFigures& fig) {
    std::memset(&fig, 0, sizeof fig);
    const int nLineIndex = c.vecLines[nLineSlot];
    const LineInfo& li = kLines[nLineIndex];
    Random rng(mixSeed(c.nSeed, static_cast<std::uint64_t>(li.nOrdinal)));

    // Step 1: the block's profile.
    const double dPremium2013 = c.dPremium * c.vecLineShare[nLineSlot];
    const int nStart = rng.chance(0.15) ? 1 + rng.below(12) : 0;     // line started writing later
    const int nStop = rng.chance(0.05) ? 10 + rng.below(9) : kYears;  // line went into run-off
    const double dGrowth = 0.03 + 0.04 * rng.normal();
    const double dCededShare = rng.chance(0.2) ? 0.0 : rng.uniform(0.03, 0.5);
    const double dLossRatio = li.dLossRatio * rng.lognormal(0.12);
    const double dTheta = li.dPaidTheta * rng.lognormal(0.15);
    const double dDcc = rng.uniform(0.05, 0.2);
    const bool bNoPaid = rng.chance(0.004);  // nothing paid, as a fronting or fully ceded book shows

    for (int y = 0; y < kYears; ++y) {
        if (y < nStart || y >= nStop) continue;  // no business: zeros throughout
        const int nLastDev = std::min(kDevs - 1, kYears - 1 - y);

        // Step 2: premiums of the accident year.
        const double dDirect = dPremium2013 * std::exp(-dGrowth * (kYears - 1 - y)) * rng.lognormal(0.06);
        const double dCeded = dDirect * dCededShare * rng.lognormal(0.05);
        double dNet = dDirect - dCeded;
        if (rng.chance(0.02)) dNet += dDirect * 0.01 * rng.normal();  // net is not always direct less ceded
        const long long nDirect = roundToThousands(dDirect);
        const long long nCeded = roundToThousands(dCeded);
        fig.value[kEP][y][0] = roundToThousands(dNet);
        fig.value[kEPG][y][0] = nDirect;
        const double dGross = dNet > 1.0 ? dDirect / dNet : 1.0;

        // Step 3: the ultimate, its claims and the reserve bias of the year.
        const double dUltimate = dNet * dLossRatio * cycle.factor[nLineIndex][y] * rng.lognormal(0.1);
        const double dSeverity = li.dSeverity * std::pow(1.04, y) * rng.lognormal(0.1);
        const double dClaims = dUltimate / dSeverity;
        const double dBias = 0.03 + 0.08 * rng.normal();

        // Step 4: development to the last evaluation at 2013.
        double dPaid = 0.0;
        for (int d = 0; d <= nLastDev; ++d) {
            double dIncrement = dUltimate * (developed(dTheta, d) - (d ? developed(dTheta, d - 1) : 0.0)) *
                                rng.lognormal(0.15);
            if (d > 0 && rng.chance(0.01)) dIncrement = -dUltimate * 0.01 * rng.uniform();  // salvage exceeds payments
            dPaid += dIncrement;
            const double dReported = developed(dTheta * 0.45, d);
            double dIbnr = dUltimate * (1.0 - dReported) * rng.lognormal(0.2);
            if (d >= 4 && rng.chance(0.02)) dIbnr = -dUltimate * 0.005 * rng.uniform();
            const double dHeld = std::max(dPaid, dUltimate * (1.0 + dBias * std::exp(-0.5 * d)) +
                                                     0.01 * dUltimate * rng.normal());
            const double dCase = std::max(0.0, dUltimate * (dReported - developed(dTheta, d)));

            const long long nPaid = bNoPaid ? 0 : roundToThousands(dPaid);
            fig.value[kPaid][y][d] = nPaid;
            fig.value[kHeld][y][d] = roundToThousands(dHeld);
            fig.value[kIbnr][y][d] = roundToThousands(dIbnr);
            fig.value[kPremDirect][y][d] = nDirect;
            fig.value[kPremCeded][y][d] = nCeded;

            const long long nReported = std::llround(dClaims * developed(dTheta * 0.3, d));
            const long long nClosedPaid =
                bNoPaid ? 0 : std::min(nReported, std::llround(dClaims * 0.65 * developed(dTheta * 0.8, d)));
            const long long nClosedNil = std::llround(dClaims * 0.3 * developed(dTheta * 0.5, d));
            fig.value[kReported][y][d] = nReported;
            fig.value[kClosedPaid][y][d] = nClosedPaid;
            fig.value[kOutstanding][y][d] = std::max(0LL, nReported - nClosedPaid - nClosedNil);

            if (c.bGross) {
                const double dGrossPaid = bNoPaid ? 0.0 : dPaid * dGross * rng.lognormal(0.02);
                fig.value[kGrossPaid][y][d] = roundToThousands(dGrossPaid);
                fig.value[kGrossPaidDcc][y][d] = roundToThousands(dGrossPaid * dDcc);
                fig.value[kGrossCase][y][d] = roundToThousands(dCase * dGross);
                fig.value[kGrossCaseDcc][y][d] = roundToThousands(dCase * dGross * dDcc * 0.8);
                fig.value[kGrossIbnr][y][d] = roundToThousands(dIbnr * dGross);
                fig.value[kGrossIbnrDcc][y][d] = roundToThousands(dIbnr * dGross * dDcc);
            }
        }
        // A rare negative first paid cell, as recoveries booked before payments give.
        if (!bNoPaid && rng.chance(0.002)) fig.value[kPaid][y][0] = -1 - rng.below(50);
    }
}

// -- output -------------------------------------------------------------------

//! A file written through one large buffer.
class Output {
public:
    explicit Output(const std::filesystem::path& path) : m_path(path), m_buffer(kCapacity) {
        m_pFile = std::fopen(path.string().c_str(), "wb");
        if (!m_pFile) fail("cannot create");
    }
    ~Output() {
        if (m_pFile) std::fclose(m_pFile);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void put(std::string_view s) {
        reserve(s.size());
        std::memcpy(m_buffer.data() + m_nUsed, s.data(), s.size());
        m_nUsed += s.size();
    }
    void put(char ch) {
        reserve(1);
        m_buffer[m_nUsed++] = ch;
    }
    void putInt(long long n) {
        reserve(24);
        const auto res = std::to_chars(m_buffer.data() + m_nUsed, m_buffer.data() + m_nUsed + 24, n);
        m_nUsed = static_cast<size_t>(res.ptr - m_buffer.data());
    }
    //! Text in double quotes; the texts written here hold no quote or backslash.
    void putQuoted(std::string_view s) {
        put('"');
        put(s);
        put('"');
    }
    void close() {
        flush();
        if (std::fclose(m_pFile) != 0) {
            m_pFile = nullptr;
            fail("cannot write");
        }
        m_pFile = nullptr;
    }
    unsigned long long bytes() const { return m_nWritten + m_nUsed; }

private:
    static constexpr size_t kCapacity = size_t(8) << 20;

    void reserve(size_t n) {
        if (m_nUsed + n > m_buffer.size()) flush();
    }
    void flush() {
        if (m_nUsed && std::fwrite(m_buffer.data(), 1, m_nUsed, m_pFile) != m_nUsed) fail("cannot write");
        m_nWritten += m_nUsed;
        m_nUsed = 0;
    }
    [[noreturn]] void fail(const char* szWhat) {
        std::fprintf(stderr, "gen_schedule_p: %s %s: %s\n", szWhat, m_path.string().c_str(), std::strerror(errno));
        std::exit(1);
    }

    std::filesystem::path m_path;
    std::FILE* m_pFile = nullptr;
    std::vector<char> m_buffer;
    size_t m_nUsed = 0;
    unsigned long long m_nWritten = 0;
};

//! Writes one block's rows: grouped by type code, each group by accident year
//! then evaluation year; returns the number of rows.
long long writeBlock(Output& out, const std::string& strNumber, int nOrdinal, bool bGross,
                     const BlockFigures& fig) {
    char szYear[kYears][5];
    for (int y = 0; y < kYears; ++y) std::snprintf(szYear[y], 5, "%d", kFirstYear + y);
    const std::string strKey = strNumber + "," + formatInt(nOrdinal) + ",";
    long long nRows = 0;
    for (int k = 0; k < kCodeCount; ++k) {
        if (isGross(k) && !bGross) continue;
        const std::string strCode = "," + formatInt(kTypeCode[k]) + ",";
        for (int y = 0; y < kYears; ++y) {
            if (isSingleValued(k)) {
                out.put(strKey);
                out.put(std::string_view(szYear[y], 4));
                out.put(',');  // evaluation year empty
                out.put(strCode);
                out.putInt(fig.value[k][y][0]);
                out.put('\n');
                ++nRows;
                continue;
            }
            const int nLastDev = std::min(kDevs - 1, kYears - 1 - y);
            for (int d = 0; d <= nLastDev; ++d) {
                out.put(strKey);
                out.put(std::string_view(szYear[y], 4));
                out.put(',');
                out.put(std::string_view(szYear[y + d], 4));
                out.put(strCode);
                out.putInt(fig.value[k][y][d]);
                out.put('\n');
            }
            nRows += nLastDev + 1;
        }
    }
    return nRows;
}

//! The industry aggregate of one line: the sum of every company's block.
struct IndustryLine {
    BlockFigures sum;
    bool bGross = false;
};

struct Options {
    int nCompanies = 0;
    int nFiles = 0;
    std::uint64_t nSeed = 42;
    std::string strOut;
};

[[noreturn]] void usage(const char* szProblem) {
    if (szProblem) std::fprintf(stderr, "gen_schedule_p: %s\n", szProblem);
    std::fprintf(stderr,
                 "usage: gen_schedule_p --out DIR (--size small|10pct|full | --companies N) [--files K] [--seed S]\n"
                 "  small: 20 companies in 2 files; 10pct: 250 in 2; full: 2,500 in 10.\n"
                 "  --companies and --files override the size's figures; the seed defaults to 42.\n");
    std::exit(2);
}

long long parseNumber(const char* szText, const char* szOption) {
    const std::string_view s(szText);
    long long n = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), n);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        usage((std::string(szOption) + " needs a number").c_str());
    return n;
}

Options parseOptions(int argc, char** argv) {
    Options opt;
    int nSizeCompanies = 0, nSizeFiles = 0, nCompanies = 0, nFiles = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "-h" || arg == "--help") usage(nullptr);
        if (i + 1 >= argc) usage(("missing value after " + std::string(arg)).c_str());
        const char* szValue = argv[++i];
        if (arg == "--out") {
            opt.strOut = szValue;
        } else if (arg == "--size") {
            const std::string_view v(szValue);
            if (v == "small") nSizeCompanies = 20, nSizeFiles = 2;
            else if (v == "10pct") nSizeCompanies = 250, nSizeFiles = 2;
            else if (v == "full") nSizeCompanies = 2500, nSizeFiles = 10;
            else usage("--size is small, 10pct or full");
        } else if (arg == "--companies") {
            nCompanies = static_cast<int>(parseNumber(szValue, "--companies"));
        } else if (arg == "--files") {
            nFiles = static_cast<int>(parseNumber(szValue, "--files"));
        } else if (arg == "--seed") {
            opt.nSeed = static_cast<std::uint64_t>(parseNumber(szValue, "--seed"));
        } else {
            usage(("unknown option " + std::string(arg)).c_str());
        }
    }
    opt.nCompanies = nCompanies ? nCompanies : nSizeCompanies;
    opt.nFiles = nFiles ? nFiles : (nSizeFiles ? nSizeFiles : 1);
    if (opt.strOut.empty()) usage("--out is required");
    if (opt.nCompanies < 1 || opt.nCompanies > 40000) usage("--companies (or --size) must give 1 to 40,000 companies");
    if (opt.nFiles < 1 || opt.nFiles > 999) usage("--files must be 1 to 999");
    return opt;
}

std::string dataFileName(int nFile, int nFiles) {
    if (nFiles == 1) return "Synthetic Schedule 20131231.csv";
    const int nWidth = static_cast<int>(formatInt(nFiles).size());
    char buf[64];
    std::snprintf(buf, sizeof buf, "Synthetic Schedule%0*d 20131231.csv", nWidth, nFile + 1);
    return buf;
}

} // namespace

int main(int argc, char** argv) {
    const Options opt = parseOptions(argc, argv);
    const auto tStart = std::chrono::steady_clock::now();
    const std::filesystem::path dir(opt.strOut);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gen_schedule_p: cannot create %s: %s\n", opt.strOut.c_str(), ec.message().c_str());
        return 1;
    }

    const std::vector<Company> vecCompanies = makeCompanies(opt.nCompanies, opt.nSeed);
    const MarketCycle cycle(opt.nSeed);

    // The industry has every line that some company writes.
    std::map<int, std::unique_ptr<IndustryLine>> mapIndustry;  // by line index
    for (const Company& c : vecCompanies)
        for (int l : c.vecLines) {
            auto& p = mapIndustry[l];
            if (!p) {
                p = std::make_unique<IndustryLine>();
                std::memset(&p->sum, 0, sizeof p->sum);
            }
            p->bGross = p->bGross || c.bGross;
        }

    // Step 1: the company directory.
    unsigned long long nBytes = 0;
    {
        Output out(dir / "General Info.csv");
        for (int k = 0; k < 19; ++k) {
            if (k) out.put(',');
            out.putQuoted(kDirectoryHeader[k]);
        }
        out.put('\n');
        auto putCommon = [&](const std::string& strNumber, const std::string& strName, const char* szSingle,
                             size_t nLines) {
            out.put(strNumber);
            out.put(',');
            out.putQuoted(strName);
            out.put(',');
            if (*szSingle) out.putQuoted(szSingle);
            out.put(',');
            out.putQuoted(formatInt(static_cast<long long>(nLines)));
            out.put(',');
            out.putQuoted("Synthetic Schedule P Data");
            out.put(',');
            out.putQuoted("1994-2013");
        };
        for (const Company& c : vecCompanies) {
            putCommon(c.strNumber, c.strName, c.bSingle ? "1" : "0", c.vecLines.size());
            for (const std::string& s : c.vecAttributes) {
                out.put(',');
                if (!s.empty()) out.putQuoted(s);
            }
            out.put('\n');
        }
        putCommon(kIndustryNumber, "Industry Aggregate", "", mapIndustry.size());
        for (int k = 0; k < 13; ++k) out.put(',');
        out.put('\n');
        out.close();
        nBytes += out.bytes();
    }

    // Step 2: the data files, companies in contiguous ranges, the industry last.
    const auto pFigures = std::make_unique<BlockFigures>();
    long long nRows = 0, nBlocks = 0;
    const size_t nCompanies = vecCompanies.size();
    for (int f = 0; f < opt.nFiles; ++f) {
        Output out(dir / dataFileName(f, opt.nFiles));
        out.put("Company Number,Line,Accident Year,Evaluation Year,Type,Value\n");
        const size_t nFrom = nCompanies * static_cast<size_t>(f) / static_cast<size_t>(opt.nFiles);
        const size_t nTo = nCompanies * static_cast<size_t>(f + 1) / static_cast<size_t>(opt.nFiles);
        for (size_t i = nFrom; i < nTo; ++i) {
            const Company& c = vecCompanies[i];
            for (size_t s = 0; s < c.vecLines.size(); ++s) {
                makeBlock(c, s, cycle, *pFigures);
                nRows += writeBlock(out, c.strNumber, kLines[c.vecLines[s]].nOrdinal, c.bGross, *pFigures);
                ++nBlocks;
                IndustryLine& ind = *mapIndustry[c.vecLines[s]];
                for (int k = 0; k < kCodeCount; ++k)
                    for (int y = 0; y < kYears; ++y)
                        for (int d = 0; d < kDevs; ++d) ind.sum.value[k][y][d] += pFigures->value[k][y][d];
            }
        }
        if (f == opt.nFiles - 1) {
            for (const auto& [nLineIndex, pLine] : mapIndustry) {
                nRows += writeBlock(out, kIndustryNumber, kLines[nLineIndex].nOrdinal, pLine->bGross, pLine->sum);
                ++nBlocks;
            }
        }
        out.close();
        nBytes += out.bytes();
    }

    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    std::printf("%s: %zu companies + industry, %d data files, %lld blocks, %lld rows, %llu bytes, %.2f s\n",
                opt.strOut.c_str(), nCompanies, opt.nFiles, nBlocks, nRows, nBytes, dSeconds);
    return 0;
}
