// Serialisation base of the host's objects and the two binary streams.
#pragma once

#include "host/HostApi.h"

#include <istream>
#include <ostream>
#include <string>

namespace zksysbase {

class SaveStream;
class LoadStream;

//! An object that can be written to and read back from a binary stream.
class ZK_HOST_API StreamObjectProt {
public:
    virtual void Save(SaveStream& stream) const = 0;
    //! \return the stream is still good after reading.
    virtual bool Load(LoadStream& stream) = 0;
    virtual int GetVersionMajor() const = 0;
    virtual int GetVersionMinor() const = 0;
    virtual void SetVersionMajor(int nMajor) = 0;
    virtual void SetVersionMinor(int nMinor) = 0;
    virtual ~StreamObjectProt();
};

//! Default implementation of the bookkeeping part of StreamObjectProt.
class ZK_HOST_API StreamObject : public StreamObjectProt {
public:
    int GetVersionMajor() const override { return m_nVersionMajor; }
    int GetVersionMinor() const override { return m_nVersionMinor; }
    void SetVersionMajor(int nMajor) override { m_nVersionMajor = nMajor; }
    void SetVersionMinor(int nMinor) override { m_nVersionMinor = nMinor; }
    ~StreamObject() override;
    //! Called when a stream names a class other than getClassName(); answers false.
    virtual bool ProcessInvalidClassName(const std::string& strName);
    virtual std::string getClassName() const;
    //! Loads the object from the bytes of \p strData; \return success.
    virtual bool ReadFromString(const std::string& strData);
    //! The bytes that Save writes.
    virtual std::string WriteToString() const;

private:
    int m_nVersionMajor = 1;
    int m_nVersionMinor = 0;
};

//! Binary writer: doubles as 8 bytes, bools as 1 byte, in the machine's order.
class ZK_HOST_API SaveStream {
public:
    explicit SaveStream(std::ostream& os) : m_os(os) {}
    SaveStream& operator<<(double d);
    SaveStream& operator<<(bool b);
    SaveStream& operator<<(int n);
    SaveStream& operator<<(const StreamObjectProt& object);
    bool good() const { return m_os.good(); }

private:
    std::ostream& m_os;
};

//! Binary reader matching SaveStream.
class ZK_HOST_API LoadStream {
public:
    explicit LoadStream(std::istream& is) : m_is(is) {}
    LoadStream& operator>>(double& d);
    LoadStream& operator>>(bool& b);
    LoadStream& operator>>(int& n);
    LoadStream& operator>>(StreamObjectProt& object);
    bool good() const { return m_is.good(); }

private:
    std::istream& m_is;
};

} // namespace zksysbase
