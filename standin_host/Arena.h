// The memory of the stand-in's groups: each group's objects and cells come
// from an arena of its own, carved from a few large blocks that the process
// shares, instead of one allocation per object.
//
// What it owns: an arena holds the slabs it took from the blocks; the block
// pool (Arena.cpp) holds the blocks and keeps a few emptied ones for reuse.
// Lifetime: an arena lives while something holds it (its group, every object
// made in it, the thread whose current arena it is); its slabs go back to
// the pool then, and a block whose slabs all came back serves the next groups
// (a reader that loads a group, uses it and lets it go touches the same
// memory again and again).
// Threads: an arena serves the thread that uses its group (as the stand-in's
// objects do); the pool is shared and locked.
#pragma once

#include "host/HostApi.h"
#include "zksysbase/LbVector.h"

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace standin {

class Arena final : public zksysbase::CellSource {
public:
    //! A new arena, held once by the caller (ArenaRef::Adopt).
    static Arena* Make();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    void AddRef() { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    //! \p nBytes aligned to 16 bytes; never null (std::bad_alloc when memory runs out).
    void* allocate(std::size_t nBytes);
    //! Gives \p p back: the memory is used again only when \p p was the last
    //! piece handed out (a vector that grows in place); otherwise it stays
    //! until the arena goes.
    void deallocate(void* p, std::size_t nBytes);
    //! Returns the unused end of the arena's last slab to its block, so that
    //! the next arena goes on right after it. Later allocations take a new slab.
    void trim();
    //! Bytes of the slabs the arena holds.
    std::size_t bytesHeld() const;

    // --- zksysbase::CellSource
    void* allocateCells(std::size_t nBytes) override { return allocate(nBytes); }
    void freeCells(void* p, std::size_t nBytes) override { deallocate(p, nBytes); }

private:
    struct Slab {
        void* pBlock; //!< the pool's block it was carved from
        char* pBegin;
        std::size_t nSize;
    };

    Arena() = default;
    ~Arena();
    void addSlab(std::size_t nAtLeast);

    std::atomic<long> m_nRefs{1};
    std::vector<Slab> m_vecSlabs;
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;
    std::size_t m_nNextSlab; //!< the size of the next slab (they grow)
};

//! A counted handle on an arena; null allowed.
class ArenaRef {
public:
    ArenaRef() = default;
    //! Takes over the reference that Arena::Make gave.
    static ArenaRef Adopt(Arena* pArena) {
        ArenaRef ref;
        ref.m_pArena = pArena;
        return ref;
    }
    explicit ArenaRef(Arena* pArena) : m_pArena(pArena) {
        if (m_pArena)
            m_pArena->AddRef();
    }
    ArenaRef(const ArenaRef& other) : ArenaRef(other.m_pArena) {}
    ArenaRef(ArenaRef&& other) noexcept : m_pArena(std::exchange(other.m_pArena, nullptr)) {}
    ArenaRef& operator=(ArenaRef other) noexcept {
        std::swap(m_pArena, other.m_pArena);
        return *this;
    }
    ~ArenaRef() {
        if (m_pArena)
            m_pArena->Release();
    }
    Arena* get() const { return m_pArena; }

private:
    Arena* m_pArena = nullptr;
};

//! The arena that the stand-in's objects made on this thread come from: the
//! one of the group made or joined last on it; null before any.
ZK_HOST_API Arena* CurrentArena();
//! Makes \p pArena (null allowed) the current arena of this thread.
ZK_HOST_API void SetCurrentArena(Arena* pArena);

//! The pool's figures, for tests: bytes of the blocks that arenas have used
//! (the blocks made ready ahead of use not counted), and of them the bytes of
//! emptied blocks kept for reuse.
struct ArenaPoolFigures {
    std::size_t nBlockBytes = 0;
    std::size_t nSpareBytes = 0;
};
ZK_HOST_API ArenaPoolFigures ArenaPoolState();

} // namespace standin
