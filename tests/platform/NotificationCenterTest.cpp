/*
 * Checks who receives a posted notification, for how long and on which thread. An observer is
 * registered under a name, optionally for one sender, and stays registered as long as its token
 * lives. Posting runs the handlers directly, so the tests can look at the results as soon as post
 * returns.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

namespace tarvel {
namespace {

TEST(NotificationCenter, DeliversByNameForAnySenderOrOneSender)
{
    NotificationCenter center;
    int first = 0, second = 0;
    std::vector<const void*> anySenders;
    std::vector<const void*> oneSender;
    auto any = center.addObserver("Changed", [&](const Notification& n) { anySenders.push_back(n.object); });
    auto one = center.addObserver("Changed", &first, [&](const Notification& n) { oneSender.push_back(n.object); });
    auto other = center.addObserver("Other", [&](const Notification&) { ADD_FAILURE() << "wrong name"; });

    center.post("Changed", &first);
    center.post("Changed", &second);
    // A post without a sender carries a null object; it reaches the observer of any sender but not
    // the one bound to first.
    center.post("Changed");

    EXPECT_EQ(anySenders, (std::vector<const void*> { &first, &second, nullptr }));
    EXPECT_EQ(oneSender, (std::vector<const void*> { &first }));
}

TEST(NotificationCenter, TokenUnregistersWhenDestroyedOrMoved)
{
    NotificationCenter center;
    int calls = 0;
    {
        auto token = center.addObserver("Ping", [&](const Notification&) { ++calls; });
        center.post("Ping");
        // Moving hands over the registration without a gap. The new token dies with the block, so
        // of the three posts only two are counted.
        NotificationToken moved = std::move(token);
        EXPECT_FALSE(token.isActive());
        center.post("Ping");
    }
    center.post("Ping");
    EXPECT_EQ(calls, 2);
}

TEST(NotificationCenter, ObserverRemovedByAnEarlierHandlerIsNotCalled)
{
    NotificationCenter center;
    // Declared ahead of the first observer, whose handler resets it in the middle of the post.
    NotificationToken second;
    int secondCalls = 0;
    auto first = center.addObserver("Ping", [&](const Notification&) { second.reset(); });
    second = center.addObserver("Ping", [&](const Notification&) { ++secondCalls; });
    center.post("Ping");
    EXPECT_EQ(secondCalls, 0);
}

TEST(NotificationCenter, DeliversOnThePostingThread)
{
    NotificationCenter center;
    std::thread::id deliveredOn;
    auto token = center.addObserver("Ping", [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id postedOn;
    std::thread poster([&] {
        postedOn = std::this_thread::get_id();
        center.post("Ping");
    });
    // Joining makes both thread ids visible here. An id that was never set equals no running
    // thread's, so a lost delivery fails too.
    poster.join();
    EXPECT_EQ(deliveredOn, postedOn);
}

} // namespace
} // namespace tarvel
