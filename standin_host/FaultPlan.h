// A plan of host operations that fail once, for tests of the importer's
// failure paths.
//
// Every operation of the stand-in host that can fail asks the plan first,
// under its own name ("CreateTriangleGroup", "AddTriangleGroup", "GetTGVars",
// "CreatePremiums", "CreateExposure", "CreateTriangle", "CreateModellingSet",
// "SaveChanges", "CreateAggregateDataset", "AddVarNode", "SetTGVars",
// "GetTGByVar", "CreateCustomTriangleType", ...). An operation planned to
// fail at its n-th call from now answers its failure value (null, -1, false)
// at that call and works again afterwards.
#pragma once

#include "host/HostApi.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

class ZK_HOST_API FaultPlan {
public:
    static FaultPlan& Instance();

    //! The \p nCall-th call of \p strOperation from now (1 = the next one) fails.
    void FailAt(std::string_view strOperation, int nCall);
    //! Forgets every plan and every count.
    void Reset();
    //! Counts a call of \p strOperation; \return true when this call is to fail.
    bool ShouldFail(std::string_view strOperation);
    //! Calls of \p strOperation counted since the last Reset.
    int Calls(std::string_view strOperation) const;

private:
    //! The count of \p strOperation's calls, made on its first call. Looked up
    //! by view, so a counted call allocates nothing.
    int& callCount(std::string_view strOperation);

    struct Count {
        std::string strOperation;
        int nCalls;
    };
    //! The operations in the order of their first call: a few dozen, asked
    //! millions of times in an import, most often the ones asked first.
    std::vector<Count> m_vecCalls;
    std::map<std::string, int, std::less<>> m_mapFailAt;
};

} // namespace standin
