// The group arenas and the pool of blocks they are carved from.
#include "standin_host/Arena.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <system_error>
#include <mutex>
#include <new>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#include <sys/mman.h>
#endif

namespace standin {

namespace {

//! The blocks the pool carves slabs from: large enough that the page faults
//! of a whole import fall on a few hundred of them.
constexpr std::size_t kBlockBytes = std::size_t(1) << 20;
//! A slab of at least this size gets a block of its own.
constexpr std::size_t kOwnBlockBytes = kBlockBytes / 4;
//! Emptied blocks the pool keeps for reuse at most.
constexpr std::size_t kSpareBlocks = 8;
//! New blocks whose pages a thread of the pool's own has touched ahead of use,
//! so that the page faults of the first touch do not fall on the thread that
//! builds the groups.
constexpr std::size_t kReadyBlocks = 2;
constexpr std::size_t kPageBytes = 4096;
//! An arena's first slab, and the largest that growing slabs reach.
constexpr std::size_t kFirstSlab = std::size_t(32) << 10;
constexpr std::size_t kLargestSlab = std::size_t(128) << 10;
constexpr std::size_t kAlign = 16;

std::size_t roundUp(std::size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

//! Makes the system back \p nBytes at \p p with memory now: the page faults
//! of a first write, without changing a byte.
void touchPages(char* p, std::size_t nBytes) {
#if defined(MADV_POPULATE_WRITE)
    // Whole pages inside the block only; one call faults them in.
    const std::uintptr_t nFirst = (reinterpret_cast<std::uintptr_t>(p) + kPageBytes - 1) & ~(kPageBytes - 1);
    const std::uintptr_t nLast = (reinterpret_cast<std::uintptr_t>(p) + nBytes) & ~(kPageBytes - 1);
    if (nLast > nFirst && ::madvise(reinterpret_cast<void*>(nFirst), nLast - nFirst, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    // The block is nobody's yet: writing a zero to each page is harmless.
    volatile char* pPage = p;
    for (std::size_t k = 0; k < nBytes; k += kPageBytes)
        pPage[k] = 0;
}

//! Blocks shared by every arena of the process. A block counts the slabs of
//! it that arenas hold; slabs are carved from the current block in order.
class BlockPool {
public:
    struct Block {
        char* pBase;
        std::size_t nSize;
        char* pCarve; //!< where the next slab starts
        long nLive = 0; //!< slabs handed out and not given back
    };

    static BlockPool& Instance() {
        // Never destroyed: arenas held by objects that outlive main's end
        // still give back, and the preparing thread may still run.
        static BlockPool* pPool = makePool();
        return *pPool;
    }

    //! A slab of \p nBytes (a multiple of kAlign); \p pBlock gets its block.
    char* carve(std::size_t nBytes, void*& pBlock) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (nBytes >= kOwnBlockBytes) {
            Block* pOwn = newBlock(nBytes);
            pOwn->pCarve = pOwn->pBase + nBytes;
            pOwn->nLive = 1;
            pBlock = pOwn;
            return pOwn->pBase;
        }
        if (!m_pCurrent || static_cast<std::size_t>(m_pCurrent->pBase + m_pCurrent->nSize - m_pCurrent->pCarve) < nBytes) {
            Block* pOld = m_pCurrent;
            m_pCurrent = nullptr;
            if (pOld && pOld->nLive == 0)
                retire(pOld);
            if (!m_vecSpare.empty()) {
                m_pCurrent = m_vecSpare.back();
                m_vecSpare.pop_back();
                m_nSpareBytes -= m_pCurrent->nSize;
            } else if (!m_vecReady.empty()) {
                m_pCurrent = m_vecReady.back();
                m_vecReady.pop_back();
                m_nBlockBytes += m_pCurrent->nSize;
            } else {
                m_pCurrent = newBlock(kBlockBytes);
            }
            askForReadyBlocks();
        }
        char* p = m_pCurrent->pCarve;
        m_pCurrent->pCarve += nBytes;
        ++m_pCurrent->nLive;
        pBlock = m_pCurrent;
        return p;
    }

    //! The end of a slab from \p pFrom to \p pTo goes back, when it is the
    //! last carved of the current block. \return whether it did.
    bool trimTail(void* pBlock, char* pFrom, char* pTo) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Block* p = static_cast<Block*>(pBlock);
        if (p != m_pCurrent || p->pCarve != pTo)
            return false;
        p->pCarve = pFrom;
        return true;
    }

    //! The slab \p pBegin of \p nBytes of block \p pBlock comes back.
    void giveBack(void* pBlock, char* pBegin, std::size_t nBytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Block* p = static_cast<Block*>(pBlock);
        if (p == m_pCurrent && p->pCarve == pBegin + nBytes)
            p->pCarve = pBegin;
        if (--p->nLive != 0)
            return;
        if (p == m_pCurrent)
            p->pCarve = p->pBase;
        else
            retire(p);
    }

    ArenaPoolFigures figures() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return ArenaPoolFigures{m_nBlockBytes, m_nSpareBytes};
    }

private:
    static BlockPool* makePool() {
        BlockPool* pPool = new BlockPool;
#ifndef _WIN32
        // A child made by fork has none of the parent's threads: the pool is
        // locked across the fork, and the child starts its own preparing
        // thread, with a condition variable that no lost thread waits on.
        ::pthread_atfork([] { Instance().m_mutex.lock(); }, [] { Instance().m_mutex.unlock(); },
                         [] {
                             BlockPool& pool = Instance();
                             pool.m_vecOldWakes.push_back(pool.m_pWake);
                             pool.m_pWake = new std::condition_variable;
                             pool.m_bPreparing = false;
                             pool.m_mutex.unlock();
                         });
#endif
        return pPool;
    }

    //! Wakes the preparing thread (starting it) when fewer blocks are ready
    //! than it keeps. \pre m_mutex is held.
    void askForReadyBlocks() {
        if (m_vecReady.size() >= kReadyBlocks)
            return;
        if (!m_bPreparing) {
            m_bPreparing = true;
            try {
                std::thread([this] { prepare(); }).detach();
            } catch (const std::system_error&) {
                // No thread: the builder's thread takes the faults itself.
                return;
            }
        }
        m_pWake->notify_one();
    }

    //! The preparing thread: keeps kReadyBlocks blocks ready, for good.
    void prepare() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            std::condition_variable* pWake = m_pWake;
            pWake->wait(lock, [&] { return m_vecReady.size() < kReadyBlocks || pWake != m_pWake; });
            if (pWake != m_pWake)
                return;
            lock.unlock();
            char* p = static_cast<char*>(::operator new(kBlockBytes));
            touchPages(p, kBlockBytes);
            Block* pBlock = new Block{p, kBlockBytes, p};
            lock.lock();
            m_vecReady.push_back(pBlock);
        }
    }

    Block* newBlock(std::size_t nBytes) {
        Block* p = new Block{static_cast<char*>(::operator new(nBytes)), nBytes, nullptr};
        p->pCarve = p->pBase;
        m_nBlockBytes += nBytes;
        return p;
    }
    //! An emptied block that is not the current one: kept for reuse, or freed.
    void retire(Block* p) {
        if (p->nSize == kBlockBytes && m_vecSpare.size() < kSpareBlocks) {
            p->pCarve = p->pBase;
            m_vecSpare.push_back(p);
            m_nSpareBytes += p->nSize;
            return;
        }
        m_nBlockBytes -= p->nSize;
        ::operator delete(p->pBase);
        delete p;
    }

    std::mutex m_mutex;
    Block* m_pCurrent = nullptr;
    std::vector<Block*> m_vecSpare;
    std::vector<Block*> m_vecReady; //!< new blocks, their pages touched
    std::condition_variable* m_pWake = new std::condition_variable; //!< wakes the preparing thread
    std::vector<std::condition_variable*> m_vecOldWakes; //!< of the parent, in a child made by fork
    bool m_bPreparing = false; //!< the preparing thread runs
    std::size_t m_nBlockBytes = 0;
    std::size_t m_nSpareBytes = 0;
};

thread_local ArenaRef t_current;

} // namespace

Arena* Arena::Make() { return new Arena; }

Arena::~Arena() {
    BlockPool& pool = BlockPool::Instance();
    // Last slab first, so that the current block's carving point goes back.
    for (auto it = m_vecSlabs.rbegin(); it != m_vecSlabs.rend(); ++it)
        pool.giveBack(it->pBlock, it->pBegin, it->nSize);
}

void Arena::Release() {
    if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void* Arena::allocate(std::size_t nBytes) {
    nBytes = roundUp(std::max<std::size_t>(nBytes, 1));
    if (static_cast<std::size_t>(m_pEnd - m_pNext) < nBytes)
        addSlab(nBytes);
    void* p = m_pNext;
    m_pNext += nBytes;
    return p;
}

void Arena::deallocate(void* p, std::size_t nBytes) {
    if (static_cast<char*>(p) + roundUp(std::max<std::size_t>(nBytes, 1)) == m_pNext)
        m_pNext = static_cast<char*>(p);
}

void Arena::addSlab(std::size_t nAtLeast) {
    if (m_vecSlabs.empty())
        m_nNextSlab = kFirstSlab;
    const std::size_t nSize = std::max(m_nNextSlab, nAtLeast);
    m_nNextSlab = std::min(m_nNextSlab * 2, kLargestSlab);
    void* pBlock = nullptr;
    char* p = BlockPool::Instance().carve(nSize, pBlock);
    m_vecSlabs.push_back(Slab{pBlock, p, nSize});
    m_pNext = p;
    m_pEnd = p + nSize;
}

void Arena::trim() {
    if (m_vecSlabs.empty() || m_pNext == m_pEnd)
        return;
    Slab& slab = m_vecSlabs.back();
    if (BlockPool::Instance().trimTail(slab.pBlock, m_pNext, m_pEnd))
        slab.nSize = static_cast<std::size_t>(m_pNext - slab.pBegin);
    // Either way the rest of this slab is not handed out again: the next
    // allocation starts a slab after whatever the next arena carved.
    m_pEnd = m_pNext;
}

std::size_t Arena::bytesHeld() const {
    std::size_t n = 0;
    for (const Slab& slab : m_vecSlabs)
        n += slab.nSize;
    return n;
}

Arena* CurrentArena() { return t_current.get(); }

void SetCurrentArena(Arena* pArena) {
    if (t_current.get() != pArena)
        t_current = ArenaRef(pArena);
}

ArenaPoolFigures ArenaPoolState() { return BlockPool::Instance().figures(); }

} // namespace standin
