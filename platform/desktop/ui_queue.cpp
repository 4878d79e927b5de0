#include "platform/desktop/ui_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

namespace platform::desktop {

UiQueue::UiQueue()
{
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        readFd = fds[0];
        writeFd = fds[1];
        notifier = std::make_unique<QSocketNotifier>(readFd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this] { Drain(); });
    } else {
        fallback = std::make_unique<QObject>();
    }
}

UiQueue::~UiQueue()
{
    notifier.reset();
    fallback.reset();
    if (readFd >= 0) close(readFd);
    if (writeFd >= 0) close(writeFd);
}

void UiQueue::Post(std::function<void()> task)
{
    bool wake;
    {
        std::lock_guard<std::mutex> guard(mutex);
        wake = tasks.empty();
        tasks.push_back(std::move(task));
    }
    // One byte per empty-to-busy change is enough: Drain takes the whole list.
    if (!wake) return;
    if (writeFd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(writeFd, &byte, 1);
    } else if (fallback) {
        // Without a pipe (out of descriptors) Qt's own queue carries the wake-up.
        QMetaObject::invokeMethod(fallback.get(), [this] { Drain(); }, Qt::QueuedConnection);
    }
}

bool UiQueue::OnUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void UiQueue::Drain()
{
    // Empty the pipe before taking the list, so a post racing with this drain
    // either lands in this batch or leaves a byte for the next one.
    // A short read has emptied it (one byte per wake-up is the rule).
    char bytes[64];
    while (readFd >= 0 && read(readFd, bytes, sizeof bytes) == ssize_t(sizeof bytes)) {
    }
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> guard(mutex);
        batch.swap(tasks);
    }
    for (auto& task : batch) task();
}

}  // namespace platform::desktop
