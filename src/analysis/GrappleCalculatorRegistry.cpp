#include "GrappleCalculatorRegistry.h"

#include "GrappleCalculator.h"

#include <algorithm>

namespace tarvel {
namespace {

GrappleCalculatorProtocol* builtInCalculator()
{
    return GrappleCalculator::sharedInstance();
}

// Fills the registry before main runs. The built-in calculator is
// registered by the registry itself rather than from its own file, which a
// static library would leave out of any program that names only the
// registry.
[[maybe_unused]] const bool filledAtStart = (GrappleCalculatorRegistry::shared(), true);

} // namespace

GrappleCalculatorRegistry& GrappleCalculatorRegistry::shared()
{
    static GrappleCalculatorRegistry registry(&builtInCalculator);
    return registry;
}

GrappleCalculatorRegistry::GrappleCalculatorRegistry(SharedInstanceFunction first)
    : m_calculators { first }
{
}

void GrappleCalculatorRegistry::registerCalculator(SharedInstanceFunction sharedInstance)
{
    if (!sharedInstance)
        return;
    std::lock_guard lock(m_mutex);
    if (std::find(m_calculators.begin(), m_calculators.end(), sharedInstance) == m_calculators.end())
        m_calculators.push_back(sharedInstance);
}

GrappleCalculatorProtocol* GrappleCalculatorRegistry::lastRegistered() const
{
    std::lock_guard lock(m_mutex);
    if (m_calculators.empty())
        return nullptr;
    return m_calculators.back()();
}

} // namespace tarvel
