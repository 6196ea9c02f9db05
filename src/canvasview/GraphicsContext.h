#pragma once

class QPainter;

namespace tarvel {

// The painter that drawing helpers without a painter argument draw into.
// A view pushes its painter for the length of one drawing call; every push
// is matched by a pop in that same call, which Scope guarantees.
class GraphicsContext final {
public:
    static void push(QPainter* painter);
    static void pop();
    // The painter pushed last, or null outside any drawing call.
    static QPainter* current();

    class Scope final {
    public:
        explicit Scope(QPainter* painter) { push(painter); }
        ~Scope() { pop(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    GraphicsContext() = delete;
};

} // namespace tarvel
