// One observed change of the document, owning everything it writes, so that
// the writer thread can run it after the observer call has answered: the
// image taken at hand-over, which the writer encodes into rows where the job
// runs (RowEncoding.h). Private to the store.
#pragma once

#include "document_store/GroupImage.h"
#include "document_store/Sqlite.h"

#include <functional>

namespace docstore {

//! One observed change, owning everything it writes.
struct WriteJob {
    enum Kind { Group, Variables, Other } kind = Other;
    const char* szWhat = ""; //!< for messages: "saving a group", ...
    GroupImage group;         //!< Group: the group as it was handed over
    VariablesImage variables; //!< Variables: the lists of one or more groups, in the order they were set
    //! Other: the statements to run.
    std::function<void(Database&)> fnOther;
    void clear();
};

} // namespace docstore
