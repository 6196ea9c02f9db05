#pragma once

#include <memory>

namespace tarvel {

template <class Target>
class WeakLink;

// Base of interfaces that views hold as weak back links (a ruler's delegate,
// a label's owning view). Holders keep a WeakLink, which reads null once the
// target is gone, so no back link can outlive what it points to.
class WeakLinkTarget {
public:
    WeakLinkTarget() = default;
    // A copy is a new target: links to the original never reach it.
    WeakLinkTarget(const WeakLinkTarget&) { }
    WeakLinkTarget& operator=(const WeakLinkTarget&) { return *this; }

protected:
    ~WeakLinkTarget() = default;

private:
    template <class Target>
    friend class WeakLink;

    std::shared_ptr<const char> m_lifetime = std::make_shared<const char>('\0');
};

template <class Target>
class WeakLink final {
public:
    WeakLink() = default;
    WeakLink(Target* target)
        : m_target(target)
    {
        if (target)
            m_lifetime = static_cast<const WeakLinkTarget*>(target)->m_lifetime;
    }

    Target* get() const { return m_lifetime.expired() ? nullptr : m_target; }
    explicit operator bool() const { return get() != nullptr; }

private:
    Target* m_target = nullptr;
    std::weak_ptr<const char> m_lifetime;
};

} // namespace tarvel
