// The host's exception types.
#include "host/TorvaException.h"

namespace zksysbase {

TorvaException::TorvaException(const std::string& strMessage, const std::string& strFile, int nLine,
                               const std::string& strFileRevision, const std::string& strTorvaVersion)
    : std::runtime_error(strMessage),
      m_strMessage(strMessage),
      m_strFile(strFile),
      m_nLine(nLine),
      m_strFileRevision(strFileRevision),
      m_strTorvaVersion(strTorvaVersion) {}

TorvaException::~TorvaException() = default;

void TorvaException::getDetails(std::ostream& os) const {
    os << "Message: " << m_strMessage << '\n'
       << "File: " << m_strFile << '\n'
       << "Line: " << m_nLine << '\n'
       << "Revision: " << m_strFileRevision << '\n'
       << "Version: " << m_strTorvaVersion << '\n';
}

AssertionException::AssertionException(int nAssertionType, const std::string& strExpression,
                                       const std::string& strFile, int nLine, const std::string& strFileRevision,
                                       const std::string& strTorvaVersion)
    : TorvaException(strExpression, strFile, nLine, strFileRevision, strTorvaVersion),
      m_nAssertionType(nAssertionType) {}

AssertionException::~AssertionException() = default;

} // namespace zksysbase
