// The host's exception types and the assertion macro through which every
// broken precondition is reported.
#pragma once

#include "host/HostApi.h"

#include <ostream>
#include <stdexcept>
#include <string>

namespace zksysbase {

//! Base of the host's exceptions: a message with the place it came from.
class ZK_HOST_API TorvaException : public std::runtime_error {
public:
    TorvaException(const std::string& strMessage, const std::string& strFile, int nLine,
                   const std::string& strFileRevision, const std::string& strTorvaVersion);
    ~TorvaException() override;

    //! Writes message, file, line, revision and version to \p os.
    virtual void getDetails(std::ostream& os) const;
    const std::string& getMessage() const { return m_strMessage; }
    const std::string& getFile() const { return m_strFile; }
    int getLineNumber() const { return m_nLine; }
    const std::string& getFileRevision() const { return m_strFileRevision; }
    const std::string& getTorvaVersion() const { return m_strTorvaVersion; }

private:
    std::string m_strMessage;
    std::string m_strFile;
    int m_nLine;
    std::string m_strFileRevision;
    std::string m_strTorvaVersion;
};

//! A failed assertion; the message is the expression text.
class ZK_HOST_API AssertionException : public TorvaException {
public:
    AssertionException(int nAssertionType, const std::string& strExpression, const std::string& strFile,
                       int nLine, const std::string& strFileRevision, const std::string& strTorvaVersion);
    ~AssertionException() override;

    int getAssertionType() const { return m_nAssertionType; }

private:
    int m_nAssertionType;
};

} // namespace zksysbase

//! Throws AssertionException(0, "expr", file, line, "$Revision: #1 $", "11.03")
//! unless \p expr holds. \p file is the short source name of the caller
//! ("ambestImporter", "RefCounterProt", "triangle").
#define ZK_ASSERT_AT(expr, file, line)                                                               \
    do {                                                                                             \
        if (!(expr))                                                                                 \
            throw ::zksysbase::AssertionException(0, #expr, file, line, "$Revision: #1 $", "11.03"); \
    } while (false)

#define ZK_ASSERT(expr, file) ZK_ASSERT_AT(expr, file, __LINE__)
