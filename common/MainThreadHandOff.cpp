#include "common/MainThreadHandOff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#if defined(__SANITIZE_THREAD__)
#define NORVEL_HANDOFF_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define NORVEL_HANDOFF_TSAN 1
#endif
#endif

#ifdef NORVEL_HANDOFF_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace common {

void handOffRelease(const void* token)
{
#ifdef NORVEL_HANDOFF_TSAN
    __tsan_release(const_cast<void*>(token));
#else
    (void)token;
#endif
}

void handOffAcquire(const void* token)
{
#ifdef NORVEL_HANDOFF_TSAN
    __tsan_acquire(const_cast<void*>(token));
#else
    (void)token;
#endif
}

namespace {

const QEvent::Type kHandOffEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Built completely by the poster before it is released and posted; read and freed by the main
// thread only after it acquired it.
class HandOffEvent : public QEvent {
public:
    HandOffEvent(QObject* context, std::function<void()> fn)
        : QEvent(kHandOffEvent), context_(context), fn_(std::move(fn))
    {
    }
    // Also freed unrun, when the queue is dropped: acquire first.
    ~HandOffEvent() override { handOffAcquire(this); }

    void run()
    {
        handOffAcquire(this);
        if (context_ && fn_)
            fn_();
    }

private:
    QPointer<QObject> context_;
    std::function<void()> fn_;
};

// Lives on the main thread and runs what was handed to it.
class HandOffReceiver : public QObject {
protected:
    void customEvent(QEvent* e) override
    {
        // Only hand-offs come here; acquired before even the type is read.
        handOffAcquire(e);
        if (e->type() == kHandOffEvent)
            static_cast<HandOffEvent*>(e)->run();
    }
};

QObject* receiver(QCoreApplication* app)
{
    static QObject* r = [app] {
        auto* made = new HandOffReceiver;
        made->moveToThread(app->thread());
        return made;
    }();
    return r;
}

}  // namespace

void postToMainThread(QObject* context, std::function<void()> fn)
{
    if (!context || !fn)
        return;
    // Without an application no main thread will ever take it; never run it on the poster's.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    auto* event = new HandOffEvent(context, std::move(fn));
    handOffRelease(event);
    QCoreApplication::postEvent(receiver(app), event);
}

}  // namespace common
