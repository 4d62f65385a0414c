// The importer's reading thread: the data files of a batch read and parsed
// ahead of the builder, block by block, in file order, on a bounded queue.
#pragma once

#include "input/BlockReader.h"
#include "reference/TriangleTypes.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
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
    //! The line ordinal; -1 when the field is not a number.
    int nLOBOrdinal = -1;
    //! The runs that gave data, in file order (a type code may come twice).
    std::vector<ReadRun> vecRuns;
    std::vector<ReadCell> vecCells;
    //! The file's percentage read when the block's end was seen: after the
    //! next block's first row, or at the end of the file.
    double dPercentAtEnd = 0.0;
    //! What the block's rows leave unused: the rows readFigure does not take
    //! and the rows of type codes not in the catalogue (see BlockReader).
    RowAccount account;
    //! The block's rows, the line of its first row (from 1) and that row's
    //! text and line field, for the blocks the builder passes over whole.
    long long nRows = 0;
    long long nFirstLine = 0;
    std::string strFirstRow;
    std::string strLOBText;
};

//! Reads the data files of a batch on a thread of its own, one file after
//! the other, and hands the blocks over in file order.
//!
//! The thread owns the files, their readers and the blocks it is filling;
//! it touches nothing of the host and only reads \p catalogue, which must not
//! change while the read-ahead lives. The caller's thread takes, for every
//! file in turn, its open result (openNextFile) and then its blocks
//! (nextBlock) until the end of the file. They meet in a ring of slots:
//! the thread fills at most nCapacity slots ahead of the one the caller
//! holds and waits when the ring is full. Whatever the reading raises is
//! kept at the point of the file where it arose and raised again on the
//! caller's thread when the caller gets there; the reading then ends. The
//! destructor stops the thread and waits for it, wherever it is, so that
//! leaving the batch early (an abort, a failed build, an error) costs at
//! most the block being read.
class BlockReadAhead {
public:
    //! Starts reading \p vecFiles (paths) at once.
    BlockReadAhead(const std::vector<std::string>& vecFiles, const TriangleTypeCatalogue& catalogue,
                   const YearRange& years, std::size_t nCapacity = 64);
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

private:
    enum class SlotKind { FileOpened, FileUnopened, Block, FileEnd, Error };
    struct Slot {
        SlotKind eKind = SlotKind::FileEnd;
        ReadBlock block;
        std::exception_ptr pError;
    };

    void run();
    //! Reads one file; \return false when the reading ends with it.
    bool readFile(const std::string& strPath);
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

    std::thread m_thread;
};

} // namespace ambest
