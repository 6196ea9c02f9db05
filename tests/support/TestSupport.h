#pragma once

#include <QString>
#include <functional>

namespace tarvel::test {

// Runs the event loop until the predicate holds or the timeout passes.
// Answers whether the predicate held.
bool processEventsUntil(const std::function<bool()>& predicate, int timeoutMilliseconds = 10000);

// A fresh folder under the test run's temporary home, removed at exit.
QString makeTemporaryFolder();

// The path of a file under tests/, for fixtures kept in the repository.
QString sourcePath(const QString& relativePath);

} // namespace tarvel::test
