// Writing a file or a folder beside its target and renaming it into place
// once complete, so that a write that fails leaves the target as it was.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace tgimport {

//! A folder of its own beside the folder \p strTarget, for an export to write
//! into: commit moves what it holds into the target (made when missing; the
//! files named to it removed first), so that an export that fails leaves the
//! target as it was. Removed with what it holds unless committed.
class StagingFolder {
public:
    //! \warning throws ExportError.
    explicit StagingFolder(const std::string& strTarget);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::string& path() const { return m_strPath; }
    //! Moves the staged files into the target: a target that is missing or
    //! empty is the staging folder renamed; else the files \p vecReplaced
    //! of the target are removed and the new ones move in one by one.
    //! \warning throws ExportError.
    void commit(const std::vector<std::string>& vecReplaced);

private:
    std::string m_strTarget;
    std::string m_strPath;
};

//! A file written as "TARGET.part" beside the file \p strTarget and renamed
//! onto it by commit. Removed unless committed.
class StagedFile {
public:
    explicit StagedFile(const std::string& strTarget);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    //! The file to write.
    const boost::filesystem::path& path() const { return m_path; }
    //! \p strMessage with the staged file's name replaced by the target's,
    //! for a message that is to name the file the user asked for.
    std::string inTermsOfTarget(std::string strMessage) const;
    //! Renames the file onto the target. \warning throws ExportError.
    void commit();

private:
    boost::filesystem::path m_target;
    boost::filesystem::path m_path;
    bool m_bCommitted = false;
};

} // namespace tgimport
