// The store's writer thread.
#include "document_store/Writer.h"

namespace docstore {

namespace {
//! Jobs waiting for the writer at most: a few hundred groups' rows.
constexpr std::size_t kMaxJobs = 256;
//! A writer that waits is woken once this many jobs wait (or on drain), not for each.
constexpr std::size_t kWakeBatch = 16;
} // namespace

std::unique_ptr<WriteJob> Writer::takeJob() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_vecFreeJobs.empty()) {
            std::unique_ptr<WriteJob> pJob = std::move(m_vecFreeJobs.back());
            m_vecFreeJobs.pop_back();
            return pJob;
        }
    }
    return std::make_unique<WriteJob>();
}

void Writer::recycle(std::unique_ptr<WriteJob> pJob) {
    pJob->clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_vecFreeJobs.size() < kMaxJobs + 2)
        m_vecFreeJobs.push_back(std::move(pJob));
}

bool Writer::push(std::unique_ptr<WriteJob> pJob) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_thread.joinable()) {
        m_bStop = false;
        m_thread = std::thread([this] { loop(); });
    }
    if (m_deqJobs.size() >= kMaxJobs) {
        ++m_nSpaceWaiters;
        m_cvSpace.wait(lock, [&] { return m_deqJobs.size() < kMaxJobs; });
        --m_nSpaceWaiters;
    }
    if (m_bFailed) {
        lock.unlock();
        recycle(std::move(pJob));
        return false;
    }
    m_deqJobs.push_back(std::move(pJob));
    if (m_bWriterWaiting && m_deqJobs.size() >= kWakeBatch)
        m_cvWork.notify_one();
    return true;
}

void Writer::loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_bStop && m_deqJobs.empty()) {
            m_bWriterWaiting = true;
            m_cvWork.wait(lock, [&] { return m_bStop || !m_deqJobs.empty(); });
            m_bWriterWaiting = false;
        }
        if (m_deqJobs.empty())
            return;
        std::unique_ptr<WriteJob> pJob = std::move(m_deqJobs.front());
        m_deqJobs.pop_front();
        m_bBusy = true;
        const bool bSkip = m_bFailed;
        if (m_nSpaceWaiters)
            m_cvSpace.notify_one();
        lock.unlock();
        const bool bOk = bSkip || m_fnRun(*pJob);
        pJob->clear();
        lock.lock();
        if (!bOk)
            m_bFailed = true;
        if (m_vecFreeJobs.size() < kMaxJobs + 2)
            m_vecFreeJobs.push_back(std::move(pJob));
        m_bBusy = false;
        if (m_deqJobs.empty() && m_nIdleWaiters)
            m_cvIdle.notify_all();
    }
}

void Writer::drain() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_deqJobs.empty() && !m_bBusy)
        return;
    if (m_bWriterWaiting)
        m_cvWork.notify_one();
    ++m_nIdleWaiters;
    m_cvIdle.wait(lock, [&] { return m_deqJobs.empty() && !m_bBusy; });
    --m_nIdleWaiters;
}

void Writer::cancel() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_deqJobs.empty()) {
        m_deqJobs.back()->clear();
        if (m_vecFreeJobs.size() < kMaxJobs + 2)
            m_vecFreeJobs.push_back(std::move(m_deqJobs.back()));
        m_deqJobs.pop_back();
    }
    m_cvSpace.notify_all();
    ++m_nIdleWaiters;
    m_cvIdle.wait(lock, [&] { return !m_bBusy; });
    --m_nIdleWaiters;
}

void Writer::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = false;
}

Writer::Writer(std::function<bool(WriteJob&)> fnRun) : m_fnRun(std::move(fnRun)) {}

Writer::~Writer() { stop(); }

bool Writer::failed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bFailed;
}

void Writer::resetFailure() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bFailed = false;
}

} // namespace docstore
