// Making host objects: each object gets a counter that owns it and deletes
// it when the last handle lets go.
#pragma once

#include "host/HostApi.h"
#include "standin_host/Arena.h"
#include "zksysbase/RefCounterProt.h"

#include <new>
#include <utility>

namespace standin {

//! A counter that deletes its object (and itself) on the last Release.
template <class T>
class OwningRefCounter final : public zksysbase::RefCounterProt {
public:
    explicit OwningRefCounter(T* pObject) : m_pObject(pObject) {}
    void AddRef() override { ++m_nCount; }
    void Release() override {
        if (--m_nCount == 0) {
            delete m_pObject;
            delete this;
        }
    }
    long GetRefCount() const override { return m_nCount; }

private:
    ~OwningRefCounter() override = default;
    T* m_pObject;
    long m_nCount = 0;
};

//! A counter with its object inside: one allocation for both. The last
//! Release destroys the object, then frees the counter.
template <class T>
class InlineRefCounter final : public zksysbase::RefCounterProt {
public:
    template <class... Args>
    explicit InlineRefCounter(Args&&... args) : m_object(std::forward<Args>(args)...) {}
    T* object() { return &m_object; }
    void AddRef() override { ++m_nCount; }
    void Release() override {
        if (--m_nCount == 0)
            delete this;
    }
    long GetRefCount() const override { return m_nCount; }

private:
    ~InlineRefCounter() override = default;
    long m_nCount = 0;
    T m_object;
};

//! A counter with its object inside, both in an arena, which the counter
//! holds until the object is destroyed. The last Release destroys the
//! object; the memory goes with the arena.
template <class T>
class ArenaRefCounter final : public zksysbase::RefCounterProt {
public:
    template <class... Args>
    explicit ArenaRefCounter(Arena* pArena, Args&&... args)
        : m_arena(pArena), m_object(std::forward<Args>(args)...) {}
    T* object() { return &m_object; }
    void AddRef() override { ++m_nCount; }
    void Release() override {
        if (--m_nCount == 0) {
            // The arena is let go only after the object is gone: it holds the memory.
            const ArenaRef arena = std::move(m_arena);
            this->~ArenaRefCounter();
            arena.get()->deallocate(this, sizeof(ArenaRefCounter));
        }
    }
    long GetRefCount() const override { return m_nCount; }

private:
    ~ArenaRefCounter() override = default;
    ArenaRef m_arena;
    long m_nCount = 0;
    T m_object;
};

//! A new T(args...) in a handle; the object lives as long as some handle holds it.
template <class T, class... Args>
zksysbase::SmartRefCountedPtr<T> MakeObject(Args&&... args) {
    InlineRefCounter<T>* pCounter = new InlineRefCounter<T>(std::forward<Args>(args)...);
    return zksysbase::SmartRefCountedPtr<T>(pCounter->object(), pCounter);
}

//! A new T(args..., pArena) in a handle, made in \p pArena.
template <class T, class... Args>
zksysbase::SmartRefCountedPtr<T> MakeObjectIn(Arena& arena, Args&&... args) {
    void* pMemory = arena.allocate(sizeof(ArenaRefCounter<T>));
    ArenaRefCounter<T>* pCounter =
        new (pMemory) ArenaRefCounter<T>(&arena, std::forward<Args>(args)..., &arena);
    return zksysbase::SmartRefCountedPtr<T>(pCounter->object(), pCounter);
}

} // namespace standin
