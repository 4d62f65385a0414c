// The importer's reading thread: the data files of a batch read and parsed
// ahead of the builder, block by block, in file order, on a bounded queue.
#pragma once

#include "input/BlockReader.h"
#include "reference/TriangleTypes.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ambest {

//! One cell a row of a run gave.
struct ReadCell {
    int nOrigin;
    int nDevelopment;
    double dValue;
};

//! A run of a known type code in which at least one row counted (see
//! BlockReader::readFigure); its cells are vecCells[nFirstCell, nFirstCell + nCells).
struct ReadRun {
    const TrTypeDetails* pType;
    std::size_t nFirstCell;
    std::size_t nCells;
};

//! One block of a data file as the reading thread parsed it.
struct ReadBlock {
    std::string strCompany;
    //! The line ordinal; -1 when the field is not a whole number.
    int nLOBOrdinal = -1;
    //! The line field is a number followed by other characters: every row
    //! of the block is in its account as unreadable-number.
    bool bLOBUnreadable = false;
    //! The runs that gave data, in file order (a type code may come twice).
    std::vector<ReadRun> vecRuns;
    std::vector<ReadCell> vecCells;
    //! The file's percentage read when the block's end was seen: after the
    //! next block's first row, or at the end of the file.
    double dPercentAtEnd = 0.0;
    //! What the block's rows leave unused: the rows readFigure does not take
    //! and the rows of type codes not in the catalogue (see BlockReader).
    RowAccount account;
    //! The years of the rows passed over as out of range.
    YearsFound outOfRange;
    //! The block's rows, the line of its first row (from 1) and that row's
    //! text and line field, for the blocks the builder passes over whole.
    long long nRows = 0;
    long long nFirstLine = 0;
    std::string strFirstRow;
    std::string strLOBText;
};

//! Reads the data files of a batch, on a thread of its own where the
//! process may run on more than one core, and hands the blocks over in
//! file order.
//!
//! The thread owns the files, their readers and the blocks it is filling;
//! it touches nothing of the host and only reads \p catalogue, which must not
//! change while the read-ahead lives. The caller's thread takes, for every
//! file in turn, its open result (openNextFile) and then its blocks
//! (nextBlock) until the end of the file. They meet in a ring of slots:
//! the thread fills at most nCapacity slots ahead of the one the caller
//! holds and waits when the ring is full. Each side wakes the other only
//! once half the ring is there for it (or when it is about to wait itself,
//! or at the end of a file), so that the two take turns by half rings, not
//! block by block. Whatever the reading raises is kept at the point of the
//! file where it arose (the rows of the block read before it are handed
//! over first) and raised again on the caller's thread when the caller gets
//! there; the reading then ends. The destructor stops the thread and waits
//! for it, wherever it is, so that leaving the batch early (an abort, a
//! failed build, an error) costs at most the block being read.
//!
//! Without the thread (one core: the two would only take turns) the same
//! reading steps run on the caller's thread when it asks for the next
//! block, and hand over the same things at the same points.
class BlockReadAhead {
public:
    //! Starts reading \p vecFiles (paths) at once; \p bThread: on a thread
    //! of its own (by default where more than one core is there to run on).
    BlockReadAhead(const std::vector<std::string>& vecFiles, const TriangleTypeCatalogue& catalogue,
                   const YearRange& years, bool bThread = severalCores(), std::size_t nCapacity = 32);
    ~BlockReadAhead();
    BlockReadAhead(const BlockReadAhead&) = delete;
    BlockReadAhead& operator=(const BlockReadAhead&) = delete;

    //! Waits for the next file to be opened. \return false when it could not
    //! be (the reading ends there).
    //! \pre every block of the file before was taken, up to its end.
    bool openNextFile();
    //! The next block of the current file; null at its end.
    //! \warning the block is valid until the next call; an error of the
    //! reading at this point is raised here.
    const ReadBlock* nextBlock();
    //! Once nextBlock has answered null: the account of the file's rows
    //! outside its blocks (short rows, the lines after an empty line).
    //! \warning valid until the next call of openNextFile or nextBlock.
    const RowAccount& fileAccount() const;

    //! The process may run on more than one core (its affinity mask).
    static bool severalCores();

private:
    enum class SlotKind { FileOpened, FileUnopened, Block, FileEnd, Error };
    struct Slot {
        SlotKind eKind = SlotKind::FileEnd;
        ReadBlock block;
        std::exception_ptr pError;
    };

    // -- the reading steps (the thread's, or the caller's without a thread) -------
    //! Fills \p slot with the next thing the reading hands over: a file's
    //! open result, a block, a file's end, an error; after the end of the
    //! reading, a file's end again.
    void produce(Slot& slot);
    //! The block that starts with the current row, up to the next block's first row.
    void readBlock(ReadBlock& block);

    // -- the ring ----------------------------------------------------------------
    void run();
    //! The next free slot, waiting while the ring is full; null when stopped.
    Slot* acquire();
    //! Hands the slot acquire gave over to the caller's side.
    void publish();
    //! The next slot the reading handed over, waiting for it; the slot held
    //! before goes back to the ring.
    Slot& take();

    const std::vector<std::string> m_vecFiles;
    const TriangleTypeCatalogue& m_catalogue;
    const YearRange m_years;
    std::vector<Slot> m_vecSlots;

    // -- the reading's own state -------------------------------------------------
    std::size_t m_nNextFile = 0;
    std::unique_ptr<CSVReader> m_pData;
    std::unique_ptr<BlockReader> m_pReader;
    //! The reader's current row is the first of a block not yet handed over.
    bool m_bRowPending = false;
    //! Raised by the reading, handed over after the rows read before it.
    std::exception_ptr m_pPendingError;
    //! Nothing more to read (the last file's end, a file that did not open, an error).
    bool m_bEnded = false;

    // -- shared by the two sides, under m_mutex -----------------------------------
    std::mutex m_mutex;
    std::condition_variable m_cvFilled;
    std::condition_variable m_cvFreed;
    //! Slots handed over by the thread, and given back by the caller (the
    //! one the caller holds is not yet given back); both only grow.
    std::size_t m_nPublished = 0;
    std::size_t m_nReleased = 0;
    //! The caller holds the slot m_nReleased (taken, not yet given back).
    bool m_bHolding = false;
    bool m_bStop = false;
    //! A side waits for the other (the thread for a free slot, the caller for a filled one).
    bool m_bReaderWaiting = false;
    bool m_bCallerWaiting = false;

    //! Not joinable without a thread.
    std::thread m_thread;
};

} // namespace ambest
