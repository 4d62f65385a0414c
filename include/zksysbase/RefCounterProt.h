// Reference-counted handles: the form in which every host object crosses
// the boundary between the host and a plug-in.
//
// A handle holds the object and the host's counter for it. It never deletes
// the object: the counter, which the host creates with the object, decides
// its lifetime. Both fields are null (a null handle) or both are set.
#pragma once

#include "host/HostApi.h"
#include "host/TorvaException.h"

namespace zksysbase {

//! The host's counter behind every non-null handle.
class ZK_HOST_API RefCounterProt {
public:
    virtual ~RefCounterProt();
    virtual void AddRef() = 0;
    //! \warning after the last Release the object and the counter may be gone.
    virtual void Release() = 0;
    //! Current number of references (for diagnostics and tests).
    virtual long GetRefCount() const = 0;
};

//! Common part of the mutable and the const handle.
template <class T>
class SmartRefCountedPtrBase {
public:
    //! \return the object; \pre the handle is not null.
    T* operator->() const;
    //! \return the object; \pre the handle is not null.
    T& operator*() const { return *operator->(); }
    //! The object pointer, null allowed.
    T* get() const { return m_pObject; }
    RefCounterProt* getRefCounter() const { return m_pRefCounter; }
    //! True for a null handle.
    bool operator!() const { return m_pObject == 0; }
    //! \pre two handles on one object share one counter.
    bool operator==(const SmartRefCountedPtrBase& other) const;
    bool operator!=(const SmartRefCountedPtrBase& other) const { return !(*this == other); }

protected:
    SmartRefCountedPtrBase() = default;
    //! \pre both null or both set.
    SmartRefCountedPtrBase(T* pObject, RefCounterProt* pRefCounter);
    SmartRefCountedPtrBase(const SmartRefCountedPtrBase& other);
    SmartRefCountedPtrBase& operator=(const SmartRefCountedPtrBase& other);
    ~SmartRefCountedPtrBase();

    T* m_pObject = nullptr;
    RefCounterProt* m_pRefCounter = nullptr;
};

//! Handle on a mutable host object.
template <class T>
class SmartRefCountedPtr : public SmartRefCountedPtrBase<T> {
public:
    SmartRefCountedPtr() = default;
    SmartRefCountedPtr(T* pObject, RefCounterProt* pRefCounter)
        : SmartRefCountedPtrBase<T>(pObject, pRefCounter) {}
    //! Converts a handle of a derived type; the counter is shared.
    template <class U>
    SmartRefCountedPtr(const SmartRefCountedPtr<U>& other)
        : SmartRefCountedPtrBase<T>(other.get(), other.getRefCounter()) {}
};

//! Handle on a const host object; made from a SmartRefCountedPtr by copying.
template <class T>
class SmartRefCountedConstPtr : public SmartRefCountedPtrBase<const T> {
public:
    SmartRefCountedConstPtr() = default;
    SmartRefCountedConstPtr(const T* pObject, RefCounterProt* pRefCounter)
        : SmartRefCountedPtrBase<const T>(pObject, pRefCounter) {}
    SmartRefCountedConstPtr(const SmartRefCountedPtr<T>& other)
        : SmartRefCountedPtrBase<const T>(other.get(), other.getRefCounter()) {}
};

// ---------------------------------------------------------------------------

template <class T>
SmartRefCountedPtrBase<T>::SmartRefCountedPtrBase(T* pObject, RefCounterProt* pRefCounter) {
    if (!pObject && !pRefCounter)
        return;
    ZK_ASSERT(pObject && pRefCounter, "RefCounterProt");
    pRefCounter->AddRef();
    m_pObject = pObject;
    m_pRefCounter = pRefCounter;
}

template <class T>
SmartRefCountedPtrBase<T>::SmartRefCountedPtrBase(const SmartRefCountedPtrBase& other) {
    if (other.m_pRefCounter)
        other.m_pRefCounter->AddRef();
    m_pObject = other.m_pObject;
    m_pRefCounter = other.m_pRefCounter;
}

template <class T>
SmartRefCountedPtrBase<T>& SmartRefCountedPtrBase<T>::operator=(const SmartRefCountedPtrBase& other) {
    if (other.m_pObject == m_pObject) {
        ZK_ASSERT(other.m_pRefCounter == m_pRefCounter, "RefCounterProt");
        return *this;
    }
    if (!other.m_pObject != !other.m_pRefCounter)
        ZK_ASSERT(other.m_pObject && other.m_pRefCounter, "RefCounterProt");
    // The new reference is taken before the old one is given up, so that an
    // object reachable only through the old one stays alive during the copy.
    RefCounterProt* pOld = m_pRefCounter;
    if (other.m_pRefCounter)
        other.m_pRefCounter->AddRef();
    m_pObject = other.m_pObject;
    m_pRefCounter = other.m_pRefCounter;
    if (pOld)
        pOld->Release();
    return *this;
}

template <class T>
SmartRefCountedPtrBase<T>::~SmartRefCountedPtrBase() {
    if (m_pRefCounter)
        m_pRefCounter->Release();
}

template <class T>
T* SmartRefCountedPtrBase<T>::operator->() const {
    ZK_ASSERT(m_pObject != 0, "RefCounterProt");
    return m_pObject;
}

template <class T>
bool SmartRefCountedPtrBase<T>::operator==(const SmartRefCountedPtrBase& other) const {
    if (m_pObject != other.m_pObject)
        return false;
    ZK_ASSERT(m_pRefCounter == other.m_pRefCounter, "RefCounterProt");
    return true;
}

} // namespace zksysbase
