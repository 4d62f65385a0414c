// Internals shared by the stand-in model's sources; not part of its API.
#pragma once

#include "standin_host/RefCounted.h"
#include "standin_host/StandIn.h"

#include <locale>
#include <string>
#include <string_view>

namespace standin {

//! The model's private access to ModelObject's bookkeeping.
struct ModelAccess {
    //! A new T(args..., arena) in a handle whose counter the object remembers, so
    //! that it can later hand itself to a group (AttachToGroup,
    //! CreateAggregateDataset). It is made in the thread's current arena, or
    //! on the free store (arena null) when there is none.
    template <class T, class... Args>
    static zksysbase::SmartRefCountedPtr<T> Make(Args&&... args) {
        Arena* pArena = CurrentArena();
        zksysbase::SmartRefCountedPtr<T> pObject =
            pArena ? MakeObjectIn<T>(*pArena, std::forward<Args>(args)...)
                   : MakeObject<T>(std::forward<Args>(args)..., static_cast<Arena*>(nullptr));
        static_cast<ModelObject&>(*pObject).m_pSelfCounter = pObject.getRefCounter();
        return pObject;
    }
    static zksysbase::RefCounterProt* SelfCounter(const ModelObject& object) { return object.m_pSelfCounter; }
    //! The object's name without a copy.
    static std::wstring_view Name(const ModelObject& object) { return object.m_strName; }
};

//! UTF-8 text of \p str, for the call log.
std::string Utf8(const std::wstring& str);

//! The locale made from the empty name (the user's default), classic when the
//! environment names none that exists. Made on first use.
const std::locale& UserLocale();

//! \p str lowered char by char with the ctype facet of UserLocale(): the key under
//! which names compared without regard to case are kept.
std::wstring FoldCase(const std::wstring& str);

} // namespace standin
