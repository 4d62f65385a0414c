// The groups of an export formatted on a few threads and written in order.
#include "tgimport/ExportPipeline.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace tgimport {

namespace {

//! Groups formatted as one piece of each file's text.
constexpr std::size_t kBatchGroups = 4;
//! Fewer groups than this are formatted on the calling thread alone.
constexpr std::size_t kThreadedGroups = 64;
//! The batches formatted ahead of the writer, per thread.
constexpr std::size_t kBatchesAhead = 2;

//! The batches of an export: taken by the threads in order, handed to the
//! writer in order, at most a window of them formatted and not yet written.
class Batches {
public:
    Batches(std::size_t nGroups, std::size_t nTexts, std::size_t nWindow)
        : m_nGroups(nGroups), m_nBatches((nGroups + kBatchGroups - 1) / kBatchGroups), m_vecSlots(nWindow) {
        for (Slot& slot : m_vecSlots)
            slot.vecTexts.resize(nTexts);
    }

    //! A formatting thread: takes the next batch, formats it into its slot, repeats.
    void format(GroupFormatter& formatter) {
        for (;;) {
            std::size_t nBatch = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                nBatch = m_nNextBatch++;
                if (nBatch >= m_nBatches)
                    return;
                m_changed.wait(lock, [&] { return m_bStop || nBatch < m_nWritten + m_vecSlots.size(); });
                if (m_bStop)
                    return;
            }
            Slot& slot = m_vecSlots[nBatch % m_vecSlots.size()];
            for (std::string& str : slot.vecTexts)
                str.clear();
            const std::size_t nEnd = std::min(m_nGroups, (nBatch + 1) * kBatchGroups);
            for (std::size_t k = nBatch * kBatchGroups; k < nEnd; ++k)
                formatter.format(k, slot.vecTexts);
            const std::lock_guard<std::mutex> lock(m_mutex);
            slot.bReady = true;
            m_changed.notify_all();
        }
    }

    //! The writer: hands each batch's texts to \p fnWrite in order.
    void write(const TextWriter& fnWrite) {
        for (std::size_t nBatch = 0; nBatch < m_nBatches; ++nBatch) {
            Slot& slot = m_vecSlots[nBatch % m_vecSlots.size()];
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] { return m_bStop || slot.bReady; });
                if (m_bStop)
                    return;
            }
            fnWrite(slot.vecTexts);
            const std::lock_guard<std::mutex> lock(m_mutex);
            slot.bReady = false;
            ++m_nWritten;
            m_changed.notify_all();
        }
    }

    //! Notes the first failure and stops every thread.
    void fail(std::exception_ptr pFailure) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_pFailure)
            m_pFailure = pFailure;
        m_bStop = true;
        m_changed.notify_all();
    }
    std::exception_ptr failure() const { return m_pFailure; }

private:
    struct Slot {
        std::vector<std::string> vecTexts; //!< their memory kept from batch to batch
        bool bReady = false;
    };
    const std::size_t m_nGroups;
    const std::size_t m_nBatches;
    std::vector<Slot> m_vecSlots; //!< batch k in slot k % size
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_nNextBatch = 0;
    std::size_t m_nWritten = 0;
    bool m_bStop = false;
    std::exception_ptr m_pFailure;
};

} // namespace

void formatGroupsInOrder(docstore::DocumentStore& store, std::size_t nGroups, std::size_t nTexts,
                         const FormatterFactory& fnFormatter, const TextWriter& fnWrite) {
    const std::size_t nThreads =
        nGroups < kThreadedGroups
            ? 0
            : std::min<std::size_t>({kExportThreads, std::max(1u, std::thread::hardware_concurrency()),
                                     nGroups / kThreadedGroups});
    if (nThreads == 0) {
        // Few groups: one batch of texts at a time, here.
        const std::unique_ptr<GroupFormatter> pFormatter = fnFormatter(store);
        std::vector<std::string> vecTexts(nTexts);
        for (std::size_t k = 0; k < nGroups; ++k) {
            pFormatter->format(k, vecTexts);
            if ((k + 1) % kBatchGroups == 0 || k + 1 == nGroups) {
                fnWrite(vecTexts);
                for (std::string& str : vecTexts)
                    str.clear();
            }
        }
        return;
    }
    Batches batches(nGroups, nTexts, nThreads * kBatchesAhead);
    std::vector<std::thread> vecThreads;
    for (std::size_t k = 0; k < nThreads; ++k)
        vecThreads.emplace_back([&] {
            try {
                docstore::DocumentStore own(store.path(), docstore::kReadOnly);
                const docstore::ReadSnapshot snapshot(own);
                const std::unique_ptr<GroupFormatter> pFormatter = fnFormatter(own);
                batches.format(*pFormatter);
            } catch (...) {
                batches.fail(std::current_exception());
            }
        });
    try {
        batches.write(fnWrite);
    } catch (...) {
        batches.fail(std::current_exception());
    }
    for (std::thread& thread : vecThreads)
        thread.join();
    if (batches.failure())
        std::rethrow_exception(batches.failure());
}

} // namespace tgimport
