/*
 * Keeps a list of named observers and calls the matching ones when a notification is posted.
 * Adding an observer returns a token carrying its id, and resetting or destroying that token takes
 * the entry with this id off the list. The mutex guards the list and the id counter but is not
 * held while a handler runs. Tokens point back to their center without owning it, so the center
 * must outlive them.
 */
#include "NotificationCenter.h"

#include <algorithm>

namespace tarvel {

NotificationToken::NotificationToken(NotificationCenter* center, quint64 id)
    : m_center(center)
    , m_id(id)
{
}

// The moved-from token is left with id 0, so its destructor removes nothing and the observation
// has one owner.
NotificationToken::NotificationToken(NotificationToken&& other) noexcept
    : m_center(std::exchange(other.m_center, nullptr))
    , m_id(std::exchange(other.m_id, 0))
{
}

NotificationToken& NotificationToken::operator=(NotificationToken&& other) noexcept
{
    if (this != &other) {
        // The observation this token held so far ends here, before it takes over the other one.
        reset();
        m_center = std::exchange(other.m_center, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

NotificationToken::~NotificationToken()
{
    reset();
}

void NotificationToken::reset()
{
    // Ids start at 1, so 0 can mark a token that observes nothing.
    if (m_center && m_id)
        m_center->_remove(m_id);
    m_center = nullptr;
    m_id = 0;
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationToken NotificationCenter::addObserver(const QString& name, Handler handler)
{
    // The null sender is not compared here, because anySender is true. The overload with a sender
    // passes false, so a null sender there matches only posts whose object is null.
    return _add(name, nullptr, true, std::move(handler));
}

NotificationToken NotificationCenter::addObserver(const QString& name, const void* sender, Handler handler)
{
    return _add(name, sender, false, std::move(handler));
}

NotificationToken NotificationCenter::_add(const QString& name, const void* sender, bool anySender, Handler handler)
{
    std::lock_guard lock(m_mutex);
    const quint64 id = m_nextId++;
    m_observers.push_back({ id, name, sender, anySender, std::make_shared<Handler>(std::move(handler)) });
    return NotificationToken(this, id);
}

void NotificationCenter::_remove(quint64 id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_observers, [id](const Observer& observer) { return observer.id == id; });
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    post(Notification { name, object, userInfo });
}

void NotificationCenter::post(const Notification& notification)
{
    // Handlers run outside the lock, so that they may post or change
    // observations; an observer removed by an earlier handler is skipped.
    std::vector<std::pair<quint64, std::shared_ptr<Handler>>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (const Observer& observer : m_observers) {
            if (observer.name != notification.name)
                continue;
            if (!observer.anySender && observer.sender != notification.object)
                continue;
            // Copying the shared pointer keeps the handler alive while it runs, even if it resets
            // its own token and its list entry is erased. Observers added from now on are not part
            // of this post.
            matching.emplace_back(observer.id, observer.handler);
        }
    }
    for (const auto& [id, handler] : matching) {
        bool stillObserving = false;
        {
            // Each handler is looked up by id just before its turn. The lock ends with this block,
            // since a handler that posts or resets a token locks the same mutex, which is not
            // recursive.
            std::lock_guard lock(m_mutex);
            stillObserving = std::any_of(m_observers.begin(), m_observers.end(),
                [id = id](const Observer& observer) { return observer.id == id; });
        }
        if (stillObserving)
            (*handler)(notification);
    }
}

} // namespace tarvel
