#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvel {

struct Notification {
    QString name;
    // The sender; observers compare it for identity and may cast it back
    // to the type the notification's name documents.
    const void* object = nullptr;
    QVariantMap userInfo;
};

class NotificationCenter;

// Keeps an observation alive; destroying it (or calling reset) removes the
// observer, so an observer can never be called after its owner is gone.
class NotificationToken final {
public:
    NotificationToken() = default;
    NotificationToken(NotificationToken&& other) noexcept;
    NotificationToken& operator=(NotificationToken&& other) noexcept;
    NotificationToken(const NotificationToken&) = delete;
    NotificationToken& operator=(const NotificationToken&) = delete;
    ~NotificationToken();

    void reset();
    bool isActive() const { return m_id != 0; }

private:
    friend class NotificationCenter;
    NotificationToken(NotificationCenter* center, quint64 id);

    NotificationCenter* m_center = nullptr;
    quint64 m_id = 0;
};

// Named notifications delivered synchronously on the posting thread.
class NotificationCenter final {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Observes every notification called name; with a sender, only those
    // posted with that object.
    [[nodiscard]] NotificationToken addObserver(const QString& name, Handler handler);
    [[nodiscard]] NotificationToken addObserver(const QString& name, const void* sender, Handler handler);

    void post(const QString& name, const void* object = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

private:
    friend class NotificationToken;

    struct Observer {
        quint64 id;
        QString name;
        const void* sender;
        bool anySender;
        std::shared_ptr<Handler> handler;
    };

    NotificationToken _add(const QString& name, const void* sender, bool anySender, Handler handler);
    void _remove(quint64 id);

    std::mutex m_mutex;
    std::vector<Observer> m_observers;
    quint64 m_nextId = 1;
};

} // namespace tarvel
