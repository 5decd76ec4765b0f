// The update feed reader and the version order it picks the newest with.
#include "FuzzCheck.h"

#include "services/Appcast.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray feed = fuzz::bytes(data, size);
    const Appcast::Parsed parsed = Appcast::parse(feed);
    FUZZ_CHECK(parsed.newest.has_value() != !parsed.error.isEmpty() || (!parsed.newest && !parsed.error.isEmpty()));
    if (parsed.newest) {
        // Only web links leave the feed.
        for (const QUrl &url : {parsed.newest->releaseNotes, parsed.newest->download}) {
            if (!url.isEmpty())
                FUZZ_CHECK(url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http"));
        }
    }
    // The order is an order: antisymmetric and reflexive on any two texts.
    const QString text = fuzz::text(data, size);
    const qsizetype half = text.size() / 2;
    const QString a = text.left(half);
    const QString b = text.mid(half);
    FUZZ_CHECK(Appcast::compareVersions(a, a) == 0);
    const int ab = Appcast::compareVersions(a, b);
    const int ba = Appcast::compareVersions(b, a);
    FUZZ_CHECK((ab < 0 && ba > 0) || (ab > 0 && ba < 0) || (ab == 0 && ba == 0));
    return 0;
}
