// What the tests ask of the operating system, for POSIX and for Windows:
// fresh temporary folders, environment variables, the user's login name,
// child runs of the test binary and loading the plug-in.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace portable {

#ifdef _WIN32
//! The variable that names the user's temporary folder (GetTempPathW reads
//! TMP first, then TEMP).
const char* const kTempFolderVariable = "TMP";
//! A line end as a file opened in text mode has it.
const char* const kLineEnd = "\r\n";
#else
const char* const kTempFolderVariable = "TMPDIR";
const char* const kLineEnd = "\n";
#endif

//! \p strText with each "\n" as a text-mode file holds it.
inline std::string TextFileBytes(const std::string& strText) {
    std::string strBytes;
    for (const char c : strText) {
        if (c == '\n')
            strBytes += kLineEnd;
        else
            strBytes += c;
    }
    return strBytes;
}

//! Sets an environment variable (name and value in UTF-8), or removes it
//! when \p szValue is null.
inline void SetEnv(const char* szName, const char* szValue) {
#ifdef _WIN32
    // _wputenv changes the C library's copy and the process's own, which the
    // system's calls read; "NAME=" removes the variable from both.
    const std::wstring strName = std::filesystem::u8path(szName).wstring();
    const std::wstring strValue = szValue ? std::filesystem::u8path(szValue).wstring() : std::wstring();
    ::_wputenv((strName + L"=" + strValue).c_str());
    if (szValue && !*szValue)
        ::SetEnvironmentVariableW(strName.c_str(), L"");
#else
    if (szValue)
        ::setenv(szName, szValue, 1);
    else
        ::unsetenv(szName);
#endif
}

//! A new folder in the system's temporary folder, named \p strPrefix and a
//! unique ending.
inline std::filesystem::path MakeTempFolder(const std::string& strPrefix) {
#ifdef _WIN32
    const std::filesystem::path parent = std::filesystem::temp_directory_path();
    for (unsigned n = 0; n < 1000; ++n) {
        const std::filesystem::path folder = parent / (strPrefix + "-" + std::to_string(::GetCurrentProcessId()) +
                                                       "-" + std::to_string(::GetTickCount()) + "-" + std::to_string(n));
        if (::CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
    }
    throw std::runtime_error("cannot create a temporary folder");
#else
    std::string strTemplate = (std::filesystem::temp_directory_path() / (strPrefix + "-XXXXXX")).string();
    if (!::mkdtemp(&strTemplate[0]))
        throw std::runtime_error("mkdtemp failed");
    return strTemplate;
#endif
}

//! The id of this process.
inline unsigned long ProcessId() {
#ifdef _WIN32
    return ::GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

//! The login name of the user running the process, however long.
inline std::string LoginName() {
#ifdef _WIN32
    wchar_t aBuffer[257];
    DWORD nSize = 257;
    if (!::GetUserNameW(aBuffer, &nSize) || nSize == 0)
        return std::string();
    const std::wstring strName(aBuffer, nSize - 1);
    return std::filesystem::path(strName).u8string();
#else
    const passwd* pEntry = ::getpwuid(::geteuid());
    return pEntry && pEntry->pw_name ? pEntry->pw_name : "";
#endif
}

//! A loaded library; null when it cannot be loaded (LibraryError says why).
inline void* OpenLibrary(const char* szPath) {
#ifdef _WIN32
    return reinterpret_cast<void*>(::LoadLibraryW(std::filesystem::u8path(szPath).c_str()));
#else
    return ::dlopen(szPath, RTLD_NOW | RTLD_LOCAL);
#endif
}

//! The address of the exported symbol \p szName; null when there is none.
inline void* FindSymbol(void* pLibrary, const char* szName) {
#ifdef _WIN32
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(pLibrary), szName));
#else
    return ::dlsym(pLibrary, szName);
#endif
}

//! Unloads a library. \return true on success.
inline bool CloseLibrary(void* pLibrary) {
#ifdef _WIN32
    return ::FreeLibrary(static_cast<HMODULE>(pLibrary)) != 0;
#else
    return ::dlclose(pLibrary) == 0;
#endif
}

//! Why the last OpenLibrary failed.
inline std::string LibraryError() {
#ifdef _WIN32
    return "error " + std::to_string(::GetLastError());
#else
    const char* sz = ::dlerror();
    return sz ? sz : "";
#endif
}

//! What a child run of the test binary ended with.
struct ChildResult {
    int nExitCode = -1; //!< -1 when the child did not exit normally
    std::string strOutput;
};

//! Runs this test binary with \p vecArgs in a child process whose environment
//! is this one less the variables of \p vecRemove and with \p vecEnv added;
//! the child's standard output and error are collected.
inline ChildResult RunSelf(const std::vector<std::string>& vecArgs, const std::vector<std::string>& vecRemove,
                           const std::vector<std::pair<std::string, std::string>>& vecEnv) {
#ifdef _WIN32
    // The child inherits the environment: change it around the start.
    std::vector<std::pair<std::string, std::string>> vecSaved;
    std::vector<std::string> vecNames = vecRemove;
    for (const auto& entry : vecEnv)
        vecNames.push_back(entry.first);
    for (const std::string& strName : vecNames) {
        const char* szOld = std::getenv(strName.c_str());
        vecSaved.emplace_back(strName, szOld ? std::string(1, '=') + szOld : std::string());
    }
    for (const std::string& strName : vecRemove)
        SetEnv(strName.c_str(), nullptr);
    for (const auto& entry : vecEnv)
        SetEnv(entry.first.c_str(), entry.second.c_str());

    wchar_t aModule[MAX_PATH];
    ::GetModuleFileNameW(nullptr, aModule, MAX_PATH);
    std::wstring strCommand = L"\"" + std::wstring(aModule) + L"\"";
    for (const std::string& strArg : vecArgs)
        strCommand += L" \"" + std::filesystem::u8path(strArg).wstring() + L"\"";

    SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE hRead = nullptr;
    HANDLE hWrite = nullptr;
    if (!::CreatePipe(&hRead, &hWrite, &inherit, 0))
        throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = hWrite;
    startup.hStdError = hWrite;
    PROCESS_INFORMATION process = {};
    const BOOL bStarted =
        ::CreateProcessW(nullptr, &strCommand[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(hWrite);

    for (const auto& saved : vecSaved)
        SetEnv(saved.first.c_str(), saved.second.empty() ? nullptr : saved.second.c_str() + 1);
    ChildResult result;
    if (!bStarted) {
        ::CloseHandle(hRead);
        return result;
    }
    char aBuffer[4096];
    DWORD nRead = 0;
    while (::ReadFile(hRead, aBuffer, sizeof aBuffer, &nRead, nullptr) && nRead > 0)
        result.strOutput.append(aBuffer, nRead);
    ::CloseHandle(hRead);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD nExitCode = 0;
    if (::GetExitCodeProcess(process.hProcess, &nExitCode))
        result.nExitCode = static_cast<int>(nExitCode);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return result;
#else
    std::vector<std::string> vecEnvText;
    for (char** ppEnv = environ; *ppEnv; ++ppEnv) {
        const std::string strEntry = *ppEnv;
        bool bRemoved = false;
        for (const std::string& strName : vecRemove)
            bRemoved = bRemoved || strEntry.rfind(strName + "=", 0) == 0;
        if (!bRemoved)
            vecEnvText.push_back(strEntry);
    }
    for (const auto& entry : vecEnv)
        vecEnvText.push_back(entry.first + "=" + entry.second);

    int aPipe[2];
    if (::pipe(aPipe) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(aPipe[1], 1);
        ::dup2(aPipe[1], 2);
        ::close(aPipe[0]);
        ::close(aPipe[1]);
        std::vector<std::string> vecArgText = vecArgs;
        std::vector<char*> vecArgv = {const_cast<char*>("child")};
        for (std::string& strArg : vecArgText)
            vecArgv.push_back(&strArg[0]);
        vecArgv.push_back(nullptr);
        std::vector<char*> vecEnvp;
        for (std::string& strEntry : vecEnvText)
            vecEnvp.push_back(&strEntry[0]);
        vecEnvp.push_back(nullptr);
        ::execve("/proc/self/exe", vecArgv.data(), vecEnvp.data());
        ::_exit(127);
    }
    ::close(aPipe[1]);
    ChildResult result;
    char aBuffer[4096];
    ssize_t nRead;
    while ((nRead = ::read(aPipe[0], aBuffer, sizeof aBuffer)) > 0)
        result.strOutput.append(aBuffer, static_cast<std::size_t>(nRead));
    ::close(aPipe[0]);
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    if (WIFEXITED(nStatus))
        result.nExitCode = WEXITSTATUS(nStatus);
    return result;
#endif
}

} // namespace portable
