// The serialisation base and the two binary streams.
//
// Values are written in the machine's byte order: a stream is read back on
// the machine (and build) that wrote it.
#include "host/StreamObject.h"

#include <cstdint>
#include <sstream>

namespace zksysbase {

namespace {

template <class V>
void writeRaw(std::ostream& os, const V& value) {
    os.write(reinterpret_cast<const char*>(&value), sizeof(V));
}

//! Reads sizeof(V) bytes into \p value; on a short read \p value is untouched.
template <class V>
void readRaw(std::istream& is, V& value) {
    V tmp;
    if (is.read(reinterpret_cast<char*>(&tmp), sizeof(V)))
        value = tmp;
}

static_assert(sizeof(double) == 8, "doubles are stored as 8 bytes");

} // namespace

StreamObjectProt::~StreamObjectProt() = default;

StreamObject::~StreamObject() = default;

bool StreamObject::ProcessInvalidClassName(const std::string& /*strName*/) {
    return false;
}

std::string StreamObject::getClassName() const {
    return "StreamObject";
}

bool StreamObject::ReadFromString(const std::string& strData) {
    std::istringstream iss(strData, std::ios::in | std::ios::binary);
    LoadStream stream(iss);
    return Load(stream);
}

std::string StreamObject::WriteToString() const {
    std::ostringstream oss(std::ios::out | std::ios::binary);
    SaveStream stream(oss);
    Save(stream);
    return oss.str();
}

SaveStream& SaveStream::operator<<(double d) {
    writeRaw(m_os, d);
    return *this;
}

SaveStream& SaveStream::operator<<(bool b) {
    const char c = b ? 1 : 0;
    m_os.put(c);
    return *this;
}

SaveStream& SaveStream::operator<<(int n) {
    const std::int32_t n32 = static_cast<std::int32_t>(n);
    writeRaw(m_os, n32);
    return *this;
}

SaveStream& SaveStream::operator<<(const StreamObjectProt& object) {
    object.Save(*this);
    return *this;
}

LoadStream& LoadStream::operator>>(double& d) {
    readRaw(m_is, d);
    return *this;
}

LoadStream& LoadStream::operator>>(bool& b) {
    char c = 0;
    if (m_is.get(c))
        b = c != 0;
    return *this;
}

LoadStream& LoadStream::operator>>(int& n) {
    std::int32_t n32 = 0;
    if (m_is.read(reinterpret_cast<char*>(&n32), sizeof(n32)))
        n = static_cast<int>(n32);
    return *this;
}

LoadStream& LoadStream::operator>>(StreamObjectProt& object) {
    object.Load(*this);
    return *this;
}

} // namespace zksysbase
