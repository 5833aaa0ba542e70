#pragma once

// Runs studies on a worker thread, one at a time from the window's view: a
// new start supersedes the running study, which is told to stop and whose
// result is dropped.

#include "study_window/study_engine.h"

#include <QObject>
#include <memory>

class QThreadPool;

// The threads that studies and plots run on. Not Qt's global pool: Qt's
// raster painting waits for threads of that one, and a long study there would
// stop the window from painting.
QThreadPool* StudyThreads();

class StudyRunner : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~StudyRunner() override;
    StudyRunner(const StudyRunner&) = delete;
    StudyRunner& operator=(const StudyRunner&) = delete;
    StudyRunner(StudyRunner&&) = delete;
    StudyRunner& operator=(StudyRunner&&) = delete;

    void Start(const Site& site);
    void Cancel();
    bool Running() const { return running_; }
    // Thousandths done, -1 while the engine does not say.
    int Permille() const;
    // Runs the event loop until no study runs; for tests and for quitting.
    void WaitForIdle();

signals:
    void Finished(const StudyResult& result);
    void Cancelled();
    // The study ended without a result, e.g. out of memory.
    void Failed(const QString& why);

private:
    std::shared_ptr<RunControl> control_;
    unsigned generation_ = 0;
    bool running_ = false;
    int pending_ = 0; // threads still working, also superseded ones
};
