// Runs small tasks on the UI thread on behalf of any other thread. The hand-off
// goes through a std::mutex (so race checkers see it) and a pipe that wakes the
// UI thread's event loop; the posting thread never touches a Qt object.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;
class QSocketNotifier;

namespace platform::desktop {

class UiQueue {
public:
    UiQueue();  // on the UI thread
    ~UiQueue();
    UiQueue(const UiQueue&) = delete;
    UiQueue& operator=(const UiQueue&) = delete;

    // From any thread; `task` runs later on the UI thread, in posting order.
    void Post(std::function<void()> task);

    // True on the thread that runs the application's event loop.
    static bool OnUiThread();

private:
    void Drain();

    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
    int readFd = -1;
    int writeFd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QObject> fallback;
};

}  // namespace platform::desktop
