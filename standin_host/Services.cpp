// Small host services: the counter and progress bases, and the currencies.
#include "host/DataModel.h"
#include "host/DualAborter.h"
#include "zksysbase/RefCounterProt.h"

#include <cstring>

namespace zksysbase {

RefCounterProt::~RefCounterProt() = default;

DualAborter::~DualAborter() = default;

} // namespace zksysbase

namespace zkfoundation {

CurrencyDefs::~CurrencyDefs() = default;

namespace {

//! The fixed table of known currencies; ids are stable across runs.
class StandinCurrencyDefs final : public CurrencyDefs {
public:
    int GetCurrencyID(const char* szCode) const override {
        if (!szCode)
            return -1;
        for (const Entry& entry : s_entries) {
            if (std::strcmp(entry.szCode, szCode) == 0)
                return entry.nID;
        }
        return -1;
    }

private:
    struct Entry {
        const char* szCode;
        int nID;
    };
    static constexpr Entry s_entries[] = {
        {"USD", 1}, {"EUR", 2}, {"GBP", 3}, {"CHF", 4}, {"JPY", 5}, {"CAD", 6},
    };
};

} // namespace

const CurrencyDefs& GetCurrencyDefs() {
    static const StandinCurrencyDefs defs;
    return defs;
}

} // namespace zkfoundation
