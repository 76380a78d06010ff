// Acknowledgement decoding against arbitrary codes and payloads: never a crash, words always in
// their ranges, and only exact upper-case codes recognised.
#include "device/acknowledgements.h"
#include "protocol/protocol.h"

#include <QString>

#include <cstdlib>

// Splits the input into a two-byte code and a payload, runs the decoders on both, and aborts on a
// broken expectation so that the fuzzer records the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QString code = QString::fromLatin1(reinterpret_cast<const char *>(data), 2);
    // Latin-1 gives one character per byte, so no byte sequence is rejected; a two-byte input
    // leaves the payload empty.
    const QString payload =
        QString::fromLatin1(reinterpret_cast<const char *>(data + 2), int(size - 2));

    const int first = acknowledgements::firstWord(payload);
    const int second = acknowledgements::secondWord(payload);
    if (first < 0 || first > 0xFFFF || second < -0x8000 || second > 0x7FFF)
        std::abort();
    acknowledgements::versionText(payload);
    acknowledgements::serialNumberText(first);

    const int number = protocol::codeFromText(code);
    // The round trip catches lenient parsing, such as a lower-case code taken for its upper-case
    // twin.
    if (number >= 0 && protocol::codeText(number) != code)
        std::abort();
    if (const acknowledgements::Acknowledgement *ack = acknowledgements::find(number, payload)) {
        if (code != protocol::codeText(ack->code))
            std::abort();
        // An entry with a null state matches whatever the payload.
        if (ack->state && payload != QLatin1String(ack->state))
            std::abort();
        if (acknowledgements::message(*ack, payload).isEmpty())
            std::abort();
    }
    return 0;
}
