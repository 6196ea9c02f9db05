#pragma once

namespace tarvel {

// What the operating system's version decides. The design tells older
// systems (macOS 10.9 and before) apart, which lack transparent title bars
// and a few window effects; no Linux desktop Tarvel runs on is one of them,
// so every newer-system branch applies.
class SystemVersion final {
public:
    SystemVersion() = delete;

    static constexpr bool isLegacySystem() { return false; }
};

} // namespace tarvel
