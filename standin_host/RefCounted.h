// Making host objects: each object gets a counter that owns it and deletes
// it when the last handle lets go.
#pragma once

#include "host/HostApi.h"
#include "zksysbase/RefCounterProt.h"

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

//! A new T(args...) in a handle; the object lives as long as some handle holds it.
template <class T, class... Args>
zksysbase::SmartRefCountedPtr<T> MakeObject(Args&&... args) {
    T* pObject = new T(std::forward<Args>(args)...);
    return zksysbase::SmartRefCountedPtr<T>(pObject, new OwningRefCounter<T>(pObject));
}

} // namespace standin
