// The reading of a batch's data files into blocks, and the ring the reading
// thread hands them over in.
#include "importer/BlockReadAhead.h"

#include "input/NumberParse.h"
#include "platform/Platform.h"
#include "reference/Vocabulary.h"

namespace ambest {

BlockReadAhead::BlockReadAhead(const std::vector<std::string>& vecFiles, const TriangleTypeCatalogue& catalogue,
                               const YearRange& years, bool bThread, std::size_t nCapacity)
    : m_vecFiles(vecFiles), m_catalogue(catalogue), m_years(years),
      m_vecSlots(bThread ? (nCapacity < 2 ? 2 : nCapacity) : 1) {
    if (bThread)
        m_thread = std::thread([this] { run(); });
}

BlockReadAhead::~BlockReadAhead() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_cvFreed.notify_one();
    m_thread.join();
}

bool BlockReadAhead::severalCores() {
    return platform::severalCores();
}

bool BlockReadAhead::openNextFile() {
    const Slot& slot = take();
    if (slot.eKind == SlotKind::Error)
        std::rethrow_exception(slot.pError);
    return slot.eKind == SlotKind::FileOpened;
}

const ReadBlock* BlockReadAhead::nextBlock() {
    const Slot& slot = take();
    if (slot.eKind == SlotKind::Error)
        std::rethrow_exception(slot.pError);
    return slot.eKind == SlotKind::Block ? &slot.block : nullptr;
}

const RowAccount& BlockReadAhead::fileAccount() const {
    return m_vecSlots[m_nReleased % m_vecSlots.size()].block.account;
}

// ---------------------------------------------------------------------------
// The reading steps

void BlockReadAhead::produce(Slot& slot) {
    slot.pError = nullptr;
    if (m_pPendingError) {
        slot.eKind = SlotKind::Error;
        slot.pError = m_pPendingError;
        m_pPendingError = nullptr;
        m_bEnded = true;
        return;
    }
    if (m_bEnded || (!m_pReader && m_nNextFile == m_vecFiles.size())) {
        slot.eKind = SlotKind::FileEnd;
        m_bEnded = true;
        return;
    }

    // -- the next file: opened, less its header, its first row read ---------------
    if (!m_pReader) {
        m_pData = std::make_unique<CSVReader>(m_vecFiles[m_nNextFile++].c_str());
        if (!m_pData->open()) {
            slot.eKind = SlotKind::FileUnopened;
            m_pData.reset();
            m_bEnded = true;
            return;
        }
        slot.eKind = SlotKind::FileOpened;
        m_pReader = std::make_unique<BlockReader>(*m_pData, kDataFields);
        try {
            m_pReader->skipHeader();
            m_bRowPending = m_pReader->nextRow();
        } catch (...) {
            m_pPendingError = std::current_exception();
        }
        return;
    }

    // -- the file's end, or its next block ------------------------------------------
    if (!m_bRowPending) {
        slot.eKind = SlotKind::FileEnd;
        slot.block.account = m_pReader->fileAccount();
        m_pReader.reset();
        m_pData.reset();
        m_bEnded = m_nNextFile == m_vecFiles.size();
        return;
    }
    slot.eKind = SlotKind::Block;
    try {
        readBlock(slot.block);
    } catch (...) {
        // The rows read so far go over as the block; the error follows.
        m_bRowPending = false;
        m_pPendingError = std::current_exception();
    }
}

void BlockReadAhead::readBlock(ReadBlock& block) {
    BlockReader& reader = *m_pReader;
    block.strCompany.assign(reader.company().data(), reader.company().size());
    block.nLOBOrdinal = reader.lobOrdinal();
    block.bLOBUnreadable = reader.lobUnreadable();
    block.vecRuns.clear();
    block.vecCells.clear();
    block.dPercentAtEnd = 0.0;
    block.nRows = 0;
    block.nFirstLine = reader.lineNumber();
    block.strFirstRow.assign(reader.lineText().data(), reader.lineText().size());
    block.strLOBText.assign(reader.lobText().data(), reader.lobText().size());

    // The current row starts the block, and so a run.
    const TrTypeDetails* pType = nullptr;
    bool bRunCounted = false;
    long long* pUnusedRows = nullptr;
    // A type code that is a number followed by more makes its run's rows
    // unreadable; one that is no number is a code the catalogue lacks.
    bool bTypeUnreadable = false;
    do {
        ++block.nRows;
        if (block.bLOBUnreadable) {
            reader.noteTrailing("line", reader.lobText());
            continue;
        }
        if (reader.startsRun()) {
            unsigned nCode = 0;
            const FieldNumber eCode = readWholeUnsigned(reader.typeCode(), nCode);
            bTypeUnreadable = eCode == FieldNumber::Trailing;
            pType = eCode == FieldNumber::Whole ? m_catalogue.find(nCode) : nullptr;
            bRunCounted = false;
            if (pType == nullptr && !bTypeUnreadable)
                pUnusedRows = &reader.designCount(UnusedReason::TypeNotUsed, reader.typeCode());
        }
        if (bTypeUnreadable) {
            reader.noteTrailing("type code", reader.typeCode());
            continue;
        }
        if (pType == nullptr) {
            ++*pUnusedRows;
            continue;
        }
        ReadCell cell{0, 0, 0.0};
        const RowFigure figure =
            reader.readFigure(pType->nTypeID == -1, m_years, cell.nOrigin, cell.nDevelopment, cell.dValue);
        if (figure == RowFigure::None)
            continue;
        if (!bRunCounted) {
            block.vecRuns.push_back(ReadRun{pType, block.vecCells.size(), 0});
            bRunCounted = true;
        }
        if (figure == RowFigure::Cell) {
            block.vecCells.push_back(cell);
            ++block.vecRuns.back().nCells;
        }
    } while ((m_bRowPending = reader.nextRow()) && !reader.startsBlock());
    block.dPercentAtEnd = reader.percentRead();
    reader.takeBlockAccount(block.account, block.outOfRange);
}

// ---------------------------------------------------------------------------
// The ring

void BlockReadAhead::run() {
    while (!m_bEnded) {
        Slot* pSlot = acquire();
        if (pSlot == nullptr)
            return;
        produce(*pSlot);
        publish();
    }
}

BlockReadAhead::Slot& BlockReadAhead::take() {
    if (!m_thread.joinable()) {
        produce(m_vecSlots.front());
        return m_vecSlots.front();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::size_t nHalf = m_vecSlots.size() / 2;
    if (m_bHolding) {
        ++m_nReleased;
        m_bHolding = false;
    }
    const bool bEmpty = m_nPublished == m_nReleased;
    if (m_bReaderWaiting && (bEmpty || m_vecSlots.size() - (m_nPublished - m_nReleased) >= nHalf))
        m_cvFreed.notify_one();
    if (bEmpty) {
        m_bCallerWaiting = true;
        m_cvFilled.wait(lock, [this] { return m_nPublished > m_nReleased; });
        m_bCallerWaiting = false;
    }
    m_bHolding = true;
    return m_vecSlots[m_nReleased % m_vecSlots.size()];
}

BlockReadAhead::Slot* BlockReadAhead::acquire() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_bStop && m_nPublished - m_nReleased >= m_vecSlots.size()) {
        // The caller gets what is there before the thread waits.
        if (m_bCallerWaiting)
            m_cvFilled.notify_one();
        m_bReaderWaiting = true;
        m_cvFreed.wait(lock, [this] { return m_bStop || m_nPublished - m_nReleased < m_vecSlots.size(); });
        m_bReaderWaiting = false;
    }
    if (m_bStop)
        return nullptr;
    return &m_vecSlots[m_nPublished % m_vecSlots.size()];
}

void BlockReadAhead::publish() {
    bool bWake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool bBlock = m_vecSlots[m_nPublished % m_vecSlots.size()].eKind == SlotKind::Block;
        ++m_nPublished;
        bWake = m_bCallerWaiting && (!bBlock || m_bEnded || m_nPublished - m_nReleased >= m_vecSlots.size() / 2);
    }
    if (bWake)
        m_cvFilled.notify_one();
}

} // namespace ambest
