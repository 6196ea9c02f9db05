#pragma once

#include <mutex>
#include <vector>

namespace tarvel {

class GrappleCalculatorProtocol;

// The grapple calculators of the program, in the order they were
// registered. The grapple tool uses the last one, so that another
// implementation can be supplied without changing the tool.
class GrappleCalculatorRegistry final {
public:
    using SharedInstanceFunction = GrappleCalculatorProtocol* (*)();

    // The program's registry; it holds GrappleCalculator from the start.
    static GrappleCalculatorRegistry& shared();

    GrappleCalculatorRegistry() = default;

    // Registering the same function again changes nothing.
    void registerCalculator(SharedInstanceFunction sharedInstance);

    // The shared instance of the last registered calculator, or null when
    // none is registered.
    GrappleCalculatorProtocol* lastRegistered() const;

private:
    explicit GrappleCalculatorRegistry(SharedInstanceFunction first);

    mutable std::mutex m_mutex;
    std::vector<SharedInstanceFunction> m_calculators;
};

} // namespace tarvel
