#include "study_window/study_runner.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

QThreadPool* StudyThreads()
{
    static QThreadPool pool;
    return &pool;
}

StudyRunner::~StudyRunner()
{
    if (control_)
        control_->cancel = true;
    // The workers hold only their own copies; wait for them without running
    // the event loop, so no result reaches a half-destroyed window.
    StudyThreads()->waitForDone();
}

void StudyRunner::Start(const Site& site)
{
    if (control_)
        control_->cancel = true;
    control_ = std::make_shared<RunControl>();
    const unsigned generation = ++generation_;
    running_ = true;
    ++pending_;
    auto* watcher = new QFutureWatcher<std::optional<StudyResult>>(this);
    const std::shared_ptr<RunControl> control = control_;
    connect(watcher, &QFutureWatcher<std::optional<StudyResult>>::finished, this, [this, watcher, generation, control] {
        --pending_;
        watcher->deleteLater();
        if (generation != generation_)
            return; // superseded by a later start
        running_ = false;
        const std::optional<StudyResult> result = watcher->result();
        if (result)
            emit Finished(*result);
        else if (!control->failure.empty())
            emit Failed(QString::fromStdString(control->failure));
        else
            emit Cancelled();
    });
    watcher->setFuture(QtConcurrent::run(StudyThreads(), [site, control] { return RunStudy(site, *control); }));
}

void StudyRunner::Cancel()
{
    if (!running_)
        return;
    control_->cancel = true;
    // The window is free at once; the engine stops at its next look at the
    // flag, and whatever it gives is dropped.
    ++generation_;
    running_ = false;
    emit Cancelled();
}

int StudyRunner::Permille() const
{
    return control_ ? control_->permille.load() : -1;
}

void StudyRunner::WaitForIdle()
{
    while (pending_ > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}
