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
//! target as it was. Removed with what it holds unless committed. It is made
//! with mkdtemp (a new name, mode 0700, so that nobody else can put a file or
//! link into it while the export writes) and gets the mode an ordinary mkdir
//! would give just before it is renamed into place.
//!
//! A target that is a symbolic link is written through only when it leads to
//! a folder of the user's own: the staging folder is then made beside that
//! folder, and the link stays. Any other link is refused.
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
    //! The folder the target names (a link resolved).
    std::string m_strTarget;
    std::string m_strPath;
};

//! A file written beside the file \p strTarget, as a new file of a name of its
//! own (".NAME.part-XXXXXX", made by mkstemp: exclusive, never through a
//! link), and renamed onto the target by commit. Removed unless committed.
//! A target that exists is refused unless \p bReplace; a target that is a
//! symbolic link or not a regular file is always refused (the rename would
//! put the file in the link's place, not where it leads).
class StagedFile {
public:
    //! \warning throws ExportError.
    StagedFile(const std::string& strTarget, bool bReplace);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    //! The file to write.
    const boost::filesystem::path& path() const { return m_path; }
    //! The descriptor of the file, open for writing; the caller closes it
    //! (OutFile does). -1 once taken.
    int takeFile();
    //! \p strMessage with the staged file's name replaced by the target's,
    //! for a message that is to name the file the user asked for.
    std::string inTermsOfTarget(std::string strMessage) const;
    //! Renames the file onto the target. \warning throws ExportError.
    void commit();

private:
    boost::filesystem::path m_target;
    boost::filesystem::path m_path;
    int m_nFile = -1;
    bool m_bCommitted = false;
};

} // namespace tgimport
