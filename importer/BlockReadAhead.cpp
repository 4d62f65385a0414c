// The reading thread of a batch and the ring it hands its blocks over in.
#include "importer/BlockReadAhead.h"

#include "input/NumberParse.h"
#include "reference/Vocabulary.h"

namespace ambest {

BlockReadAhead::BlockReadAhead(const std::vector<std::string>& vecFiles, const TriangleTypeCatalogue& catalogue,
                               const YearRange& years, std::size_t nCapacity)
    : m_vecFiles(vecFiles), m_catalogue(catalogue), m_years(years), m_vecSlots(nCapacity < 2 ? 2 : nCapacity) {
    m_thread = std::thread([this] { run(); });
}

BlockReadAhead::~BlockReadAhead() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_cvFreed.notify_one();
    m_thread.join();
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

BlockReadAhead::Slot& BlockReadAhead::take() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_bHolding) {
        ++m_nReleased;
        m_bHolding = false;
        m_cvFreed.notify_one();
    }
    m_cvFilled.wait(lock, [this] { return m_nPublished > m_nReleased; });
    m_bHolding = true;
    return m_vecSlots[m_nReleased % m_vecSlots.size()];
}

BlockReadAhead::Slot* BlockReadAhead::acquire() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cvFreed.wait(lock, [this] { return m_bStop || m_nPublished - m_nReleased < m_vecSlots.size(); });
    if (m_bStop)
        return nullptr;
    return &m_vecSlots[m_nPublished % m_vecSlots.size()];
}

void BlockReadAhead::publish() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nPublished;
    }
    m_cvFilled.notify_one();
}

void BlockReadAhead::run() {
    for (const std::string& strPath : m_vecFiles) {
        bool bGoOn = false;
        try {
            bGoOn = readFile(strPath);
        } catch (...) {
            // The error ends the reading where it arose; the caller meets it there.
            if (Slot* pSlot = acquire()) {
                pSlot->eKind = SlotKind::Error;
                pSlot->pError = std::current_exception();
                publish();
            }
        }
        if (!bGoOn)
            return;
    }
}

bool BlockReadAhead::readFile(const std::string& strPath) {
    CSVReader data(strPath.c_str());
    const bool bOpened = data.open();
    Slot* pSlot = acquire();
    if (pSlot == nullptr)
        return false;
    pSlot->eKind = bOpened ? SlotKind::FileOpened : SlotKind::FileUnopened;
    publish();
    if (!bOpened)
        return false;

    BlockReader reader(data, kDataFields);
    reader.skipHeader();
    // The block being filled, handed over once its end is seen (or, when
    // the reading raises, with the rows read before).
    pSlot = nullptr;
    struct HandOver {
        BlockReadAhead& self;
        Slot*& pSlot;
        ~HandOver() {
            if (pSlot != nullptr)
                self.publish();
        }
    } handOver{*this, pSlot};

    const TrTypeDetails* pType = nullptr;
    bool bRunCounted = false;
    long long* pUnusedRows = nullptr;
    while (reader.nextRow()) {
        if (reader.startsBlock()) {
            if (pSlot != nullptr) {
                pSlot->block.dPercentAtEnd = reader.percentRead();
                reader.takeBlockAccount(pSlot->block.account);
                publish();
            }
            pSlot = acquire();
            if (pSlot == nullptr)
                return false;
            pSlot->eKind = SlotKind::Block;
            ReadBlock& block = pSlot->block;
            block.strCompany.assign(reader.company().data(), reader.company().size());
            block.nLOBOrdinal = reader.lobOrdinal();
            block.vecRuns.clear();
            block.vecCells.clear();
            block.dPercentAtEnd = 0.0;
            block.nRows = 0;
            block.nFirstLine = reader.lineNumber();
            block.strFirstRow = reader.lineText();
            block.strLOBText.assign(reader.lobText().data(), reader.lobText().size());
        }
        ++pSlot->block.nRows;
        if (reader.startsRun()) {
            unsigned nCode = 0;
            pType = parseUnsigned(reader.typeCode(), nCode) ? m_catalogue.find(nCode) : nullptr;
            bRunCounted = false;
            if (pType == nullptr)
                pUnusedRows = &reader.designCount(UnusedReason::TypeNotUsed, reader.typeCode());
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
        ReadBlock& block = pSlot->block;
        if (!bRunCounted) {
            block.vecRuns.push_back(ReadRun{pType, block.vecCells.size(), 0});
            bRunCounted = true;
        }
        if (figure == RowFigure::Cell) {
            block.vecCells.push_back(cell);
            ++block.vecRuns.back().nCells;
        }
    }
    if (pSlot != nullptr) {
        pSlot->block.dPercentAtEnd = reader.percentRead();
        reader.takeBlockAccount(pSlot->block.account);
        publish();
        pSlot = nullptr;
    }
    pSlot = acquire();
    if (pSlot == nullptr)
        return false;
    pSlot->eKind = SlotKind::FileEnd;
    pSlot->block.account = reader.fileAccount();
    publish();
    pSlot = nullptr;
    return true;
}

} // namespace ambest
