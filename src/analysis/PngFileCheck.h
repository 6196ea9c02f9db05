#pragma once

#include <QByteArray>

namespace tarvel {

// Checks the chunk structure of PNG data before it reaches the decoder,
// whose library prints every problem of a damaged file on standard error.
class PngFileCheck final {
public:
    static bool hasSignature(const QByteArray& data);

    // True when the data is a PNG stream whose chunks are all complete with
    // correct checksums, beginning with a non-empty header and ending with
    // the end chunk.
    static bool isComplete(const QByteArray& data);
};

} // namespace tarvel
