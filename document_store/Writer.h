// The store's writer thread. Private to the store.
//
// What it owns: the thread, the queue of jobs waiting for it, the jobs whose
// memory is kept for reuse, and whether a job of the current update failed.
// What the other side may touch: nothing of the connection while a job may
// run. The caller hands the connection over by push and takes it back by
// drain (or cancel): both return only once the writer is idle, under the
// mutex that also orders the writer's use of the connection before it.
// How they meet: a bounded queue, in the order of push; a failed job makes
// the writer skip every later job until resetFailure.
#pragma once

#include "document_store/WriteJob.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace docstore {

class Writer {
public:
    //! \p fnRun writes one job on the writer's thread; false when it failed.
    explicit Writer(std::function<bool(WriteJob&)> fnRun);
    //! Stops the thread (after the jobs waiting).
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    //! An empty job, from the kept ones when there is one.
    std::unique_ptr<WriteJob> takeJob();
    //! Keeps \p pJob's memory for a later takeJob.
    void recycle(std::unique_ptr<WriteJob> pJob);
    //! Hands \p pJob to the writer (starting it), waiting while the queue is
    //! full. \return false (the job dropped) when a job of this update failed.
    bool push(std::unique_ptr<WriteJob> pJob);
    //! Waits until every job pushed is written (or skipped).
    void drain();
    //! Drops the jobs not yet started and waits for the running one.
    void cancel();
    //! Stops the thread once the queue is empty; a later push starts it again.
    void stop();
    //! A new update: no job has failed yet.
    void resetFailure();
    //! A job of this update failed (the later ones were skipped).
    bool failed();

private:
    void loop();

    std::function<bool(WriteJob&)> m_fnRun;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cvWork;  //!< a job or the stop is waiting
    std::condition_variable m_cvSpace; //!< the queue has room
    std::condition_variable m_cvIdle;  //!< the queue is empty and no job runs
    std::deque<std::unique_ptr<WriteJob>> m_deqJobs;
    std::vector<std::unique_ptr<WriteJob>> m_vecFreeJobs; //!< written jobs, their memory kept
    bool m_bBusy = false;          //!< the writer runs a job
    bool m_bWriterWaiting = false; //!< the writer waits for m_cvWork
    int m_nSpaceWaiters = 0;       //!< callers waiting for m_cvSpace
    int m_nIdleWaiters = 0;        //!< callers waiting for m_cvIdle
    bool m_bStop = false;
    bool m_bFailed = false; //!< a job of this update failed: skip the rest
};

} // namespace docstore
