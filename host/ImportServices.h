// Services a host may offer an importer beside its data model. They are
// optional: the importer looks for them on the object behind the manager
// handle it was given (a dynamic_cast, which calls nothing in the host), and
// a host that offers none gets exactly the calls of the data model.
//
// The classes are defined here in full, with no function of theirs in a host
// library, so that a plug-in built with them loads into a host that has
// never heard of them.
#pragma once

#include "host/DataModel.h"
#include "host/HostApi.h"

#include <vector>

namespace zkdata {

//! The settings of an import that the host's user chose.
class ZK_HOST_API ImportSettingsProt {
public:
    virtual ~ImportSettingsProt() = default;
    //! The statement year of the files to import; 0: the year of the date
    //! the data files' names carry.
    virtual int GetStatementYear() const = 0;
};

//! A record beside a triangle's cells of which cells a row of the data filled.
//! (The cell's own flag tells reported from derived figures; an unfilled
//! cell holds 0 in the data.)
class ZK_HOST_API FilledCellsProt {
public:
    virtual ~FilledCellsProt() = default;
    //! \p vecFilled holds one entry per cell of \p triangle's data, row by row
    //! (origin 0 first), each row from development 0 to its last: nonzero
    //! where a row filled the cell. Called after the triangle's data were
    //! last set; a later SetData or Decumulate makes the record unknown again.
    virtual void SetFilledCells(DataTriangleProt& triangle, const std::vector<unsigned char>& vecFilled) = 0;
};

} // namespace zkdata
