// Files and folders written beside their targets and renamed into place.
#include "tgimport/Staging.h"

#include "tgimport/Export.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <cstring>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tgimport {

namespace fs = boost::filesystem;

namespace {

//! The mode an ordinary mkdir or creat gives: \p nMode less the umask.
mode_t ordinaryMode(mode_t nMode) {
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    return nMode & ~nMask;
}

} // namespace

StagingFolder::StagingFolder(const std::string& strTarget) : m_strTarget(strTarget) {
    // "export/" names the folder export, beside which the staging folder goes.
    while (m_strTarget.size() > 1 && m_strTarget.back() == '/')
        m_strTarget.pop_back();
    boost::system::error_code ec;
    // A link: written through to a folder of the user's own, else refused.
    if (fs::is_symlink(fs::symlink_status(m_strTarget, ec))) {
        struct stat info;
        const fs::path real = fs::canonical(m_strTarget, ec);
        if (ec || ::lstat(real.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            throw ExportError(strTarget + " is a link to " +
                              (ec ? fs::read_symlink(m_strTarget, ec).string() : real.string()) +
                              ", which is not a folder of yours; tgimport writes through a link only to a folder "
                              "you own");
        m_strTarget = real.string();
    }
    const fs::path target(m_strTarget);
    if (fs::exists(target, ec) && !fs::is_directory(target, ec))
        throw ExportError(strTarget + " is not a folder");
    fs::path parent = target.parent_path();
    if (parent.empty())
        parent = ".";
    boost::system::error_code ecMake;
    fs::create_directories(parent, ecMake);
    if (!fs::is_directory(parent, ec))
        throw ExportError("cannot make the folder " + parent.string() + (ecMake ? ": " + ecMake.message() : std::string()));
    // A name of its own, made atomically: another export beside it has another.
    std::string strTemplate = (parent / ("." + target.filename().string() + ".partial-XXXXXX")).string();
    if (!::mkdtemp(&strTemplate[0]))
        throw ExportError("cannot make a folder beside " + strTarget + ": " + std::strerror(errno));
    m_strPath = strTemplate;
}

StagingFolder::~StagingFolder() {
    boost::system::error_code ec;
    if (!m_strPath.empty())
        fs::remove_all(m_strPath, ec);
}

void StagingFolder::commit(const std::vector<std::string>& vecReplaced) {
    boost::system::error_code ec;
    // A target that is not there (or an empty folder) is the staging folder renamed.
    if (fs::is_directory(m_strTarget, ec) && fs::is_empty(m_strTarget, ec))
        fs::remove(m_strTarget, ec);
    if (!fs::exists(m_strTarget, ec)) {
        // mkdtemp made it 0700; in place it is the folder an ordinary mkdir would make.
        ::chmod(m_strPath.c_str(), ordinaryMode(0777));
        fs::rename(m_strPath, m_strTarget, ec);
        if (ec)
            throw ExportError("cannot move the export into " + m_strTarget + ": " + ec.message());
        m_strPath.clear();
        return;
    }
    // Else the files to replace go, then the new ones move in file by file.
    for (const std::string& strFile : vecReplaced) {
        if (!fs::remove(fs::path(m_strTarget) / strFile, ec) && ec)
            throw ExportError("cannot remove " + (fs::path(m_strTarget) / strFile).string() + ": " + ec.message());
    }
    for (fs::directory_iterator it(m_strPath, ec), end; !ec && it != end; it.increment(ec)) {
        fs::rename(it->path(), fs::path(m_strTarget) / it->path().filename(), ec);
        if (ec)
            throw ExportError("cannot move " + it->path().filename().string() + " into " + m_strTarget + ": " +
                              ec.message());
    }
}

StagedFile::StagedFile(const std::string& strTarget, bool bReplace) : m_target(strTarget) {
    struct stat info;
    if (::lstat(strTarget.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode))
            throw ExportError(strTarget + " is a symbolic link; tgimport does not write through it (give the path "
                                          "of the file itself)");
        if (!S_ISREG(info.st_mode))
            throw ExportError(strTarget + " exists and is not a file");
        if (!bReplace)
            throw ExportError("the file " + strTarget + " exists; add --force to replace it");
    }
    fs::path folder = m_target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string strTemplate = (folder / ("." + m_target.filename().string() + ".part-XXXXXX")).string();
    m_nFile = ::mkstemp(&strTemplate[0]);
    if (m_nFile < 0)
        throw ExportError("cannot write " + strTarget + ": " + std::strerror(errno));
    m_path = strTemplate;
    // mkstemp makes it 0600; renamed into place it is the file an ordinary creat would make.
    ::fchmod(m_nFile, ordinaryMode(0666));
}

StagedFile::~StagedFile() {
    if (m_nFile >= 0)
        ::close(m_nFile);
    boost::system::error_code ec;
    if (!m_bCommitted)
        fs::remove(m_path, ec);
}

int StagedFile::takeFile() {
    const int nFile = m_nFile;
    m_nFile = -1;
    return nFile;
}

std::string StagedFile::inTermsOfTarget(std::string strMessage) const {
    const std::size_t nAt = strMessage.find(m_path.string());
    if (nAt != std::string::npos)
        strMessage.replace(nAt, m_path.string().size(), m_target.string());
    return strMessage;
}

void StagedFile::commit() {
    boost::system::error_code ec;
    fs::rename(m_path, m_target, ec);
    if (ec) {
        boost::system::error_code ecRemove;
        fs::remove(m_path, ecRemove);
        throw ExportError("cannot write " + m_target.string() + ": " + ec.message());
    }
    m_bCommitted = true;
}

} // namespace tgimport
