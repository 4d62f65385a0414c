// The groups of an export formatted on a few threads and written in order.
#pragma once

#include "document_store/DocumentStore.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tgimport {

//! What one thread keeps while it formats groups: its connection to the
//! document and whatever it reuses from group to group.
class GroupFormatter {
public:
    virtual ~GroupFormatter() = default;
    //! Appends the texts of the group numbered \p nGroup (from 0) to \p vecTexts,
    //! one text per output file. \warning may throw; the export then fails.
    virtual void format(std::size_t nGroup, std::vector<std::string>& vecTexts) = 0;
};

//! Makes the formatter of one thread, reading through \p store.
using FormatterFactory = std::function<std::unique_ptr<GroupFormatter>(docstore::DocumentStore& store)>;
//! Writes the texts of consecutive groups, one per output file, in the order of the files.
using TextWriter = std::function<void(const std::vector<std::string>& vecTexts)>;

//! Formats the groups 0 to \p nGroups - 1 and hands their texts (\p nTexts of
//! them, one per output file) to \p fnWrite on the calling thread, in the
//! order of the groups: a few groups at a time, so that a file's text is
//! written in large pieces. With many groups, up to kExportThreads threads
//! format, each reading through a read-only connection of its own, opened
//! while \p store's read transaction holds the document's state (see
//! ReadSnapshot: in rollback-journal mode no writer can commit meanwhile;
//! during an import, which writes through a write-ahead log, a commit within
//! the milliseconds the threads take to open could be seen by some of them);
//! only a bounded number of formatted groups wait for the writer. Few groups
//! are formatted on the calling thread, through \p store.
//! \warning throws what a formatter or \p fnWrite throws (the first failure), after every thread ended.
void formatGroupsInOrder(docstore::DocumentStore& store, std::size_t nGroups, std::size_t nTexts,
                         const FormatterFactory& fnFormatter, const TextWriter& fnWrite);

//! The most threads that format the groups of an export.
constexpr std::size_t kExportThreads = 8;

} // namespace tgimport
